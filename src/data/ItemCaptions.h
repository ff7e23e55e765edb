#pragma once

#include <QHash>
#include <QString>
#include <functional>

namespace qh {

class Database;

// Captions of personnel items (table zdsz, biao 'baseinfo'): the default caption
// old_name while sg is set, the operator's caption zd_name otherwise.
struct ItemCaption {
    QString key;        // zd, matched exactly
    QString caption;    // the caption by the rule above
    QString defaultCaption;
    bool isDefault = true;
    QString changeable; // sm
};

// All rows in id order, keyed by zd.
QHash<QString, ItemCaption> readItemCaptions(Database &db);
// The caption of one item by the rule; `fallback` when the item has no row.
QString itemCaption(Database &db, const QString &key, const QString &fallback = {});

// Sets the captions of the window's items whose caption was changed (sg not set);
// items that keep their default leave the window's built-in caption in place.
using CaptionSetter = std::function<void(const QString &caption)>;
void ApplyItemCaptions(Database &db, const QHash<QString, CaptionSetter> &holders);

} // namespace qh
