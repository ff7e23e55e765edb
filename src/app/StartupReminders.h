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
// Current employees whose birthday falls in the period.
int birthdayCount(Database &db, const QDate &from, const QDate &to);

// A start-up reminder box: its caption and its lines.
struct StartupReminder {
    QString caption;
    QString text;
};
// The contract, certificate-review and leave reminders the settings switch on
// and that have something to tell, counting the records of current employees
// whose date falls from today to today + the setting's days.
QList<StartupReminder> startupReminders(Database &db, const BaseSettings &settings, const QDate &today);

} // namespace qh
