#pragma once

#include <QString>

namespace qh {

// How a list shows its columns: the same description serves the grids of the
// windows, the exports and the command line.
// What a column shows and how a title click orders it: text and memo columns
// start with an up-marker, number and date columns with a down-marker.
enum class ColumnKind { Text, Memo, Number, Date, Money };

struct GridColumn {
    QString field;
    QString caption;
    int width = 80;
    ColumnKind kind = ColumnKind::Text;
    Qt::Alignment alignment = Qt::AlignCenter;
    bool visible = true;
};

// Footer cell under one column: fixed text, the row count, or the sum of a field.
struct FooterCell {
    enum Kind { Text, Count, Sum } kind = Text;
    QString text = {};
    int decimals = 2;
};

} // namespace qh
