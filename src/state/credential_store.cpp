#include "credential_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStandardPaths>

#include <sodium.h>

#include <array>

namespace {

const QString kProblemPrefix = QStringLiteral("No se pudo leer la configuración de acceso: ");

// sodium_init() is safe to call more than once; this calls it once per process.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString quoted(const QString &text)
{
    return QStringLiteral("«%1»").arg(text);
}

// A text that libsodium accepts as a password hash string, copied into a NUL-terminated buffer of
// the size its verify function expects.
std::optional<std::array<char, crypto_pwhash_STRBYTES>> hashBuffer(const QString &hash)
{
    const QByteArray bytes = hash.toLatin1();
    if (hash.isEmpty() || bytes.size() >= qsizetype(crypto_pwhash_STRBYTES) || bytes.contains('\0'))
        return std::nullopt;
    std::array<char, crypto_pwhash_STRBYTES> buffer {};
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return buffer;
}

bool isWellFormedHash(const QString &hash)
{
    const auto buffer = hashBuffer(hash);
    // needs_rehash answers -1 exactly when the string is not an Argon2 hash string it can decode.
    return buffer
        && crypto_pwhash_str_needs_rehash(buffer->data(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
               crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != -1;
}

// The entry of one user, or the reason (in Spanish) why it is not usable.
std::optional<Credential> parseEntry(const QString &user, const QJsonValue &value, QString *why)
{
    const QString who = quoted(user);
    if (!CredentialStore::isValidUserName(user)) {
        *why = QStringLiteral("el nombre de usuario %1 no es válido (vacío o con espacios al "
                              "inicio o al final)")
                   .arg(who);
        return std::nullopt;
    }
    if (!value.isObject()) {
        *why = QStringLiteral("la entrada del usuario %1 no es un objeto").arg(who);
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    Credential entry;

    const QJsonValue hash = object.value(QStringLiteral("hash"));
    if (!hash.isString() || hash.toString().isEmpty()) {
        *why = QStringLiteral("el usuario %1 no tiene hash de contraseña").arg(who);
        return std::nullopt;
    }
    if (!sodiumReady() || !isWellFormedHash(hash.toString())) {
        *why = QStringLiteral("el hash de contraseña del usuario %1 no tiene un formato válido")
                   .arg(who);
        return std::nullopt;
    }
    entry.hash = hash.toString();

    const QJsonValue role = object.value(QStringLiteral("role"));
    if (!role.isString()) {
        *why = QStringLiteral("el usuario %1 no tiene rol").arg(who);
        return std::nullopt;
    }
    const auto parsedRole = CredentialStore::roleFromKey(role.toString());
    if (!parsedRole) {
        *why = QStringLiteral("el usuario %1 tiene un rol desconocido %2 (se admite «admin» o "
                              "«user»)")
                   .arg(who, quoted(role.toString()));
        return std::nullopt;
    }
    entry.role = *parsedRole;

    const QJsonValue sedes = object.value(QStringLiteral("sedes"));
    if (!sedes.isArray()) {
        *why = QStringLiteral("el usuario %1 no tiene una lista de sedes").arg(who);
        return std::nullopt;
    }
    for (const QJsonValue &sede : sedes.toArray()) {
        const auto parsedSede = CredentialStore::sedeFromKey(sede.toString());
        if (!sede.isString() || !parsedSede) {
            const QString shown = sede.isString()
                ? sede.toString()
                : QString::fromUtf8(
                    QJsonDocument(QJsonArray { sede }).toJson(QJsonDocument::Compact));
            *why = QStringLiteral("el usuario %1 tiene una sede desconocida %2 (se admite "
                                  "«quintalva» o «mallTorrenzaPlaza»)")
                       .arg(who, quoted(shown));
            return std::nullopt;
        }
        if (!entry.sedes.contains(*parsedSede))
            entry.sedes.append(*parsedSede);
    }
    return entry;
}

} // namespace

CredentialStore CredentialStore::failed(const QString &what)
{
    CredentialStore store;
    store.m_problem = kProblemPrefix + what;
    return store;
}

CredentialStore CredentialStore::fromJson(const QByteArray &json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return failed(QStringLiteral("el contenido no es JSON válido (error en el carácter %1)")
                          .arg(error.offset));
    const QJsonValue users = document.object().value(QStringLiteral("users"));
    if (!document.isObject() || !users.isObject())
        return failed(QStringLiteral("falta el objeto «users»"));
    const QJsonObject table = users.toObject();
    if (table.isEmpty())
        return failed(QStringLiteral("no hay ningún usuario definido"));

    CredentialStore store;
    for (auto it = table.begin(); it != table.end(); ++it) {
        QString why;
        auto entry = parseEntry(it.key(), it.value(), &why);
        if (!entry)
            return failed(why);
        store.m_users.insert(it.key(), std::move(*entry));
    }
    return store;
}

CredentialStore CredentialStore::fromFile(const QString &path)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("no se puede abrir el archivo %1").arg(quoted(shownPath)));
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failed(QStringLiteral("no se puede leer el archivo %1").arg(quoted(shownPath)));
    CredentialStore store = fromJson(content);
    if (store.m_problem)
        *store.m_problem += QStringLiteral(" (archivo %1)").arg(quoted(shownPath));
    return store;
}

CredentialStore CredentialStore::builtIn()
{
    return fromFile(QString::fromLatin1(kBuiltInPath));
}

CredentialStore CredentialStore::loadDefault(const QString &userFile)
{
    const QFileInfo info(userFile);
    if (!userFile.isEmpty() && (info.exists() || info.isSymLink()))
        return fromFile(userFile);
    return builtIn();
}

CredentialStore CredentialStore::loadDefault()
{
    return loadDefault(userFilePath());
}

QString CredentialStore::userFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/credentials.json");
}

