/*
 * Turns passwords into self-describing Argon2id strings and checks typed passwords against them
 * through libsodium. Both directions make sure the library is initialised first. The default cost
 * is one value shared by the whole process, while verifying takes the cost from the stored string,
 * so hashes of different cost can stand side by side.
 */
#include "PasswordHash.h"

#include "data/SchemaUpgrade.h"

#include <sodium.h>

#include <stdexcept>

namespace qh {

namespace {
void ensureSodium()
{
    // The static runs sodium_init once; it returns 1 when the library was already initialised,
    // hence the test for >= 0.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

namespace {
HashCost g_defaultCost = HashCost::Interactive;
}

HashCost defaultHashCost()
{
    return g_defaultCost;
}

void setDefaultHashCost(HashCost cost)
{
    g_defaultCost = cost;
}

QString hashPassword(const QString &password, HashCost cost)
{
    ensureSodium();
    const QByteArray plain = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const unsigned long long ops = cost == HashCost::Minimal ? crypto_pwhash_OPSLIMIT_MIN
                                                             : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = cost == HashCost::Minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str_alg(out, plain.constData(), size_t(plain.size()), ops, mem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &storedHash, const QString &password)
{
    if (password.size() > kMaxPasswordLength)
        return false;
    ensureSodium();
    const QByteArray hash = storedHash.toLatin1();
    // The verifier reads a terminated string of at most crypto_pwhash_STRBYTES bytes, terminator
    // included, so a text of that length or more is refused beforehand.
    if (!storedHash.startsWith(QLatin1String("$argon2")) || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray plain = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(), size_t(plain.size())) == 0;
}

QString administratorName()
{
    return deliveredAdministrator();
}

QString initialAdministratorPassword()
{
    return QStringLiteral("888");
}

} // namespace qh
