/*
 * Prepares a loaded record card for printing by writing captions and the unit's name into its
 * memos and supplying the text of the documents field. The template has to be loaded first, since
 * the captions go into its objects. Captions are set once, whereas the documents text is looked up
 * by personnel id when the engine asks for it.
 */
#include "RecordCard.h"

#include "data/BaseSettings.h"
#include "data/Database.h"
#include "data/ItemCaptions.h"
#include "documents/DocumentRules.h"
#include "report/ReportEngine.h"

#include <memory>

namespace qh {

QString recordCardMemo(const QString &itemKey)
{
    // Two memos do not follow the "Meo_" plus key pattern; Nation, for example, gives Meo_Nation.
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
    // One prepared statement serves every card of the printout.
    auto documentsOf = std::make_shared<documents::DocumentListReader>(db);
    // The lambda shares ownership of the reader, which therefore outlives this function; the
    // database must stay open as long as the engine uses it.
    engine.setTextSource([documentsOf](const ResultSet &rows, int row, const QString &field) -> std::optional<QString> {
        if (field.compare(QLatin1String(kDocumentsField), Qt::CaseInsensitive) != 0 || !rows.hasColumn(QStringLiteral("id")))
            return std::nullopt;
        return documentsOf->text(rows.integer(row, QStringLiteral("id")));
    });
}

QStringList recordCardFields(Database &db)
{
    return db.columnNames(QStringLiteral("baseinfo")) << QLatin1String(kDocumentsField);
}

} // namespace qh
