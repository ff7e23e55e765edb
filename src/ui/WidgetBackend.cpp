/*
 * Routes message boxes, file choosers, modal dialogs, links, program starts and the request to
 * quit through one replaceable backend. The free functions look up ui::backend() at each call, so
 * a replacement takes effect from the next call; with none set, the Qt widgets answer. Boxes of
 * the widget backend run through execBox(), whose depth count holds back a pending quit until the
 * outermost one has returned. openLarge() leaves a property on the window that fitModalWindow()
 * reads, so it has to be called before the window is run modally.
 */
#include "ArchiveBusyWait.h"
#include "Dialogs.h"
#include "FileDialogLook.h"
#include "Msg.h"
#include "UiBackend.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QProcess>
#include <QUrl>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace qh::ui {

namespace {

QMessageBox::Icon toQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    default:
        return QMessageBox::Information;
    }
}

// A message over the waiting window would be deleted with it while it runs.
QWidget *ownerOf(QWidget *parent)
{
    // The result of activeWindow() is null when no window of the application is active, so
    // lastingWindow() can be handed null here.
    return lastingWindow(parent ? parent : QApplication::activeWindow());
}

// The real widgets.
class WidgetBackend final : public UiBackend {
public:
    void showMessage(QWidget *parent, MsgIcon icon, const QString &caption, const QString &text) override
    {
        QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton, ownerOf(parent));
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        execBox(box);
    }

    bool ask(QWidget *parent, const QString &caption, const QString &text) override
    {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, ownerOf(parent));
        QPushButton *yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        // Escape and the title bar's close button count as a click on this button, so ask()
        // returns false for them.
        box.setEscapeButton(no);
        execBox(box);
        return box.clickedButton() == yes;
    }

    QString openFile(QWidget *parent, const QString &caption, const FileFilter &filter,
                     const StartPlace &start) override
    {
        // On a cancelled chooser the list is empty, and value(0) then gives an empty string where
        // an index would be out of range.
        return choose(parent, caption, filter, start, QFileDialog::ExistingFile, QFileDialog::AcceptOpen).value(0);
    }

    QStringList openFiles(QWidget *parent, const QString &caption, const FileFilter &filter,
                          const StartPlace &start) override
    {
        return choose(parent, caption, filter, start, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
    }

    QString saveFile(QWidget *parent, const QString &caption, const FileFilter &filter,
                     const StartPlace &start) override
    {
        return choose(parent, caption, filter, start, QFileDialog::AnyFile, QFileDialog::AcceptSave).value(0);
    }

    QString chooseFolder(QWidget *parent, const QString &caption, const StartPlace &start) override
    {
        return choose(parent, caption, FileFilter(), start, QFileDialog::Directory, QFileDialog::AcceptOpen).value(0);
    }

    int runModal(QDialog *dialog) override
    {
        // Size and position are settled before exec() shows the window. This loop is not counted
        // in m_boxDepth, so unlike a message box it does not hold back a pending end.
        fitModalWindow(dialog);
        return dialog->exec();
    }

    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }

    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        // The started program is independent of this one and keeps running after it quits; the
        // result tells only whether it started.
        return QProcess::startDetached(program, arguments);
    }

    // The end waits until the handler that asked for it has shown its last
    // message: quitting while a message box runs its own loop would close the
    // box before the operator could read it.
    void requestEnd() override
    {
        // Set before scheduling: with a box open scheduleEnd() returns at once, and this flag is
        // all that tells execBox() to try again.
        m_endPending = true;
        scheduleEnd();
    }

