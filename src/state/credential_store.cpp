#include "credential_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <sodium.h>

#include <algorithm>
#include <array>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kProblemPrefix = QStringLiteral("No se pudo leer la configuración de acceso: ");
const QString kUsersKey = QStringLiteral("users");
const QString kHashKey = QStringLiteral("hash");
const QString kSedesKey = QStringLiteral("sedes");
const QString kRoleKey = QStringLiteral("role");
const QString kEntryKeysText = QStringLiteral("«hash», «sedes» y «role»");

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

QString shownPath(const QString &path)
{
    return quoted(QDir::toNativeSeparators(path));
}

// Closes a POSIX file descriptor when it goes out of scope.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1)
        : m_fd(fd)
    {
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd() { reset(); }

    [[nodiscard]] int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// What a file that is not a regular one is, for the reason shown to the user.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("es una carpeta");
    if (S_ISFIFO(mode))
        return QStringLiteral("es una tubería (FIFO)");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("es un dispositivo");
    if (S_ISSOCK(mode))
        return QStringLiteral("es un socket");
    return QStringLiteral("es un archivo especial");
}

QString tooLarge(const QString &path)
{
    return QStringLiteral("el archivo %1 es demasiado grande (más de %2 MiB)")
        .arg(shownPath(path))
        .arg(CredentialStore::kMaxFileBytes / (1024 * 1024));
}

// The whole content of the file at path, or why it was not read. Only a regular file of at most
// kMaxFileBytes is read: the file is opened without blocking (a FIFO with no writer, a device)
// and refused by its type before any read, and the read stops one byte past the limit whatever
// the file claims its size is.
std::optional<QByteArray> readBounded(const QString &path, QString *why)
{
    const qint64 limit = CredentialStore::kMaxFileBytes;
    const QString cannotOpen
        = QStringLiteral("no se puede abrir el archivo %1").arg(shownPath(path));

    // A Qt resource is part of the program itself.
    if (path.startsWith(QLatin1Char(':'))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *why = cannotOpen;
            return std::nullopt;
        }
        QByteArray content = file.read(limit + 1);
        if (content.size() > limit) {
            *why = tooLarge(path);
            return std::nullopt;
        }
        return content;
    }

    const UniqueFd fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        *why = cannotOpen;
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        *why = QStringLiteral("no se puede leer el archivo %1").arg(shownPath(path));
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        *why = QStringLiteral("%1: %2, no un archivo común").arg(cannotOpen, kindOf(info.st_mode));
        return std::nullopt;
    }
    if (info.st_size > limit) {
        *why = tooLarge(path);
        return std::nullopt;
    }

    QByteArray content;
    std::array<char, 64 * 1024> chunk {};
    while (content.size() <= limit) {
        const auto wanted = std::min<qint64>(qint64(chunk.size()), limit + 1 - content.size());
        const ssize_t got = ::read(fd.get(), chunk.data(), size_t(wanted));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *why = QStringLiteral("no se puede leer el archivo %1").arg(shownPath(path));
            return std::nullopt;
        }
        if (got == 0)
            break;
        content.append(chunk.data(), qsizetype(got));
    }
    if (content.size() > limit) {
        *why = tooLarge(path);
        return std::nullopt;
    }
    return content;
}

