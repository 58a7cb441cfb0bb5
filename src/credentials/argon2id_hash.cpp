#include "credentials/argon2id_hash.h"

#include "credentials/credential.h"

#include <QByteArray>
#include <QList>

#include <sodium.h>

#include <algorithm>
#include <array>

namespace {

// sodium_init() is safe to call more than once; this calls it once per process.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The parts of a hash string that a check needs.
struct ParsedHash {
    quint64 memoryKiB = 0;
    quint64 passes = 0;
    QByteArray salt;
    QByteArray digest;
};

// A run of decimal digits as a number; a value past every bound saturates instead of wrapping.
std::optional<quint64> decimal(const QByteArray &digits)
{
    constexpr quint64 kSaturated = quint64(1) << 40;
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = std::min(value * 10 + quint64(c - '0'), kSaturated);
    }
    return value;
}

// Decodes unpadded standard Base64 (as the hash string writes salt and digest).
std::optional<QByteArray> base64(const QByteArray &text, qsizetype minBytes, qsizetype maxBytes)
{
    QByteArray bytes(maxBytes, '\0');
    size_t length = 0;
    const char *end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(bytes.data()), size_t(maxBytes),
            text.constData(), size_t(text.size()), nullptr, &length, &end,
            sodium_base64_VARIANT_ORIGINAL_NO_PADDING)
            != 0
        || end != text.constData() + text.size() || qsizetype(length) < minBytes)
        return std::nullopt;
    bytes.truncate(qsizetype(length));
    return bytes;
}

// Reads the hash string; refuses other algorithms and costs above the bounds, with a phrase
// saying why.
std::optional<ParsedHash> parse(const QString &hash, QString *why)
{
    const QString malformed = QStringLiteral("no tiene un formato válido");
    const QByteArray bytes = hash.toLatin1();
    if (hash.isEmpty() || bytes.size() >= qsizetype(crypto_pwhash_STRBYTES)
        || QString::fromLatin1(bytes) != hash) {
        *why = malformed;
        return std::nullopt;
    }
    const QList<QByteArray> parts = bytes.split('$');
    if (parts.size() < 3 || !parts[0].isEmpty()) {
        *why = malformed;
        return std::nullopt;
    }
    const QByteArray &algorithm = parts[1];
    if (algorithm != "argon2id") {
        const bool named
            = !algorithm.isEmpty() && std::all_of(algorithm.begin(), algorithm.end(), [](char c) {
                  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
              });
        *why = named ? QStringLiteral("usa el algoritmo %1 (solo se admite Argon2id)")
                           .arg(quoted(QString::fromLatin1(algorithm)))
                     : malformed;
        return std::nullopt;
    }
    if (parts.size() != 6 || parts[2] != "v=19") {
        *why = malformed;
        return std::nullopt;
    }
    const QList<QByteArray> costs = parts[3].split(',');
    if (costs.size() != 3 || !costs[0].startsWith("m=") || !costs[1].startsWith("t=")
        || !costs[2].startsWith("p=")) {
        *why = malformed;
        return std::nullopt;
    }
    const auto memory = decimal(costs[0].mid(2));
    const auto passes = decimal(costs[1].mid(2));
    const auto lanes = decimal(costs[2].mid(2));
    // libsodium's own floor: at least 8 KiB and one pass.
    if (!memory || !passes || !lanes || *memory < 8 || *passes < 1 || *lanes < 1) {
        *why = malformed;
        return std::nullopt;
    }
    if (*memory > Argon2id::kMaxMemoryKiB) {
        *why = QStringLiteral("pide demasiada memoria (m=%1 KiB; el máximo es %2 KiB, 1 GiB)")
                   .arg(QString::fromLatin1(costs[0].mid(2)))
                   .arg(Argon2id::kMaxMemoryKiB);
        return std::nullopt;
    }
    if (*passes > Argon2id::kMaxPasses) {
        *why = QStringLiteral("pide demasiadas pasadas (t=%1; el máximo es %2)")
                   .arg(QString::fromLatin1(costs[1].mid(2)))
                   .arg(Argon2id::kMaxPasses);
        return std::nullopt;
    }
    if (*lanes != 1) {
        *why = QStringLiteral("usa paralelismo p=%1 (solo se admite p=1)")
                   .arg(QString::fromLatin1(costs[2].mid(2)));
        return std::nullopt;
    }
    const auto salt = base64(parts[4], crypto_pwhash_SALTBYTES, crypto_pwhash_SALTBYTES);
    const auto digest = base64(parts[5], crypto_pwhash_BYTES_MIN, 64);
    if (!salt || salt->size() != qsizetype(crypto_pwhash_SALTBYTES) || !digest) {
        *why = malformed;
        return std::nullopt;
    }
    return ParsedHash { *memory, *passes, *salt, *digest };
}

} // namespace

namespace Argon2id {

std::optional<QString> hashProblem(const QString &hash)
{
    QString why;
    if (parse(hash, &why))
        return std::nullopt;
    return why;
}

Verification check(const QString &hash, const QString &password)
{
    QString why;
    const auto parsed = parse(hash, &why);
    if (!parsed || !sodiumReady())
        return Verification::failed;

    // Recomputes the digest with the stored salt and costs: unlike crypto_pwhash_str_verify,
    // crypto_pwhash fails only when it cannot run, so a failure is never taken for a wrong
    // password.
    QByteArray bytes = password.toUtf8();
    QByteArray digest(parsed->digest.size(), '\0');
    const int result = crypto_pwhash(reinterpret_cast<unsigned char *>(digest.data()),
        static_cast<unsigned long long>(digest.size()), bytes.constData(),
        static_cast<unsigned long long>(bytes.size()),
        reinterpret_cast<const unsigned char *>(parsed->salt.constData()), parsed->passes,
        size_t(parsed->memoryKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    Verification outcome = Verification::failed;
    if (result == 0)
        outcome
            = sodium_memcmp(digest.constData(), parsed->digest.constData(), size_t(digest.size()))
                == 0
            ? Verification::matches
            : Verification::differs;
    sodium_memzero(digest.data(), size_t(digest.size()));
    return outcome;
}

bool verify(const QString &hash, const QString &password)
{
    return check(hash, password) == Verification::matches;
}

std::optional<QString> hashPassword(const QString &password)
{
    return hashPassword(
        password, crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
}

std::optional<QString> hashPassword(
    const QString &password, unsigned long long opsLimit, std::size_t memLimit)
{
    if (!sodiumReady())
        return std::nullopt;
    QByteArray bytes = password.toUtf8();
    std::array<char, crypto_pwhash_STRBYTES> out {};
    const int result = crypto_pwhash_str_alg(out.data(), bytes.constData(),
        static_cast<unsigned long long>(bytes.size()), opsLimit, memLimit,
        crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    if (result != 0)
        return std::nullopt;
    return QString::fromLatin1(out.data());
}

} // namespace Argon2id
