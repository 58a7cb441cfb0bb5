#pragma once

#include "credentials/credential.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// The table of user names and their credentials that sign-ins are checked against, read from a
// small JSON file (the format is in credential_json.h). A table that cannot be read or has a
// bad entry is unusable as a whole: problem() says why, and find() answers nothing. Only a
// regular file of at most kMaxFileBytes is read, and only Argon2id hashes within the bounds of
// argon2id_hash.h are accepted, so neither reading the table nor checking a password can hang
// or exhaust the process.
class CredentialTable {
public:
    // The default table that ships inside the program.
    static constexpr const char *kBuiltInPath = ":/assets/config/credentials.json";
    // A larger file is refused unread.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    // A table with no users and no problem.
    CredentialTable() = default;

    [[nodiscard]] static CredentialTable fromFile(const QString &path);
    [[nodiscard]] static CredentialTable fromJson(const QByteArray &json);
    [[nodiscard]] static CredentialTable builtIn();
    // The file at userFile when one is there (readable or not), else the built-in table.
    [[nodiscard]] static CredentialTable loadDefault(const QString &userFile);
    // The same with userFilePath().
    [[nodiscard]] static CredentialTable loadDefault();
    // credentials.json in the application's configuration folder.
    [[nodiscard]] static QString userFilePath();

    // Why nobody can sign in with this table, as a Spanish sentence without secrets; absent when
    // usable.
    [[nodiscard]] const std::optional<QString> &problem() const { return m_problem; }
    // The entry of exactly this user name (case-sensitive, not trimmed).
    [[nodiscard]] std::optional<Credential> find(const QString &user) const;
    // Every entry (none when the table has a problem): what a new store takes as its accounts.
    [[nodiscard]] QHash<QString, Credential> users() const
    {
        return m_problem ? QHash<QString, Credential>() : m_users;
    }
    // Whether this is the table that ships inside the program (its test accounts), not one
    // that a restaurant's own file put in its place.
    [[nodiscard]] bool isBuiltIn() const { return m_builtIn; }

private:
    [[nodiscard]] static CredentialTable failed(const QString &what);

    QHash<QString, Credential> m_users;
    std::optional<QString> m_problem;
    bool m_builtIn = false;
};
