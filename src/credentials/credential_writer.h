#pragma once

#include "credentials/credential.h"

#include <QList>
#include <QString>

#include <optional>

// Changes to a credential file on disk, as fogarel-passwd makes them (the application only
// reads the table).
namespace CredentialWriter {

// Adds or updates the user's entry in the file at path (creating the file and its folder when
// missing) with the given hash; role and branches are replaced only when given, and a new
// entry without them gets role user and every branch. Other entries are kept as they are.
// A file that exists but is not a credential table (see CredentialJson::TableReading::notATable)
// is left untouched. The read-modify-write holds an exclusive lock on "<path>.lock", so
// concurrent writers never lose an entry. A replaced file keeps its owner, group and mode; a new
// one is readable by its owner only and, when root writes it, belongs to the owner of its
// folder. Returns an error text in Spanish; absent on success.
[[nodiscard]] std::optional<QString> writeEntry(const QString &path, const QString &user,
    const QString &hash, std::optional<UserRole> role,
    const std::optional<QList<InventorySede>> &sedes);

} // namespace CredentialWriter
