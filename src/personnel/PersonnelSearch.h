#pragma once

#include "personnel/PersonnelList.h"

#include <QDate>
#include <QList>
#include <QVector>

namespace qh {

// One criterion of the personnel searches: its caption, the column it filters
// and whether it selects a date range instead of comparing text.
struct SearchCriterion {
    const char *caption;
    const char *column;
    bool isDate = false;
};

// How the advanced search offers a text criterion.
enum class SearchInput { Text, Sex, Code, Operator, Department, YesNo, DateRange };

struct AdvancedCriterion {
    QString caption;
    const char *column;
    SearchInput input;
    const char *codeTable = nullptr;
    const char *codeColumn = nullptr;
};

const QVector<SearchCriterion> &simpleSearchCriteria();     // the 47 of "查询依据："
const QVector<AdvancedCriterion> &advancedSearchCriteria(); // the 46 check boxes, in the order conditions are joined

enum class SearchMode { Fuzzy, Exact };

// The value a criterion is searched with: a text, or a closed date range.
struct SearchValue {
    QString text;
    QDate from;
    QDate to;
};

// The condition of one criterion, with its values bound: fuzzy "contains"
// (like, whose % and _ keep their wildcard meaning), exact equality, or a
// closed date range over the yyyy-mm-dd texts.
PersonnelFilter searchCondition(const QString &column, bool isDate, SearchMode mode, const SearchValue &value);

// Several criteria joined with "and".
struct TickedCriterion {
    QString column;
    bool isDate;
    SearchValue value;
};
PersonnelFilter advancedSearchFilter(const QList<TickedCriterion> &ticked, SearchMode mode);

} // namespace qh
