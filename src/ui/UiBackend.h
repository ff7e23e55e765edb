#pragma once

#include "data/MsgIcon.h"

#include <QString>
#include <QStringList>

class QDialog;
class QUrl;
class QWidget;

namespace qh::ui {

using MsgIcon = qh::MsgIcon;

// A file chooser's filter ("Excel 工作簿 (*.xlsx)") and the folder or file it
// starts in. Distinct types, so that the two texts cannot be swapped.
struct FileFilter {
    explicit FileFilter(QString text = {}) : text(std::move(text)) {}
    QString text;
};
struct StartPlace {
    explicit StartPlace(QString path = {}) : path(std::move(path)) {}
    QString path;
};

// Everything that blocks on the user goes through this interface: message boxes,
// questions, file and folder choosers, modal dialogs and the end of the program.
// The application uses the real widgets; tests install a TestRecorder.
class UiBackend {
public:
    virtual ~UiBackend() = default;
    virtual void showMessage(QWidget *parent, MsgIcon icon, const QString &caption, const QString &text) = 0;
    virtual bool ask(QWidget *parent, const QString &caption, const QString &text) = 0;
    virtual QString openFile(QWidget *parent, const QString &caption, const FileFilter &filter,
                             const StartPlace &start) = 0;
    // Several files chosen at once; empty when cancelled.
    virtual QStringList openFiles(QWidget *parent, const QString &caption, const FileFilter &filter,
                                  const StartPlace &start) = 0;
    virtual QString saveFile(QWidget *parent, const QString &caption, const FileFilter &filter,
                             const StartPlace &start) = 0;
    virtual QString chooseFolder(QWidget *parent, const QString &caption, const StartPlace &start) = 0;
    virtual int runModal(QDialog *dialog) = 0;
    // Opens a web address or a file with the desktop's default program.
    virtual bool openUrl(const QUrl &url) = 0;
    // Starts a program in its own process; false when it could not be started.
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
    virtual void requestEnd() = 0;
};

UiBackend &backend();
// Installs a backend and returns the one it replaces; nullptr restores the real widgets.
UiBackend *setBackend(UiBackend *backend);

} // namespace qh::ui
