#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace qh {

class Database;
struct BaseSettings;

// The birthdays of a period as a condition on baseinfo (with its values):
// from the month-day of `from` to that of `to`, wrapping over the new year; a
// period of a year or more takes everyone with a birth date; a 29 February
// birthday counts on 28 February in a common year.
struct BirthdayFilter {
    QString condition;
    QVariantList params;
};
BirthdayFilter birthdayFilter(const QDate &from, const QDate &to);
// The same as a condition on the rows' ids, for statements that read more
// than the birth date: faster on a large archive.
BirthdayFilter birthdayRowsFilter(const QDate &from, const QDate &to);
// Current employees whose birthday falls in the period.
int birthdayCount(Database &db, const QDate &from, const QDate &to);

// A start-up reminder box: its caption and its lines.
struct StartupReminder {
    QString caption;
    QString text;
};
// The contract, certificate-review, document-expiry and leave reminders the settings switch on
// and that have something to tell, counting the records of current employees
// whose date falls from today to today + the setting's days.
QList<StartupReminder> startupReminders(Database &db, const BaseSettings &settings, const QDate &today);

// What the start shows once the list is in: whether the birthday list opens
// (the setting is on and someone's birthday is ahead) and the reminder boxes.
// Reads only, so it may run on a connection of another thread.
struct StartupFindings {
    bool birthdaysAhead = false;
    QList<StartupReminder> reminders;
};
StartupFindings startupFindings(Database &db, const QDate &today);

// The kinds of due item the reminders know, by their command-line names.
enum class ReminderKind { Contracts, Certificates, Leave, Documents, Birthdays };
struct ReminderKindInfo {
    ReminderKind kind;
    const char *name;       // contracts, certificates, ...
    const char *permission; // that of the menu command listing them
    const char *caption;    // 劳动合同, 证件复审, ...
};
const QList<ReminderKindInfo> &reminderKinds();
// The kind's own days setting: contracts and documents alerhetong,
// certificate reviews alerzhen, leave alerjia, birthdays alerdays.
int reminderDays(const BaseSettings &settings, ReminderKind kind);

// One item coming due: what falls due (e.g. "第一次续签到期"), whose, when and in how many days.
struct DueItem {
    QString label;
    QString number;
    QString name;
    QString department;
    QDate date;
    qint64 daysLeft = 0;
};
// The items of a kind that fall from `today` to today + days, for current
// employees, by date: the same records the start-up reminders count.
QList<DueItem> dueItems(Database &db, ReminderKind kind, const QDate &today, int days);

} // namespace qh
