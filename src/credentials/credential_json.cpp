#include "credentials/credential_json.h"

#include "credentials/argon2id_hash.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

const QString kUsersKey = QStringLiteral("users");
const QString kHashKey = QStringLiteral("hash");
const QString kSedesKey = QStringLiteral("sedes");
const QString kRoleKey = QStringLiteral("role");
const QString kEntryKeysText = QStringLiteral("«hash», «sedes» y «role»");

// A JSON string token (with its quotes) as text.
QString jsonString(const QByteArray &token)
{
    if (!token.contains('\\'))
        return QString::fromUtf8(token.mid(1, token.size() - 2));
    return QJsonDocument::fromJson("[" + token + "]").array().at(0).toString();
}

// The first key that occurs twice in one object of the JSON text, described in Spanish; absent
// when there is none. The JSON parser keeps only the last of equal keys, so a repeated user
// name would silently replace the entry above it. The text must already have parsed as JSON.
std::optional<QString> repeatedKey(const QByteArray &json)
{
    struct Level {
        bool object = false;
        bool keyNext = false;
        QString name; // the key this object or array is the value of
        QSet<QString> keys;
    };
    std::vector<Level> levels;
    QString lastKey;
    const auto describe = [&](const QString &key) {
        const bool inUsers = levels.size() >= 2 && levels[1].name == kUsersKey;
        if (levels.size() == 2 && inUsers)
            return QStringLiteral("el usuario %1 aparece más de una vez").arg(quoted(key));
        if (levels.size() == 3 && inUsers)
            return QStringLiteral("la entrada del usuario %1 repite la clave %2")
                .arg(quoted(levels[2].name), quoted(key));
        return QStringLiteral("la clave %1 aparece más de una vez").arg(quoted(key));
    };

    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '{' || c == '[') {
            levels.push_back(Level { c == '{', c == '{', lastKey, {} });
            lastKey.clear();
        } else if (c == '}' || c == ']') {
            if (!levels.empty())
                levels.pop_back();
            lastKey.clear();
        } else if (c == ',') {
            if (!levels.empty() && levels.back().object)
                levels.back().keyNext = true;
        } else if (c == '"') {
            const qsizetype start = i;
            for (++i; i < json.size() && json[i] != '"'; ++i) {
                if (json[i] == '\\')
                    ++i;
            }
            if (levels.empty() || !levels.back().keyNext)
                continue;
            Level &level = levels.back();
            level.keyNext = false;
            const QString key = jsonString(json.mid(start, i - start + 1));
            if (level.keys.contains(key))
                return describe(key);
            level.keys.insert(key);
            lastKey = key;
        }
    }
    return std::nullopt;
}

// Why the top level of a table has keys other than "users"; absent when it has none.
std::optional<QString> foreignTopKey(const QJsonObject &root)
{
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() != kUsersKey)
            return QStringLiteral("tiene la clave %1, que no es de una tabla de credenciales (solo "
                                  "se admite «users»)")
                .arg(quoted(it.key()));
    }
    return std::nullopt;
}

// Why an entry has fields other than those of a credential; absent when it has none.
std::optional<QString> foreignEntryKey(const QString &user, const QJsonObject &entry)
{
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (it.key() != kHashKey && it.key() != kSedesKey && it.key() != kRoleKey)
            return QStringLiteral("la entrada del usuario %1 tiene la clave desconocida %2 (se "
                                  "admiten %3)")
                .arg(quoted(user), quoted(it.key()), kEntryKeysText);
    }
    return std::nullopt;
}

// Why an object's known fields are not of a credential's JSON types (a text hash, a text role,
// a list of texts as branches, each optional); absent when they are.
std::optional<QString> wrongFieldType(const QString &user, const QJsonObject &entry)
{
    const QJsonValue hash = entry.value(kHashKey);
    const QJsonValue role = entry.value(kRoleKey);
    const QJsonValue sedes = entry.value(kSedesKey);
    const QJsonArray sedeList = sedes.toArray();
    const bool sedesAreTexts = std::all_of(
        sedeList.begin(), sedeList.end(), [](const QJsonValue &sede) { return sede.isString(); });
    if ((!hash.isUndefined() && !hash.isString()) || (!role.isUndefined() && !role.isString())
        || (!sedes.isUndefined() && (!sedes.isArray() || !sedesAreTexts)))
        return QStringLiteral("la entrada del usuario %1 no es una entrada de credenciales")
            .arg(quoted(user));
    return std::nullopt;
}