std::optional<Credential> CredentialStore::find(const QString &user) const
{
    if (m_problem)
        return std::nullopt;
    const auto it = m_users.constFind(user);
    if (it == m_users.constEnd())
        return std::nullopt;
    return *it;
}

bool CredentialStore::verify(const Credential &entry, const QString &password)
{
    const auto hash = hashBuffer(entry.hash);
    if (!hash || !sodiumReady())
        return false;
    QByteArray bytes = password.toUtf8();
    const bool matches = crypto_pwhash_str_verify(hash->data(), bytes.constData(),
                             static_cast<unsigned long long>(bytes.size()))
        == 0;
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    return matches;
}

std::optional<QString> CredentialStore::hashPassword(const QString &password)
{
    if (!sodiumReady())
        return std::nullopt;
    QByteArray bytes = password.toUtf8();
    std::array<char, crypto_pwhash_STRBYTES> out {};
    const int result = crypto_pwhash_str(out.data(), bytes.constData(),
        static_cast<unsigned long long>(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
        crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    if (result != 0)
        return std::nullopt;
    return QString::fromLatin1(out.data());
}

bool CredentialStore::isValidUserName(const QString &user)
{
    return !user.isEmpty() && user.trimmed() == user;
}

QString CredentialStore::sedeKey(InventorySede sede)
{
    switch (sede) {
    case InventorySede::quintalva:
        return QStringLiteral("quintalva");
    case InventorySede::mallTorrenzaPlaza:
        return QStringLiteral("mallTorrenzaPlaza");
    }
    return {};
}

std::optional<InventorySede> CredentialStore::sedeFromKey(const QString &key)
{
    for (const InventorySede sede : kAllSedes) {
        if (sedeKey(sede) == key)
            return sede;
    }
    return std::nullopt;
}

QString CredentialStore::roleKey(UserRole role)
{
    return role == UserRole::admin ? QStringLiteral("admin") : QStringLiteral("user");
}

std::optional<UserRole> CredentialStore::roleFromKey(const QString &key)
{
    for (const UserRole role : { UserRole::admin, UserRole::user }) {
        if (roleKey(role) == key)
            return role;
    }
    return std::nullopt;
}

QJsonObject CredentialStore::entryToJson(const Credential &entry)
{
    QJsonArray sedes;
    for (const InventorySede sede : entry.sedes)
        sedes.append(sedeKey(sede));
    return QJsonObject { { QStringLiteral("hash"), entry.hash }, { QStringLiteral("sedes"), sedes },
        { QStringLiteral("role"), roleKey(entry.role) } };
}

std::optional<QString> CredentialStore::writeEntry(const QString &path, const QString &user,
    const QString &hash, std::optional<UserRole> role,
    const std::optional<QList<InventorySede>> &sedes)
{
    const QString shownPath = quoted(QDir::toNativeSeparators(path));
    if (!isValidUserName(user))
        return QStringLiteral("el nombre de usuario %1 no es válido (vacío o con espacios al "
                              "inicio o al final)")
            .arg(quoted(user));

    const QFileInfo info(path);
    const bool existed = info.exists() || info.isSymLink();
    QJsonObject root;
    if (existed) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("no se puede abrir el archivo %1").arg(shownPath);
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return QStringLiteral("el archivo %1 no es un archivo de credenciales válido (no se "
                                  "modifica)")
                .arg(shownPath);
        root = document.object();
        const QJsonValue users = root.value(QStringLiteral("users"));
        if (!users.isUndefined() && !users.isObject())
            return QStringLiteral("en el archivo %1, «users» no es un objeto (no se modifica)")
                .arg(shownPath);
    }

    QJsonObject users = root.value(QStringLiteral("users")).toObject();
    QJsonObject entry = users.value(user).toObject();
    entry[QStringLiteral("hash")] = hash;
    if (role)
        entry[QStringLiteral("role")] = roleKey(*role);
    else if (!entry.contains(QStringLiteral("role")))
        entry[QStringLiteral("role")] = roleKey(UserRole::user);
    if (sedes || !entry.contains(QStringLiteral("sedes"))) {
        Credential forSedes;
        forSedes.sedes = sedes ? *sedes : QList<InventorySede>(kAllSedes.begin(), kAllSedes.end());
        entry[QStringLiteral("sedes")] = entryToJson(forSedes).value(QStringLiteral("sedes"));
    }
    users[user] = entry;
    root[QStringLiteral("users")] = users;

    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("no se puede crear la carpeta %1")
            .arg(quoted(QDir::toNativeSeparators(info.absolutePath())));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("no se puede escribir el archivo %1").arg(shownPath);
    // A new table is readable by its owner only.
    if (!existed)
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!out.commit())
        return QStringLiteral("no se puede escribir el archivo %1").arg(shownPath);
    return std::nullopt;
}