private:
    // The program's own chooser in Chinese (see prepareFileDialog); empty when cancelled.
    static QStringList choose(QWidget *parent, const QString &caption, const FileFilter &filter, const StartPlace &start,
                              QFileDialog::FileMode mode, QFileDialog::AcceptMode accept)
    {
        QFileDialog dialog(ownerOf(parent), caption);
        dialog.setFileMode(mode);
        dialog.setAcceptMode(accept);
        if (mode == QFileDialog::Directory)
            dialog.setOption(QFileDialog::ShowDirsOnly);
        if (!filter.text.isEmpty())
            dialog.setNameFilters(filter.text.split(QStringLiteral(";;")));
        prepareFileDialog(dialog);
        // A start that names a file opens its folder with the name filled in.
        const QFileInfo place(start.path);
        // A folder chooser takes the path as a folder even if it does not exist. Otherwise only an
        // existing folder is opened as such, and "/data/list.xlsx" is split into "/data" and
        // "list.xlsx". An empty path leaves the dialog's own starting folder.
        if (!start.path.isEmpty() && (place.isDir() || mode == QFileDialog::Directory)) {
            dialog.setDirectory(start.path);
        } else if (!start.path.isEmpty()) {
            dialog.setDirectory(place.absolutePath());
            dialog.selectFile(place.fileName());
        }
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles();
    }

    void execBox(QMessageBox &box)
    {
        // A count rather than a flag, because a handler running inside one box's loop may open
        // another. With two open, the inner return leaves 1 and scheduleEnd() does nothing; the
        // outer return leaves 0 and the quit is posted.
        ++m_boxDepth;
        box.exec();
        --m_boxDepth;
        if (m_endPending)
            scheduleEnd();
    }

    void scheduleEnd()
    {
        if (m_boxDepth > 0)
            return; // the box's own return schedules it again
        // The zero timer fires once control is back in an event loop, after the asking handler has
        // returned or from within a box it opened later.
        QTimer::singleShot(0, qApp, [this] {
            // A box opened since the timer was posted leaves the end pending for execBox() to post
            // again. If several timers were posted, the first clears the flag and the others do
            // nothing.
            if (m_boxDepth > 0 || !m_endPending)
                return;
            m_endPending = false;
            QCoreApplication::quit();
        });
    }

    int m_boxDepth = 0;
    bool m_endPending = false;
};

WidgetBackend &widgetBackend()
{
    static WidgetBackend instance;
    return instance;
}

// Null selects the widget backend. The pointer is not owned, so a replacement must stay alive as
// long as it is set.
UiBackend *g_backend = nullptr;

} // namespace

UiBackend &backend()
{
    return g_backend ? *g_backend : widgetBackend();
}

// Returns what was set before, null for the widget backend, so a caller can hand it back later to
// restore it.
UiBackend *setBackend(UiBackend *replacement)
{
    UiBackend *previous = g_backend;
    g_backend = replacement;
    return previous;
}

} // namespace qh::ui

