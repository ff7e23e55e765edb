/*
 * Fills in a report's texts from the database: each item key is turned into a memo name that
 * receives the item's caption, and the unit's title becomes both heading and author.
 */
#include "RecordCard.h"

#include "data/BaseSettings.h"
#include "data/ItemCaptions.h"
#include "report/ReportEngine.h"

namespace qh {

QString recordCardMemo(const QString &itemKey)
{
    // BirthDate and Phone1 break the pattern used below, where a key such as Name gives Meo_Name.
    if (itemKey == QLatin1String("BirthDate"))
        return QStringLiteral("Meo_Csny");
    if (itemKey == QLatin1String("Phone1"))
        return QStringLiteral("Meo_Phone");
    return QStringLiteral("Meo_") + itemKey;
}

void applyRecordCardCaptions(ReportEngine &engine, Database &db)
{
    for (const ItemCaption &item : readItemCaptions(db))
        engine.setMemo(recordCardMemo(item.key), item.caption); // items without a memo are skipped
    const QString unit = readBaseSettings(db).title;
    if (engine.findObject(QStringLiteral("Meo_Title")))
        engine.setMemo(QStringLiteral("Meo_Title"), unit);
    engine.setAuthor(unit);
}

} // namespace qh
