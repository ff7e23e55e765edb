#pragma once

#include <QString>

#include <QStringList>

class QDialog;
class QUrl;
class QWidget;

namespace qh {

// File and folder choosers; an empty result means the user cancelled.
namespace Dialogs {
QString openFile(QWidget *parent, const QString &caption, const QString &filter, const QString &dir = {});
QString saveFile(QWidget *parent, const QString &caption, const QString &filter, const QString &dir = {});
QString chooseFolder(QWidget *parent, const QString &caption, const QString &dir = {});
// A save dialog proposing `suggestedName` in the user's documents folder; the
// extension (".xlsx", ".pdf") is added when the chosen name lacks it. Empty when cancelled.
QString saveFileInDocuments(QWidget *parent, const QString &caption, const QString &filter,
                            const QString &suggestedName, const QString &extension);
} // namespace Dialogs

// A dialog property: set to true for a window that keeps a resizable border.
inline constexpr char kResizableWindow[] = "qhResizable";

// Shows a dialog modally (centred over its parent, fixed border) and returns its result code.
int runModal(QDialog *dialog);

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
