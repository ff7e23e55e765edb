/*
 * Puts a subfolder and a two-byte file into a temporary folder, opens Qt's file dialog on it after
 * ui::prepareFileDialog, and reads back what the operator would see. Cell texts come from the
 * view's model and widths from the view, so each check compares a text with the room it is given.
 * The translations have to be loaded before the dialog is built, and the folder's rows have to
 * arrive before a cell is read.
 */
#include "ui/Application.h"
#include "ui/FileDialogLook.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QTranslator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace qh;

// The program's file dialog in Chinese whatever the locale: a folder is
// "文件夹", sizes are in 字节, dates are numbers, and no column cuts its text.
TEST(FileDialogs, FoldersSizesAndDatesSpeakChineseAndNoColumnIsCut)
{
    // As the program runs: Qt's own texts in Chinese, the default locale Chinese.
    const QLocale before;
    // The list is kept because the translators are removed and deleted by hand at the end.
    const QList<QTranslator *> translators = loadChineseTranslations();
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("子文件夹")));
    QFile file(QDir(folder.path()).filePath(QStringLiteral("人事资料.xlsx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("xy");
    // Closing flushes the two bytes to disk, so the dialog finds the size that is expected below.
    file.close();

    QFileDialog dialog(nullptr, QStringLiteral("打开"));
    dialog.setNameFilters({QStringLiteral("所有文件 (*)")});
    ui::prepareFileDialog(dialog);
    dialog.setDirectory(folder.path());
    dialog.show();
    // This name belongs to the detail view of Qt's widget dialog; a native dialog has no such
    // child.
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel *model = view->model();
    const QModelIndex root = view->rootIndex();
    QElapsedTimer waited;
    waited.start();
    // The file system model reads the folder in the background and delivers rows through the event
    // loop, so events must be processed here. The wait ends at two rows or after five seconds.
    while (model->rowCount(root) < 2 && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(model->rowCount(root), 2);
    QApplication::processEvents();
    // With QH_SHOT_DIR set, a picture of the dialog is saved there; unset or empty, nothing is
    // written.
    if (const QByteArray dir = qgetenv("QH_SHOT_DIR"); !dir.isEmpty())
        dialog.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/file-dialog.png"));

    // Anchored at both ends: "2026-01-05 09:30" matches, "2026/1/5 9:30" does not.
    const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"));
    for (int r = 0; r < 2; ++r) {
        const QString name = model->index(r, 0, root).data().toString();
        const QString size = model->index(r, 1, root).data().toString();
        const QString type = model->index(r, 2, root).data().toString();
        const QString modified = model->index(r, 3, root).data().toString();
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(date.match(modified).hasMatch()) << modified.toStdString();
        // The name tells folder from file, so the test does not depend on the sort order of the
        // two rows.
        if (name == QStringLiteral("子文件夹")) {
            EXPECT_EQ(type, QStringLiteral("文件夹"));
            EXPECT_TRUE(size.isEmpty());
        } else {
            EXPECT_EQ(size, QStringLiteral("2 字节"));
        }
        // Only size, type and date are measured here; for the name column, the loop below checks
        // the title alone.
        for (int c = 1; c <= 3; ++c) {
            const QString text = model->index(r, c, root).data().toString();
            EXPECT_GE(view->columnWidth(c), view->fontMetrics().horizontalAdvance(text)) << "column " << c << " cuts " << text.toStdString();
        }
    }
    for (int c = 0; c <= 3; ++c) {
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(view->header()->sectionSize(c), view->header()->fontMetrics().horizontalAdvance(title)) << title.toStdString();
    }
    auto *sidebar = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    ASSERT_NE(sidebar, nullptr);
    for (int r = 0; r < sidebar->model()->rowCount(); ++r) {
        const QModelIndex place = sidebar->model()->index(r, 0);
        // The text begins no further left than its item: with the item at 4 and a text 60 wide,
        // the viewport needs at least 64.
        EXPECT_GE(sidebar->viewport()->width(), sidebar->visualRect(place).left() + sidebar->fontMetrics().horizontalAdvance(place.data().toString()))
            << place.data().toString().toStdString();
    }
    // Translators and default locale are application-wide, so both are put back for the tests that
    // follow in this process.
    for (QTranslator *t : translators) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    QLocale::setDefault(before);
}