namespace qh {

namespace Msg {

void show(MsgIcon icon, const QString &caption, const QString &text, QWidget *parent)
{
    ui::backend().showMessage(parent, icon, caption, text);
}

// The text comes before the caption here but after it in show(); both are QString, so a mix-up
// would still compile.
void info(const QString &text, const QString &caption, QWidget *parent)
{
    show(MsgIcon::Information, caption, text, parent);
}

void remind(const QString &text, const QString &caption, QWidget *parent)
{
    show(MsgIcon::Information, caption, text, parent);
}

void warning(const QString &text, const QString &caption, QWidget *parent)
{
    show(MsgIcon::Warning, caption, text, parent);
}

void error(const QString &text, const QString &caption, QWidget *parent)
{
    show(MsgIcon::Critical, caption, text, parent);
}

bool ask(const QString &text, const QString &caption, QWidget *parent)
{
    return ui::backend().ask(parent, caption, text);
}

} // namespace Msg

namespace Dialogs {

QString openFile(QWidget *parent, const QString &caption, const FileFilter &filter, const StartPlace &start)
{
    return ui::backend().openFile(parent, caption, filter, start);
}

QStringList openFiles(QWidget *parent, const QString &caption, const FileFilter &filter, const StartPlace &start)
{
    return ui::backend().openFiles(parent, caption, filter, start);
}

QString saveFile(QWidget *parent, const QString &caption, const FileFilter &filter, const StartPlace &start)
{
    return ui::backend().saveFile(parent, caption, filter, start);
}

QString chooseFolder(QWidget *parent, const QString &caption, const StartPlace &start)
{
    return ui::backend().chooseFolder(parent, caption, start);
}

QString saveFileInDocuments(QWidget *parent, const QString &caption, const FileFilter &filter,
                            const QString &suggestedName)
{
    // Empty when the system names no documents folder; the home folder then takes its place.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString file = saveFile(parent, caption, filter,
                            StartPlace(QDir(documents.isEmpty() ? QDir::homePath() : documents).filePath(suggestedName)));
    // Only the part after the last dot counts. A suggested name without one gives just ".", which
    // the size check below passes over.
    const QString extension = QLatin1Char('.') + QFileInfo(suggestedName).suffix();
    // With "list.xlsx" suggested, "report" becomes "report.xlsx", "report.XLSX" stays, and
    // "report.xls" becomes "report.xls.xlsx". A cancelled choice stays empty.
    if (!file.isEmpty() && extension.size() > 1 && !file.endsWith(extension, Qt::CaseInsensitive))
        file += extension;
    return file;
}

} // namespace Dialogs

int runModal(QDialog *dialog)
{
    return ui::backend().runModal(dialog);
}

// The order matters: the size is settled first, then fixed, and the centring at the end works from
// that final size.
void fitModalWindow(QDialog *dialog)
{
    if (dialog->property(kOpensLarge).toBool()) {
        // Resizable windows that open large (preview, designer) keep the size they chose
        // if it is larger than what their contents need.
        dialog->resize(dialog->size().expandedTo(dialog->sizeHint()));
    } else if (dialog->testAttribute(Qt::WA_Resized)) {
        // A window that set its own size opens at it (never smaller than its
        // contents allow, never larger than the screen).
        QSize size = dialog->size().expandedTo(dialog->minimumSizeHint());
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            size = size.boundedTo(screen->availableGeometry().size());
        dialog->resize(size);
    } else {
        dialog->adjustSize();
    }
    // Fixed borders, except for windows that ask to be resizable.
    if (!dialog->property(kResizableWindow).toBool() && !dialog->property(kOpensLarge).toBool())
        dialog->setFixedSize(dialog->size());
    // Centred on the screen that shows the caller (or the primary screen).
    const QWidget *over = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QScreen *screen = over && over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    // On an available area of 1920 x 1040 at the origin, a 400 x 300 dialog goes to (959, 519) -
    // (199, 149) = (760, 370).
    if (screen)
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
}

// The share applies to width and height alike: 0.5 of 1920 x 1040 gives 960 x 520, a quarter of
// the area.
void openLarge(QWidget *window, double share)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        window->resize(screen->availableGeometry().size() * share);
    // Makes fitModalWindow() keep this size as a minimum and leave the borders resizable.
    window->setProperty(kOpensLarge, true);
}

bool openUrl(const QUrl &url)
{
    return ui::backend().openUrl(url);
}

bool startProgram(const QString &program, const QStringList &arguments)
{
    return ui::backend().startProgram(program, arguments);
}

namespace App {

namespace {
// Separate from the widget backend's m_endPending, which is cleared just before quitting; this one
// stays true until resetForTesting().
bool g_endRequested = false;
}

void requestEnd()
{
    // Set before the backend is called, so code that runs during that call already sees
    // endRequested() as true.
    g_endRequested = true;
    ui::backend().requestEnd();
}

bool endRequested()
{
    return g_endRequested;
}

void resetForTesting()
{
    // Clears the flag alone; a quit already pending in the backend still goes ahead.
    g_endRequested = false;
}

} // namespace App

} // namespace qh