// The parts of an Argon2id hash string that a check needs.
struct Argon2idHash {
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

// Reads "$argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$<digest>", the form libsodium writes.
// Refuses other algorithms and costs above the bounds, with a phrase saying why.
std::optional<Argon2idHash> parseHash(const QString &hash, QString *why)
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
    if (*memory > CredentialStore::kMaxMemoryKiB) {
        *why = QStringLiteral("pide demasiada memoria (m=%1 KiB; el máximo es %2 KiB, 1 GiB)")
                   .arg(QString::fromLatin1(costs[0].mid(2)))
                   .arg(CredentialStore::kMaxMemoryKiB);
        return std::nullopt;
    }
    if (*passes > CredentialStore::kMaxPasses) {
        *why = QStringLiteral("pide demasiadas pasadas (t=%1; el máximo es %2)")
                   .arg(QString::fromLatin1(costs[1].mid(2)))
                   .arg(CredentialStore::kMaxPasses);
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
    return Argon2idHash { *memory, *passes, *salt, *digest };
}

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

// Why an entry of a table being updated is not a credential entry in shape (an object with
// nothing but a text hash, a text role and a list of texts as branches, each optional); absent
// when it is one. Its content (a known role, a usable hash) is the application's concern: the
// tool may be run precisely to repair it.
std::optional<QString> entryShapeProblem(const QString &user, const QJsonValue &value)
{
    if (!value.isObject())
        return QStringLiteral("la entrada del usuario %1 no es un objeto").arg(quoted(user));
    const QJsonObject entry = value.toObject();
    if (auto foreign = foreignEntryKey(user, entry))
        return foreign;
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
    if (const auto foreign = foreignEntryKey(user, object)) {
        *why = *foreign;
        return std::nullopt;
    }
    Credential entry;

    const QJsonValue hash = object.value(kHashKey);
    if (!hash.isString() || hash.toString().isEmpty()) {
        *why = QStringLiteral("el usuario %1 no tiene hash de contraseña").arg(who);
        return std::nullopt;
    }
    if (const auto problem = CredentialStore::hashProblem(hash.toString())) {
        *why = QStringLiteral("el hash de contraseña del usuario %1 %2").arg(who, *problem);
        return std::nullopt;
    }
    entry.hash = hash.toString();

    const QJsonValue role = object.value(kRoleKey);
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

    const QJsonValue sedes = object.value(kSedesKey);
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

struct Owner {
    uid_t uid = 0;
    gid_t gid = 0;
};

bool runAsRoot()
{
    return ::geteuid() == 0;
}

std::optional<Owner> ownerOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Owner { info.st_uid, info.st_gid };
}

// Creates the folder and its missing parents. When root creates them inside another user's
// tree, each new folder is given the owner and group of the nearest folder that was already
// there, so that user keeps full use of what was made for them.
bool makeFolder(const QString &folder)
{
    QString existing = QDir::cleanPath(folder);
    QStringList created;
    while (!QFileInfo::exists(existing)) {
        created.prepend(existing);
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            break;
        existing = parent;
    }
    if (created.isEmpty())
        return QFileInfo(folder).isDir();
    if (!QDir().mkpath(folder))
        return false;
    const auto owner = ownerOf(existing);
    if (runAsRoot() && owner && (owner->uid != ::geteuid() || owner->gid != ::getegid())) {
        for (const QString &path : created) {
            // lchown: a folder swapped for a link meanwhile is not followed.
            if (::lchown(QFile::encodeName(path).constData(), owner->uid, owner->gid) != 0)
                return false;
        }
    }
    return true;
}

// Opens (creating it when missing, owned by `owner`) the lock file at path and waits for an
// exclusive advisory lock on it. The lock lasts as long as the returned descriptor is open.
// Links are not followed, so the lock file cannot be used to reach another file.
bool lockFile(const QString &path, const Owner &owner, UniqueFd &lock)
{
    const QByteArray name = QFile::encodeName(path);
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    lock.reset(::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0600));
    if (lock.get() >= 0) {
        if (runAsRoot() && (owner.uid != ::geteuid() || owner.gid != ::getegid())
            && ::fchown(lock.get(), owner.uid, owner.gid) != 0)
            return false;
    } else if (errno == EEXIST) {
        lock.reset(::open(name.constData(), O_RDONLY | kFlags));
    }
    struct stat info {};
    if (lock.get() < 0 || ::fstat(lock.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    int result = 0;
    do {
        result = ::flock(lock.get(), LOCK_EX);
    } while (result != 0 && errno == EINTR);
    return result == 0;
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
    if (const auto repeated = repeatedKey(json))
        return failed(*repeated);
    const QJsonValue users = document.object().value(kUsersKey);
    if (!document.isObject() || !users.isObject())
        return failed(QStringLiteral("falta el objeto «users»"));
    if (const auto foreign = foreignTopKey(document.object()))
        return failed(*foreign);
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
    QString why;
    const auto content = readBounded(path, &why);
    if (!content)
        return failed(why);
    CredentialStore store = fromJson(*content);
    if (store.m_problem)
        *store.m_problem += QStringLiteral(" (archivo %1)").arg(shownPath(path));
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
    return check(entry, password) == Verification::matches;
}

CredentialStore::Verification CredentialStore::check(
    const Credential &entry, const QString &password)
{
    QString why;
    const auto hash = parseHash(entry.hash, &why);
    if (!hash || !sodiumReady())
        return Verification::failed;

    // Recomputes the digest with the stored salt and costs: unlike crypto_pwhash_str_verify,
    // crypto_pwhash fails only when it cannot run, so a failure is never taken for a wrong
    // password.
    QByteArray bytes = password.toUtf8();
    QByteArray digest(hash->digest.size(), '\0');
    const int result = crypto_pwhash(reinterpret_cast<unsigned char *>(digest.data()),
        static_cast<unsigned long long>(digest.size()), bytes.constData(),
        static_cast<unsigned long long>(bytes.size()),
        reinterpret_cast<const unsigned char *>(hash->salt.constData()), hash->passes,
        size_t(hash->memoryKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    Verification outcome = Verification::failed;
    if (result == 0)
        outcome = sodium_memcmp(digest.constData(), hash->digest.constData(), size_t(digest.size()))
                == 0
            ? Verification::matches
            : Verification::differs;
    sodium_memzero(digest.data(), size_t(digest.size()));
    return outcome;
}

std::optional<QString> CredentialStore::hashProblem(const QString &hash)
{
    QString why;
    if (parseHash(hash, &why))
        return std::nullopt;
    return why;
}

std::optional<QString> CredentialStore::hashPassword(const QString &password)
{
    return hashPassword(
        password, crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
}

std::optional<QString> CredentialStore::hashPassword(
    const QString &password, unsigned long long opsLimit, size_t memLimit)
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
    return QJsonObject { { kHashKey, entry.hash }, { kSedesKey, sedes },
        { kRoleKey, roleKey(entry.role) } };
}

std::optional<QString> CredentialStore::writeEntry(const QString &path, const QString &user,
    const QString &hash, std::optional<UserRole> role,
    const std::optional<QList<InventorySede>> &sedes)
{
    const QString shown = shownPath(path);
    if (!isValidUserName(user))
        return QStringLiteral("el nombre de usuario %1 no es válido (vacío o con espacios al "
                              "inicio o al final)")
            .arg(quoted(user));
    if (path.isEmpty())
        return QStringLiteral("la ruta del archivo está vacía");

    const QString folder = QFileInfo(path).absolutePath();
    if (!makeFolder(folder))
        return QStringLiteral("no se puede crear la carpeta %1").arg(shownPath(folder));
    const auto folderOwner = ownerOf(folder);
    if (!folderOwner)
        return QStringLiteral("no se puede leer la carpeta %1").arg(shownPath(folder));

    // Everything from reading the table to putting the new one in place happens under the lock.
    const std::optional<Owner> existingOwner = ownerOf(path);
    UniqueFd lock;
    if (!lockFile(path + QStringLiteral(".lock"), existingOwner.value_or(*folderOwner), lock))
        return QStringLiteral("no se puede bloquear el archivo %1")
            .arg(shownPath(path + QStringLiteral(".lock")));

    const QFileInfo info(path);
    const bool existed = info.exists() || info.isSymLink();
    struct stat before {};
    QJsonObject root;
    if (existed) {
        QString why;
        const auto content = readBounded(path, &why);
        if (!content)
            return QStringLiteral("%1 (no se modifica)").arg(why);
        if (::stat(QFile::encodeName(path).constData(), &before) != 0)
            return QStringLiteral("no se puede leer el archivo %1").arg(shown);
        const auto refuse = [&](const QString &reason) {
            return QStringLiteral("el archivo %1 no es un archivo de credenciales válido: %2 (no "
                                  "se modifica)")
                .arg(shown, reason);
        };
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(*content, &error);
        if (error.error != QJsonParseError::NoError)
            return refuse(QStringLiteral("no es JSON"));
        if (!document.isObject())
            return refuse(QStringLiteral("no es un objeto JSON"));
        if (const auto repeated = repeatedKey(*content))
            return refuse(*repeated);
        root = document.object();
        if (const auto foreign = foreignTopKey(root))
            return refuse(*foreign);
        const QJsonValue users = root.value(kUsersKey);
        if (!users.isUndefined() && !users.isObject())
            return refuse(QStringLiteral("«users» no es un objeto"));
        const QJsonObject table = users.toObject();
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (const auto problem = entryShapeProblem(it.key(), it.value()))
                return refuse(*problem);
        }
    }

    QJsonObject users = root.value(kUsersKey).toObject();
    QJsonObject entry = users.value(user).toObject();
    entry[kHashKey] = hash;
    if (role)
        entry[kRoleKey] = roleKey(*role);
    else if (!entry.contains(kRoleKey))
        entry[kRoleKey] = roleKey(UserRole::user);
    if (sedes || !entry.contains(kSedesKey)) {
        Credential forSedes;
        forSedes.sedes = sedes ? *sedes : QList<InventorySede>(kAllSedes.begin(), kAllSedes.end());
        entry[kSedesKey] = entryToJson(forSedes).value(kSedesKey);
    }
    users[user] = entry;
    root[kUsersKey] = users;

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("no se puede escribir el archivo %1").arg(shown);
    // A replaced table keeps its owner, group and mode; a new one is its folder owner's (when
    // root writes it) and readable by that owner only.
    const Owner owner = existed ? Owner { before.st_uid, before.st_gid } : *folderOwner;
    const mode_t mode = existed ? (before.st_mode & 07777) : 0600;
    struct stat written {};
    if (::fstat(out.handle(), &written) != 0)
        return QStringLiteral("no se puede escribir el archivo %1").arg(shown);
    const bool ownerDiffers = written.st_uid != owner.uid || written.st_gid != owner.gid;
    if ((existed || runAsRoot()) && ownerDiffers
        && ::fchown(out.handle(), owner.uid, owner.gid) != 0) {
        out.cancelWriting();
        return QStringLiteral("no se puede conservar el dueño y el grupo del archivo %1 (no se "
                              "modifica)")
            .arg(shown);
    }
    if (::fchmod(out.handle(), mode) != 0)
        return QStringLiteral("no se pueden fijar los permisos del archivo %1").arg(shown);
    out.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!out.commit())
        return QStringLiteral("no se puede escribir el archivo %1").arg(shown);
    return std::nullopt;
}
