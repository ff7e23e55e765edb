#pragma once

#include "data/DM_Data.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace qh::test {

// A fresh copy of the delivered database in a temporary folder that also serves
// as the executable's folder, opened as the data module of the test.
class TempArchive {
public:
    TempArchive();
    ~TempArchive();

    DM_Data &dm() { return *m_dm; }
    Database &db() { return m_dm->UniCon1(); }
    QString dir() const { return m_dir.path(); }
    QString file(const QString &name) const;

    // Inserts a personnel row with the given fields (id and sflz default to the next id and 0).
    qint64 addPerson(const QString &bid, const QString &name, int sflz = 0);

    static QString key();
    // The delivered database built once per test program (administrator hash at minimal cost).
    static QString templateFile();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DM_Data> m_dm;
};

// Overwrites part of three pages in the middle of an encrypted database file:
// it still opens under its key, but those pages no longer decrypt.
void damageMiddlePages(const QString &file);

} // namespace qh::test
