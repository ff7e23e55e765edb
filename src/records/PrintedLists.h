#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qh {

// What a printout prints: its list statement and the permission of the window
// that prints it. The record card prints current employees.
struct PrintedList {
    QString templateName;
    QString sql;
    const char *permission;
    QString departmentColumn;
};

// The printout of a template file (by its file name), or nothing for a template no list prints.
std::optional<PrintedList> printedList(const QString &templ);
// The templates that print a list, record card first.
QStringList printableTemplates();

} // namespace qh
