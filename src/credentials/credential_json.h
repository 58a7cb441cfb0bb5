#pragma once

#include "credentials/credential.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The credential table as JSON:
//   { "users": { "<name>": { "hash": "$argon2id$…", "sedes": ["quintalva", …], "role": "admin" } }
//   }
// Read once by one set of rules that answers two questions: can the application sign anyone
// in with it (every entry complete and usable), and is it a credential table at all (what
// fogarel-passwd may update, including an entry it is run to repair). Problems are Spanish
// phrases without secrets.
namespace CredentialJson {

// The keys the table writes for branches and roles.
[[nodiscard]] QString sedeKey(InventorySede sede);
[[nodiscard]] std::optional<InventorySede> sedeFromKey(const QString &key);
[[nodiscard]] QString roleKey(UserRole role);
[[nodiscard]] std::optional<UserRole> roleFromKey(const QString &key);
// A name that a sign-in can match: not empty and without surrounding white space.
[[nodiscard]] bool isValidUserName(const QString &user);

// The "sedes" list of an entry, in the given order.
[[nodiscard]] QJsonValue sedesToJson(const QList<InventorySede> &sedes);
// The whole entry, as the table writes it.
[[nodiscard]] QJsonObject entryToJson(const Credential &entry);

// One user's entry, judged both ways.
struct EntryReading {
    // The entry, when the application can use it.
    std::optional<Credential> credential;
    // Why the application cannot use it; absent when it can.
    std::optional<QString> problem;
    // Why it is not a credential entry even in form (an object with nothing but a text "hash",
    // a text "role" and a list of texts "sedes", each optional); absent when it is one. Such an
    // entry's content (a known role, a usable hash, a valid name) may still be a problem.
    std::optional<QString> notAnEntry;
};
[[nodiscard]] EntryReading readEntry(const QString &user, const QJsonValue &value);

// A whole table, judged both ways.
struct TableReading {
    // The document's top-level object; empty when the text is not a JSON object.
    QJsonObject root;
    // Every user's entry when problem is absent; empty otherwise.
    QHash<QString, Credential> users;
    // Why nobody can sign in with this table (not JSON, a repeated key, no users, a key that
    // is not the table's, a bad entry); absent when it is usable.
    std::optional<QString> problem;
    // Why the text is not a credential table at all (not a JSON object, a repeated key, a key
    // that is not the table's, an entry that is not one in form), so that it must be left as
    // it is; absent when it is one. An object without "users" is an empty table.
    std::optional<QString> notATable;
};
[[nodiscard]] TableReading readTable(const QByteArray &json);

} // namespace CredentialJson
