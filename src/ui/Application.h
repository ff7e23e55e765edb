#pragma once

#include <QApplication>
#include <functional>

class QTranslator;

namespace qh {

// Runs `work` and reports a failure it raises (the database's or the
// platform's own message) in the standard error box. True when it succeeded.
bool reportFailures(const std::function<void()> &work);

// Loads Qt's own Simplified Chinese texts (file dialogs, standard buttons,
// context menus) installed with the system's Qt and makes zh_CN the default
// locale, also on a machine running in the C or an English locale; returns
// the translators installed (none when the translation files are missing).
QList<QTranslator *> loadChineseTranslations();

// The application object of the window program. No error raised while an
// event is handled ends the program: the operator sees its message in the
// standard error box and goes on working.
class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace qh
