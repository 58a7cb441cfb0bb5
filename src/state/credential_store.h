#pragma once

#include "inventory_sede.h"
#include "user_role.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One user's entry of the credential table: the Argon2id hash string of the password (never the
// password itself), the branches the user may sign in to and the role granted on sign-in.
struct Credential {
    QString hash;
    QList<InventorySede> sedes;
    UserRole role = UserRole::user;
};

// The table of user names and their credentials, read from a small JSON file:
//   { "users": { "<name>": { "hash": "$argon2id$…", "sedes": ["quintalva", …], "role": "admin" } }
//   }
// A table that cannot be read or has a bad entry is unusable as a whole: problem() says why, and
// find() answers nothing. Only a regular file of at most kMaxFileBytes is read, and only Argon2id
// hashes within the cost bounds below are accepted, so neither reading the table nor checking a
// password can hang or exhaust the process. Also holds the helpers the command-line tool uses to
// write entries.
class CredentialStore {
public:
    // The default table that ships inside the program.
    static constexpr const char *kBuiltInPath = ":/assets/config/credentials.json";
    // A larger file is refused unread.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;
    // The most memory (m, in KiB: 1 GiB) and passes (t) a stored hash may ask for.
    static constexpr quint64 kMaxMemoryKiB = 1024 * 1024;
    static constexpr quint64 kMaxPasses = 10;

    // The outcome of checking a password: a failure means the check itself could not run (out of
    // memory, an entry that was never validated), which says nothing about the password.
    enum class Verification { matches, differs, failed };

    // A table with no users and no problem.
    CredentialStore() = default;

    [[nodiscard]] static CredentialStore fromFile(const QString &path);
    [[nodiscard]] static CredentialStore fromJson(const QByteArray &json);
    [[nodiscard]] static CredentialStore builtIn();
    // The file at userFile when one is there (readable or not), else the built-in table.
    [[nodiscard]] static CredentialStore loadDefault(const QString &userFile);
    // The same with userFilePath().
    [[nodiscard]] static CredentialStore loadDefault();
    // credentials.json in the application's configuration folder.
    [[nodiscard]] static QString userFilePath();

    // Why nobody can sign in with this table, as a Spanish sentence without secrets; absent when
    // usable.
    [[nodiscard]] const std::optional<QString> &problem() const { return m_problem; }
    // The entry of exactly this user name (case-sensitive, not trimmed).
    [[nodiscard]] std::optional<Credential> find(const QString &user) const;
    // True when the password, as typed, matches the entry's hash.
    [[nodiscard]] static bool verify(const Credential &entry, const QString &password);
    // The same, telling a password that differs from a check that failed. Safe to call from any
    // thread; takes as long as the hash's costs ask (tens of milliseconds for the defaults).
    [[nodiscard]] static Verification check(const Credential &entry, const QString &password);
    // Why a stored hash string is not usable (wrong algorithm, costs above the bounds, malformed),
    // as a Spanish phrase; absent when it is usable.
    [[nodiscard]] static std::optional<QString> hashProblem(const QString &hash);

    // A new salted Argon2id hash string of the password; absent when hashing fails.
    [[nodiscard]] static std::optional<QString> hashPassword(const QString &password);
    // The same with the given costs (passes, and memory in bytes), within libsodium's limits.
    [[nodiscard]] static std::optional<QString> hashPassword(
        const QString &password, unsigned long long opsLimit, size_t memLimit);
    // A name that a sign-in can match: not empty and without surrounding white space.
    [[nodiscard]] static bool isValidUserName(const QString &user);
    [[nodiscard]] static QString sedeKey(InventorySede sede);
    [[nodiscard]] static std::optional<InventorySede> sedeFromKey(const QString &key);
    [[nodiscard]] static QString roleKey(UserRole role);
    [[nodiscard]] static std::optional<UserRole> roleFromKey(const QString &key);
    [[nodiscard]] static QJsonObject entryToJson(const Credential &entry);

    // Adds or updates the user's entry in the file at path (creating the file and its folder when
    // missing) with the given hash; role and branches are replaced only when given, and a new
    // entry without them gets role user and every branch. Other entries are kept as they are.
    // A file that exists but is not a credential file (other keys than "users", entries that are
    // not credential entries, a repeated key) is left untouched. The read-modify-write holds an
    // exclusive advisory lock on "<path>.lock", so concurrent writers never lose an entry. A
    // replaced file keeps its owner, group and mode; a new one is readable by its owner only and,
    // when root writes it, belongs to the owner of its folder. Returns an error text.
    [[nodiscard]] static std::optional<QString> writeEntry(const QString &path, const QString &user,
        const QString &hash, std::optional<UserRole> role,
        const std::optional<QList<InventorySede>> &sedes);

private:
    static CredentialStore failed(const QString &what);

    QHash<QString, Credential> m_users;
    std::optional<QString> m_problem;
};
