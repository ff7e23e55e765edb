/*
 * Builds the SQL conditions that narrow the personnel list to what an operator searches for. Two
 * fixed tables, filled on first use from the personnel items, list the columns that can be
 * searched and how each one takes its value. searchCondition turns one column and its value into a
 * condition with ? placeholders plus the parameters for them, and advancedSearchFilter joins
 * several of these. The resulting PersonnelFilter has the form loadPersonnelList takes, which adds
 * the restriction to current employees itself.
 */
#include "PersonnelSearch.h"

#include "data/PersonnelItems.h"
#include "data/SqlDialect.h"
#include "data/Values.h"

namespace qh {

const QVector<SearchCriterion> &simpleSearchCriteria()
{
    static const QVector<SearchCriterion> criteria = [] {
        QVector<SearchCriterion> all;
        for (const char *column :
             {"BID", "Name", "Cym", "Sex", "BirthDate", "NativePlace", "Nation", "Polity", "PolityDate", "Marriage", "Literacy",
              "School", "Specialty", "Bysj", "Hukou", "JobDate", "Phone1", "Mobile", "CodeID", "Email", "Address", "Interest",
              "dah", "regdate", "reguser", "Department", "Technical", "TechnicalDate", "Business", "BusinessDate", "WorkType",
              "EmployDate", "Hkgk", "hkgksj", "hkqcsj", "zzdjqk", "jhsyqk", "ndkhqk", "Gongzi", "Zhufang", "Yanglao", "Yiliao",
              "grjl", "jtcy", "xljy", "jckh", "gzjl"}) {
            const PersonnelItem &item = personnelItem(column);
            // The criterion stores bare char pointers, so the texts behind them must live as long
            // as this static table.
            all.append({item.caption, item.column, item.dated});
        }
        return all;
    }();
    return criteria;
}

namespace {

SearchInput searchInputOf(const PersonnelItem &item)
{
    // Tested before the entry kind, so a dated item gets a date range however the entry form edits
    // it.
    if (item.dated)
        return SearchInput::DateRange;
    switch (item.entry) {
    case PersonFieldKind::Sex:
        return SearchInput::Sex;
    case PersonFieldKind::Code:
        return SearchInput::Code;
    case PersonFieldKind::Operator:
        return SearchInput::Operator;
    case PersonFieldKind::Department:
        return SearchInput::Department;
    case PersonFieldKind::YesNo:
        return SearchInput::YesNo;
    // Kinds without a case of their own are searched as plain text.
    default:
        return SearchInput::Text;
    }
}

} // namespace

const QVector<AdvancedCriterion> &advancedSearchCriteria()
{
    // The labels are the fixed ones of the window (custom captions do not apply).
    static const QVector<AdvancedCriterion> criteria = [] {
        QVector<AdvancedCriterion> all;
        for (const char *column :
             {"BID", "Name", "Cym", "Sex", "NativePlace", "Nation", "Polity", "Marriage", "Literacy", "School", "Specialty",
              "Hukou", "CodeID", "Phone1", "Mobile", "Email", "Interest", "Address", "dah", "reguser", "Department", "Technical",
              "Business", "WorkType", "Hkgk", "zzdjqk", "jhsyqk", "ndkhqk", "Gongzi", "Zhufang", "Yanglao", "Yiliao", "grjl",
              "jtcy", "xljy", "jckh", "gzjl", "BirthDate", "Bysj", "JobDate", "EmployDate", "TechnicalDate", "BusinessDate",
              "hkgksj", "hkqcsj", "regdate"}) {
            const PersonnelItem &item = personnelItem(column);
            all.append({searchLabelOf(item), item.column, searchInputOf(item), item.codeTable, item.codeColumn});
        }
        return all;
    }();
    return criteria;
}

// For a date column the mode plays no part. The range compares texts, which works because
// yyyy-mm-dd sorts in date order; both ends count, and a start after the end matches nothing.
PersonnelFilter searchCondition(const QString &column, bool isDate, SearchMode mode, const SearchValue &value)
{
    // Column names come from the fixed criterion tables above, never from input.
    if (isDate)
        return {QStringLiteral("(%1 between ? and ?)").arg(column),
                {values::dateText(value.from), values::dateText(value.to)}};
    const QString text = value.text.trimmed();
    // " 12 " is trimmed and bound as "%12%"; an empty text becomes "%%", which matches every value
    // that is not null.
    if (mode == SearchMode::Fuzzy)
        return {sql::likeIgnoringCase(column), {QLatin1Char('%') + text + QLatin1Char('%')}};
    return {QStringLiteral("%1=?").arg(column), {text}};
}

PersonnelFilter advancedSearchFilter(const QList<TickedCriterion> &ticked, SearchMode mode)
{
    PersonnelFilter filter;
    QStringList parts;
    for (const TickedCriterion &t : ticked) {
        const PersonnelFilter one = searchCondition(t.column, t.isDate, mode, t.value);
        parts << one.condition;
        // Placeholders are bound by position, so parameters must be added in the same order as the
        // conditions. A text criterion followed by a date range gives three: the text, the start
        // and the end.
        filter.params += one.params;
    }
    // With nothing ticked the condition stays empty, which personnelListSql reads as all current
    // employees.
    filter.condition = parts.join(QStringLiteral(" and "));
    return filter;
}

} // namespace qh
