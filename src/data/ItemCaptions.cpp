/*
 * Reads the baseinfo rows of zdsz afresh on each call and lets sg choose between old_name and
 * zd_name, for the whole set, for one item, or by calling a window's setters.
 */
#include "ItemCaptions.h"

#include "Database.h"

namespace qh {

QHash<QString, ItemCaption> readItemCaptions(Database &db)
{
    const ResultSet rs = db.query(QStringLiteral("select * from zdsz where biao='baseinfo' order by id"));
    QHash<QString, ItemCaption> captions;
    for (int r = 0; r < rs.rowCount(); ++r) {
        ItemCaption c;
        c.key = rs.text(r, QStringLiteral("zd"));
        c.defaultCaption = rs.text(r, QStringLiteral("old_name"));
        c.isDefault = rs.yes(r, QStringLiteral("sg"));
        c.caption = c.isDefault ? c.defaultCaption : rs.text(r, QStringLiteral("zd_name"));
        c.changeable = rs.text(r, QStringLiteral("sm"));
        // Insert replaces an equal key, so if two rows share a zd, the one later in id order wins.
        captions.insert(c.key, c);
    }
    return captions;
}

QString itemCaption(Database &db, const QString &key, const QString &fallback)
{
    const ResultSet rs = db.query(QStringLiteral("select * from zdsz where biao='baseinfo' and zd=?"), {key});
    // Only a missing row gives the fallback; an empty caption in an existing row is returned
    // empty.
    if (rs.isEmpty())
        return fallback;
    return rs.yes(0, QStringLiteral("sg")) ? rs.text(0, QStringLiteral("old_name"))
                                           : rs.text(0, QStringLiteral("zd_name"));
}

void ApplyItemCaptions(Database &db, const QHash<QString, CaptionSetter> &holders)
{
    const ResultSet rs = db.query(QStringLiteral("select * from zdsz where biao='baseinfo'"));
    for (int r = 0; r < rs.rowCount(); ++r) {
        const auto holder = holders.constFind(rs.text(r, QStringLiteral("zd")));
        if (holder == holders.constEnd() || rs.yes(r, QStringLiteral("sg")))
            continue;
        // The setter must hold a callable: an empty std::function throws here, leaving the
        // remaining rows unapplied.
        holder.value()(rs.text(r, QStringLiteral("zd_name")));
    }
}

} // namespace qh
