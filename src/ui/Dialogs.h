#pragma once

#include "UiBackend.h"

#include <QString>
#include <QStringList>

class QDialog;
class QUrl;
class QWidget;

namespace qh {

using ui::FileFilter;
using ui::StartPlace;

// File and folder choosers, with their arguments in the backend's order; an
// empty result means the user cancelled.
namespace Dialogs {
QString openFile(QWidget *parent, const QString &caption, const FileFilter &filter, const StartPlace &start = StartPlace());
QStringList openFiles(QWidget *parent, const QString &caption, const FileFilter &filter,
                      const StartPlace &start = StartPlace());
QString saveFile(QWidget *parent, const QString &caption, const FileFilter &filter, const StartPlace &start = StartPlace());
QString chooseFolder(QWidget *parent, const QString &caption, const StartPlace &start = StartPlace());
// A save dialog proposing `suggestedName` ("名单_20261213.xlsx") in the user's
// documents folder; its extension is added when the chosen name lacks it.
// Empty when cancelled.
QString saveFileInDocuments(QWidget *parent, const QString &caption, const FileFilter &filter,
                            const QString &suggestedName);
} // namespace Dialogs

// A dialog property: set to true for a window that keeps a resizable border.
inline constexpr char kResizableWindow[] = "qhResizable";

// Set by openLarge: the modal runner keeps the window's size instead of fitting it to its contents.
inline constexpr char kOpensLarge[] = "qhOpensLarge";
// Gives a resizable window (preview, designer) the given share of the available screen to start with.
void openLarge(QWidget *window, double share = 0.8);

// Shows a dialog modally (centred over its parent, fixed border) and returns its result code.
int runModal(QDialog *dialog);
// The size and place a modal window opens at: the size the window set itself
// (resize() in its constructor), else the size its contents need; centred on
// the caller's screen. runModal uses it, and so do the test recorder and the
// window-picture tool, so that what they show is what the operator sees.
void fitModalWindow(QDialog *dialog);

// Opens a web address or file with the desktop's default program.
bool openUrl(const QUrl &url);
// Starts a program in its own process.
bool startProgram(const QString &program, const QStringList &arguments = {});

// Ending the program: the current handler finishes (its later messages still
// show), then the event loop stops.
namespace App {
void requestEnd();
bool endRequested();
void resetForTesting();
} // namespace App

} // namespace qh