// The credential in an entry already known to be an object with nothing but the table's keys,
// or why the application cannot use it.
std::optional<Credential> credentialIn(const QString &user, const QJsonObject &object, QString *why)
{
    const QString who = quoted(user);
    Credential entry;

    const QJsonValue hash = object.value(kHashKey);
    if (!hash.isString() || hash.toString().isEmpty()) {
        *why = QStringLiteral("el usuario %1 no tiene hash de contraseña").arg(who);
        return std::nullopt;
    }
    if (const auto problem = Argon2id::hashProblem(hash.toString())) {
        *why = QStringLiteral("el hash de contraseña del usuario %1 %2").arg(who, *problem);
        return std::nullopt;
    }
    entry.hash = hash.toString();

    const QJsonValue role = object.value(kRoleKey);
    if (!role.isString()) {
        *why = QStringLiteral("el usuario %1 no tiene rol").arg(who);
        return std::nullopt;
    }
    const auto parsedRole = CredentialJson::roleFromKey(role.toString());
    if (!parsedRole) {
        *why = QStringLiteral("el usuario %1 tiene un rol desconocido %2 (se admite «admin» o "
                              "«user»)")
                   .arg(who, quoted(role.toString()));
        return std::nullopt;
    }
    entry.role = *parsedRole;

    const QJsonValue sedes = object.value(kSedesKey);
    if (!sedes.isArray()) {
        *why = QStringLiteral("el usuario %1 no tiene una lista de sedes").arg(who);
        return std::nullopt;
    }
    for (const QJsonValue &sede : sedes.toArray()) {
        const auto parsedSede = CredentialJson::sedeFromKey(sede.toString());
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

namespace CredentialJson {

QString sedeKey(InventorySede sede)
{
    switch (sede) {
    case InventorySede::quintalva:
        return QStringLiteral("quintalva");
    case InventorySede::mallTorrenzaPlaza:
        return QStringLiteral("mallTorrenzaPlaza");
    }
    return {};
}

std::optional<InventorySede> sedeFromKey(const QString &key)
{
    for (const InventorySede sede : kAllSedes) {
        if (sedeKey(sede) == key)
            return sede;
    }
    return std::nullopt;
}

QString roleKey(UserRole role)
{
    return role == UserRole::admin ? QStringLiteral("admin") : QStringLiteral("user");
}

std::optional<UserRole> roleFromKey(const QString &key)
{
    for (const UserRole role : { UserRole::admin, UserRole::user }) {
        if (roleKey(role) == key)
            return role;
    }
    return std::nullopt;
}

bool isValidUserName(const QString &user)
{
    return !user.isEmpty() && user.trimmed() == user;
}

QJsonValue sedesToJson(const QList<InventorySede> &sedes)
{
    QJsonArray keys;
    for (const InventorySede sede : sedes)
        keys.append(sedeKey(sede));
    return keys;
}

QJsonObject entryToJson(const Credential &entry)
{
    return QJsonObject { { kHashKey, entry.hash }, { kSedesKey, sedesToJson(entry.sedes) },
        { kRoleKey, roleKey(entry.role) } };
}

EntryReading readEntry(const QString &user, const QJsonValue &value)
{
    EntryReading reading;
    const QJsonObject object = value.toObject();
    if (!value.isObject())
        reading.notAnEntry
            = QStringLiteral("la entrada del usuario %1 no es un objeto").arg(quoted(user));
    else if (auto foreign = foreignEntryKey(user, object))
        reading.notAnEntry = std::move(foreign);
    const bool onlyTableKeys = !reading.notAnEntry;
    if (onlyTableKeys)
        reading.notAnEntry = wrongFieldType(user, object);

    // The application names the first of: the user name, the entry's form, then its fields
    // one by one (a field of the wrong type is reported as that field's problem).
    if (!isValidUserName(user)) {
        reading.problem = QStringLiteral("el nombre de usuario %1 no es válido (vacío o con "
                                         "espacios al inicio o al final)")
                              .arg(quoted(user));
    } else if (!onlyTableKeys) {
        reading.problem = reading.notAnEntry;
    } else {
        QString why;
        reading.credential = credentialIn(user, object, &why);
        if (!reading.credential)
            reading.problem = why;
    }
    return reading;
}

TableReading readTable(const QByteArray &json)
{
    TableReading reading;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        reading.problem = QStringLiteral("el contenido no es JSON válido (error en el carácter %1)")
                              .arg(error.offset);
        reading.notATable = QStringLiteral("no es JSON");
        return reading;
    }
    const std::optional<QString> repeated = repeatedKey(json);
    const QString noUsers = QStringLiteral("falta el objeto «users»");
    if (!document.isObject()) {
        reading.problem = repeated.value_or(noUsers);
        reading.notATable = QStringLiteral("no es un objeto JSON");
        return reading;
    }
    reading.root = document.object();
    if (repeated) {
        reading.problem = repeated;
        reading.notATable = repeated;
        return reading;
    }

    const std::optional<QString> foreign = foreignTopKey(reading.root);
    const QJsonValue users = reading.root.value(kUsersKey);
    if (!users.isObject())
        reading.problem = noUsers;
    else if (foreign)
        reading.problem = foreign;
    if (foreign)
        reading.notATable = foreign;
    else if (!users.isUndefined() && !users.isObject())
        reading.notATable = QStringLiteral("«users» no es un objeto");

    const QJsonObject table = users.toObject();
    if (!reading.problem && table.isEmpty())
        reading.problem = QStringLiteral("no hay ningún usuario definido");
    for (auto it = table.begin(); it != table.end(); ++it) {
        EntryReading entry = readEntry(it.key(), it.value());
        if (!reading.problem)
            reading.problem = std::move(entry.problem);
        if (!reading.notATable)
            reading.notATable = std::move(entry.notAnEntry);
        if (entry.credential)
            reading.users.insert(it.key(), std::move(*entry.credential));
    }
    // An unusable table answers for nobody.
    if (reading.problem)
        reading.users.clear();
    return reading;
}

} // namespace CredentialJson
