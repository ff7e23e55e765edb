#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace qh {

// Shows the user manual (help/index.html of the delivered files) in the help
// window, at the section with the given id when the manual has one. Says so
// when the manual is missing.
void openManual(const QString &section = QString());

// The manual's section of a window: its object name when the manual has
// such a section, else that of the window it was opened from; empty for none.
QString manualSectionOf(QWidget *window);

// F1 in any window but the main one (whose F1 is the command 使用说明)
// opens the manual at that window's section.
class HelpKey : public QObject {
    Q_OBJECT
public:
    // Installs the key for the whole application.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace qh
