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
// find() answers nothing. Also holds the helpers the command-line tool uses to write entries.
class CredentialStore {
public:
    // The default table that ships inside the program.
    static constexpr const char *kBuiltInPath = ":/assets/config/credentials.json";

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

    // A new salted Argon2id hash string of the password; absent when hashing fails.
    [[nodiscard]] static std::optional<QString> hashPassword(const QString &password);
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
    // A file that exists but is not a credential file is left untouched. Returns an error text.
    [[nodiscard]] static std::optional<QString> writeEntry(const QString &path, const QString &user,
        const QString &hash, std::optional<UserRole> role,
        const std::optional<QList<InventorySede>> &sedes);

private:
    static CredentialStore failed(const QString &what);

    QHash<QString, Credential> m_users;
    std::optional<QString> m_problem;
};
