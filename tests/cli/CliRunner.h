#pragma once

#include "support/TempArchive.h"

#include "admin/PasswordHash.h"
#include "cli/CliCommands.h"

#include <QFile>
#include <QTextStream>

namespace qh::test {

struct CliRun {
    int status;
    QString out;
    QString err;
};

// `qinghe-cli ARGS…` in the archive's folder, `stdinText` on its standard input.
inline CliRun runCliIn(const QString &appDir, const QStringList &args, const QString &stdinText = QString())
{
    QString input = stdinText, out, err;
    QTextStream in(&input), outStream(&out), errStream(&err);
    cli::CliContext context{appDir, &in, &outStream, &errStream, false, false, {}};
    const int status = cli::runCli(args, context);
    outStream.flush();
    errStream.flush();
    return {status, out, err};
}

// The command line's archive: three employees in two departments, and an
// operator 访客 (password "guest") beside the administrator.
inline void fillCliArchive(TempArchive &archive)
{
    QFile::copy(QStringLiteral(QH_APP_DIR "/regioncode.dat"), archive.file(QStringLiteral("regioncode.dat")));
    for (int i = 1; i <= 3; ++i) {
        const qint64 id = archive.addPerson(QStringLiteral("000%1").arg(i), QStringLiteral("员工%1").arg(i));
        archive.db().exec(QStringLiteral("update baseinfo set Department=?, Sex=? where id=?"),
                          {i == 3 ? QStringLiteral("财务部") : QStringLiteral("技术部/软件组"),
                           i == 2 ? QStringLiteral("女") : QStringLiteral("男"), id});
    }
    archive.db().exec(QStringLiteral("insert into operator (username, userpass) values (?,?)"),
                      {QStringLiteral("访客"), hashPassword(QStringLiteral("guest"), HashCost::Minimal)});
}

} // namespace qh::test
