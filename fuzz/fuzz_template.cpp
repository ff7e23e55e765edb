// libFuzzer target: report templates. Whatever the reader accepts, writing it
// and reading that again gives the same template (its text the same bytes);
// what it refuses is refused with a message.
#include "report/ReportTemplate.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static QGuiApplication app(*argc, *argv); // fonts need the application
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    qh::ReportTemplate first;
    QString error;
    if (!first.fromXml(xml, &error)) {
        if (error.isEmpty() || !first.bands.isEmpty())
            __builtin_trap(); // a refusal says why and leaves nothing half-read
        return 0;
    }
    const QByteArray written = first.toXml();
    qh::ReportTemplate second;
    if (!second.fromXml(written, &error))
        __builtin_trap(); // the program cannot read what it wrote
    if (second.toXml() != written)
        __builtin_trap(); // reading it back changed the template
    return 0;
}
