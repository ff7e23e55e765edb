#pragma once

#include <QString>
#include <cstdint>

namespace qh::bench {

struct GeneratorOptions {
    int employees = 1000;        // current employees; 5% more former ones are added
    std::uint64_t seed = 20261213;
    double photoShare = 0.2;     // share of employees with a photo
    QString deliverDir;          // schema, initial rows and regioncode.dat
    int documents = 0;           // scanned documents spread over current employees
    int documentKb = 200;        // the size of each
    int historyEntries = 0;      // change-history entries (a chain whole), spread over three years
};

struct GeneratorReport {
    qint64 people = 0;
    qint64 sideRecords = 0;
    qint64 documents = 0;
    qint64 historyEntries = 0;
    double seconds = 0;
};

// Writes an encrypted archive in the delivered schema with realistic content:
// names, valid ID-card numbers matching birth dates and regions, a department
// tree of three to four levels, code values, ordered dates, photos for a share
// of the employees, long texts and side records, and scanned documents when
// asked (in a transaction of their own, after the rest: the same seed gives the
// same employees with or without them). The same seed gives the same file.
GeneratorReport generateArchive(const QString &file, const GeneratorOptions &options);

} // namespace qh::bench
