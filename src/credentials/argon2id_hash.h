#pragma once

#include <QString>

#include <cstddef>
#include <optional>

// Argon2id password hash strings, as libsodium writes them:
//   $argon2id$v=19$m=<memory KiB>,t=<passes>,p=1$<salt>$<digest>
// Only such strings within the cost bounds below are accepted, so that checking a password
// against a stored hash can neither hang nor exhaust the process.
namespace Argon2id {

// The most memory (m, in KiB: 1 GiB) and passes (t) a stored hash may ask for.
inline constexpr quint64 kMaxMemoryKiB = 1024 * 1024;
inline constexpr quint64 kMaxPasses = 10;

// The outcome of checking a password: a failure means the check itself could not run (out of
// memory, a hash that is not usable), which says nothing about the password.
enum class Verification { matches, differs, failed };

// Why a hash string is not usable (wrong algorithm, costs above the bounds, malformed), as a
// Spanish phrase; absent when it is usable.
[[nodiscard]] std::optional<QString> hashProblem(const QString &hash);

// Whether the password, as typed, matches the hash. Safe to call from any thread; takes as long
// as the hash's costs ask (tens of milliseconds for the defaults).
[[nodiscard]] Verification check(const QString &hash, const QString &password);
// True when check() says matches.
[[nodiscard]] bool verify(const QString &hash, const QString &password);

// A new salted hash string of the password at libsodium's interactive costs; absent when
// hashing fails.
[[nodiscard]] std::optional<QString> hashPassword(const QString &password);
// The same with the given costs (passes, and memory in bytes), within libsodium's limits.
[[nodiscard]] std::optional<QString> hashPassword(
    const QString &password, unsigned long long opsLimit, std::size_t memLimit);

} // namespace Argon2id
