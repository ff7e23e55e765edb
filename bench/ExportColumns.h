#pragma once

#include "personnel/PersonnelColumns.h"

#include <QStringList>
#include <QVector>

namespace qh::bench {

// The main list's grid columns as the export of the list takes them: the
// fields, their captions and their widths in characters.
struct ExportColumns {
    QStringList fields;
    QStringList captions;
    QVector<int> widths;
};

inline ExportColumns personnelExportColumns()
{
    ExportColumns columns;
    for (const GridColumn &c : personnelDesignColumns()) {
        columns.fields << c.field;
        columns.captions << c.caption;
        columns.widths << c.width / 7;
    }
    return columns;
}

} // namespace qh::bench
