#pragma once

#include <QString>

namespace qh {

// Operators' passwords are stored as libsodium Argon2id strings
// ("$argon2id$v=19$m=...,t=...,p=1$salt$hash"): salted, with their cost inside.
enum class HashCost {
    Interactive, // what the application uses
    Minimal      // tests only: the same format at libsodium's lowest cost
};

// The longest password a window or the command line takes: longer input is
// refused rather than hashed (a huge input would only cost memory and time).
inline constexpr int kMaxPasswordLength = 256;

QString hashPassword(const QString &password, HashCost cost = HashCost::Interactive);

// The cost of hashes the windows write; tests lower it.
HashCost defaultHashCost();
void setDefaultHashCost(HashCost cost);
// False for a wrong password and for a stored value that is no hash.
bool verifyPassword(const QString &storedHash, const QString &password);

// The delivered administrator and its initial password (three digits).
QString administratorName();
QString initialAdministratorPassword();

} // namespace qh
