#pragma once

#include <QString>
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
};

// Runs `qinghe-cli ARGS...` (without the program name); returns the exit status.
int runCli(const QStringList &args, CliContext &context);

} // namespace qh::cli
