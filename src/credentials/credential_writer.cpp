/*
 * Adds or changes one user's entry in a JSON credential file by reading the whole table, editing
 * it in memory and replacing the file through QSaveFile. The order matters: the lock is taken
 * before the read, and owner and mode are set on the temporary file before commit() puts it in
 * place. Each failure returns its text without replacing the table.
 */
#include "credentials/credential_writer.h"

#include "credentials/bounded_file.h"
#include "credentials/credential_json.h"
#include "credentials/credential_table.h"
#include "credentials/file_lock.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace CredentialWriter {

std::optional<QString> writeEntry(const QString &path, const QString &user, const QString &hash,
    std::optional<UserRole> role, const std::optional<QList<InventorySede>> &sedes)
{
    const QString shown = BoundedFile::shown(path);
    if (!CredentialJson::isValidUserName(user))
        return QStringLiteral("el nombre de usuario %1 no es válido (vacío o con espacios al "
                              "inicio o al final)")
            .arg(quoted(user));
    if (path.isEmpty())
        return QStringLiteral("la ruta del archivo está vacía");

    const QString folder = QFileInfo(path).absolutePath();
    if (!makeFolder(folder))
        return QStringLiteral("no se puede crear la carpeta %1").arg(BoundedFile::shown(folder));
    const auto folderOwner = ownerOf(folder);
    if (!folderOwner)
        return QStringLiteral("no se puede leer la carpeta %1").arg(BoundedFile::shown(folder));

    // Everything from reading the table to putting the new one in place happens under the lock.
    const QString lockPath = path + QStringLiteral(".lock");
    // The lock sits on a separate file because commit() swaps the table for a new inode: a lock on
    // the table itself would stay with the old one while the next writer locks the new one.
    const FileLock lock(lockPath, ownerOf(path).value_or(*folderOwner));
    if (!lock.isHeld())
        return QStringLiteral("no se puede bloquear el archivo %1")
            .arg(BoundedFile::shown(lockPath));

    const QFileInfo info(path);
    // A dangling link counts as existing, so it goes to the read below and is not taken for a new
    // table.
    const bool existed = info.exists() || info.isSymLink();
    struct stat before { };
    QJsonObject root;
    if (existed) {
        QString why;
        const auto content = BoundedFile::read(path, CredentialTable::kMaxFileBytes, &why);
        if (!content)
            return QStringLiteral("%1 (no se modifica)").arg(why);
        if (::stat(QFile::encodeName(path).constData(), &before) != 0)
            return QStringLiteral("no se puede leer el archivo %1").arg(shown);
        // Only notATable stops the update. reading.problem is passed over on purpose, since this
        // write may be the one that repairs the entry.
        const CredentialJson::TableReading reading = CredentialJson::readTable(*content);
        if (reading.notATable)
            return QStringLiteral("el archivo %1 no es un archivo de credenciales válido: %2 (no "
                                  "se modifica)")
                .arg(shown, *reading.notATable);
        root = reading.root;
    }

    const QString usersKey = QStringLiteral("users");
    const QString roleKey = QStringLiteral("role");
    const QString sedesKey = QStringLiteral("sedes");
    // toObject() gives an empty object for a missing key, so a new file, a table without users and
    // a new user need no branches of their own. Both objects are copies, hence the assignments
    // back into users and root below.
    QJsonObject users = root.value(usersKey).toObject();
    QJsonObject entry = users.value(user).toObject();
    entry[QStringLiteral("hash")] = hash;
    // An existing entry that lacks a role or branches is completed too: one holding just a hash,
    // updated with neither argument, ends with role user and every branch.
    if (role)
        entry[roleKey] = CredentialJson::roleKey(*role);
    else if (!entry.contains(roleKey))
        entry[roleKey] = CredentialJson::roleKey(UserRole::user);
    if (sedes || !entry.contains(sedesKey))
        entry[sedesKey] = CredentialJson::sedesToJson(
            sedes ? *sedes : QList<InventorySede>(kAllSedes.begin(), kAllSedes.end()));
    users[user] = entry;
    root[usersKey] = users;

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("no se puede escribir el archivo %1").arg(shown);
    // A replaced table keeps its owner, group and mode; a new one is its folder owner's (when
    // root writes it) and readable by that owner only.
    const FileOwner owner = existed ? FileOwner { before.st_uid, before.st_gid } : *folderOwner;
    // The mask drops the file type and keeps the permission and special bits: 0100640 becomes
    // 0640.
    const mode_t mode = existed ? (before.st_mode & 07777) : 0600;
    struct stat written { };
    if (::fstat(out.handle(), &written) != 0)
        return QStringLiteral("no se puede escribir el archivo %1").arg(shown);
    const bool ownerDiffers = written.st_uid != owner.uid || written.st_gid != owner.gid;
    // Without root, a new file stays with the user who runs this, even if the folder belongs to
    // someone else.
    if ((existed || runsAsRoot()) && ownerDiffers
        && ::fchown(out.handle(), owner.uid, owner.gid) != 0) {
        out.cancelWriting();
        return QStringLiteral("no se puede conservar el dueño y el grupo del archivo %1 (no se "
                              "modifica)")
            .arg(shown);
    }
    // This follows fchown(), which can clear the setuid and setgid bits, and comes before the
    // hashes are written, so they are not exposed under another mode.
    if (::fchmod(out.handle(), mode) != 0)
        return QStringLiteral("no se pueden fijar los permisos del archivo %1").arg(shown);
    out.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    // QSaveFile remembers a failed write, and commit() then returns false and discards the
    // temporary file, so this one test covers both.
    if (!out.commit())
        return QStringLiteral("no se puede escribir el archivo %1").arg(shown);
    return std::nullopt;
}

} // namespace CredentialWriter
