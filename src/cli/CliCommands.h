#pragma once

#include <QString>
#include <functional>
#include <QStringList>
#include <QTextStream>

namespace qh::cli {

// What a subcommand reads and writes besides its arguments, so that tests can
// run it in the process.
struct CliContext {
    QString appDir;          // where persondata.mdb, qinghe.ini and regioncode.dat are found
    QTextStream *in = nullptr;
    QTextStream *out = nullptr;
    QTextStream *err = nullptr;
    bool interactive = false; // standard input is a terminal: prompt for the password
    bool progressShown = false; // standard error is a terminal: long work says how far it is
    // Makes the data folder when a subcommand needs it and appDir is still
    // empty (help, --version, idcard and lunar never do); empty with a message when it cannot.
    std::function<QString(QString *error)> prepareAppDir;
};

// Gives the terminal its echo back if a password prompt had taken it: for a
// signal handler (async-signal-safe).
void restoreTerminalNow();

// Runs `qinghe-cli ARGS...` (without the program name); returns the exit status.
int runCli(const QStringList &args, CliContext &context);

} // namespace qh::cli
