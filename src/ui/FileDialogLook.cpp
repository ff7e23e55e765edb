/*
 * Makes a QFileDialog use Qt's widget version and lays a proxy model between its file system model
 * and its views. prepareFileDialog installs the proxy and then sizes the window, side bar and
 * columns. When a view asks for the text of a size, type or date cell, the proxy looks up the file
 * behind it and builds the text itself, using sizeText for sizes. Other requests go on to the
 * underlying model.
 */
#include "FileDialogLook.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace qh::ui {

namespace {

// The dialog's columns: name, size, type, date modified.
enum Column { Name = 0, Size = 1, Type = 2, Modified = 3 };

// The unit is picked before rounding: 1536 bytes give "1.5 KB", while 1048575 bytes, one short of
// a MB, still count as KB.
QString sizeText(qint64 bytes)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(bytes);
    if (bytes < 1024 * 1024)
        return chinese.toString(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    if (bytes < 1024LL * 1024 * 1024)
        return chinese.toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
    return chinese.toString(double(bytes) / (1024.0 * 1024.0 * 1024.0), 'f', 1) + QStringLiteral(" GB");
}

// Rewrites the texts the file system model takes from the system locale.
class ChineseFileTexts final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Icons, alignment and other roles keep the model's own answers, as do file names.
        if (role != Qt::DisplayRole || index.column() == Name)
            return QIdentityProxyModel::data(index, role);
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files)
            return QIdentityProxyModel::data(index, role);
        // The index belongs to the proxy; fileInfo needs the file system model's own.
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        switch (index.column()) {
        case Size:
            return info.isDir() ? QString() : sizeText(info.size());
        case Type:
            return info.isDir() ? QStringLiteral("文件夹") : QIdentityProxyModel::data(index, role);
        case Modified:
            return info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

} // namespace

void prepareFileDialog(QFileDialog &dialog)
{
    // Comes first, because the proxy model and the child widgets looked up below need Qt's widget
    // dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    // The dialog is the proxy's parent and deletes it.
    dialog.setProxyModel(new ChineseFileTexts(&dialog));
    dialog.resize(qMax(dialog.width(), 760), qMax(dialog.height(), 460));
    // The places on the left ("计算机", the home folder) are not cut either.
    if (auto *sidebar = dialog.findChild<QWidget *>(QStringLiteral("sidebar")))
        sidebar->setMinimumWidth(sidebar->fontMetrics().horizontalAdvance(QStringLiteral("计算机计算机")) + 40);
    // The columns are as wide as their texts: neither "修改日期" nor a type is cut.
    if (auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = view->header();
        // Name alone takes up the spare width, so the date column stays as wide as its text.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(Name, QHeaderView::Stretch);
        for (int column : {Size, Type, Modified})
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

} // namespace qh::ui
