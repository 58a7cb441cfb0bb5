#include "store/server_address.h"

#include "store/store_error.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

// The libpq settings an address may carry. The password is not among them, and neither is
// anything that would run a program or read a file other than the TLS material.
const QSet<QString> &allowedSettings()
{
    static const QSet<QString> settings{
        QStringLiteral("host"),          QStringLiteral("port"),
        QStringLiteral("user"),          QStringLiteral("dbname"),
        QStringLiteral("sslmode"),       QStringLiteral("sslrootcert"),
        QStringLiteral("sslcert"),       QStringLiteral("sslkey"),
        QStringLiteral("sslcrl"),        QStringLiteral("service"),
        QStringLiteral("passfile"),      QStringLiteral("connect_timeout"),
        QStringLiteral("application_name"), QStringLiteral("channel_binding"),
        QStringLiteral("gssencmode"),    QStringLiteral("target_session_attrs"),
        QStringLiteral("keepalives"),    QStringLiteral("keepalives_idle"),
    };
    return settings;
}

// Qt's driver joins the settings into one libpq string separated by spaces: a value with a
// space, a quote, a backslash or a semicolon could add settings of its own.
bool safeValue(const QString &value)
{
    if (value.isEmpty())
        return false;
    for (const QChar c : value) {
        if (c.isSpace() || c == u'\'' || c == u'"' || c == u'\\' || c == u';' || c == u'='
            || c.unicode() < 0x20)
            return false;
    }
    return true;
}

} // namespace

bool ServerAddress::isServerAddress(const QString &location)
{
    return location.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive)
           || location.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive);
}

namespace {

// The text with its %XX codes decoded as UTF-8 (libpq's reading), or nullopt with the reason
// when a "%" starts no code.
std::optional<QString> percentDecoded(QStringView text, QString *problem)
{
    QByteArray bytes;
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c != '%') {
            bytes.append(c);
            continue;
        }
        bool ok = false;
        const int code = i + 2 < utf8.size() ? utf8.mid(i + 1, 2).toInt(&ok, 16) : -1;
        if (!ok || code < 0) {
            *problem = QStringLiteral("la dirección tiene un «%» que no es un código válido (se "
                                      "escribe, por ejemplo, %2F para «/»): %1")
                           .arg(text.toString());
            return std::nullopt;
        }
        if (code == 0) {
            *problem = QStringLiteral("la dirección lleva un carácter nulo (%00)");
            return std::nullopt;
        }
        bytes.append(char(code));
        i += 2;
    }
    return QString::fromUtf8(bytes);
}

// One "host[:port]" of the address's host list: the host (an IPv6 address without its
// brackets) and the port text as written (empty when none).
bool splitHost(QStringView hostAndPort, QString *host, QString *port, QString *problem)
{
    QStringView rest = hostAndPort;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0) {
            *problem = QStringLiteral("falta el «]» que cierra la dirección IPv6 «%1»").arg(hostAndPort.toString());
            return false;
        }
        *host = rest.mid(1, close - 1).toString();
        rest = rest.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':')) {
            *problem = QStringLiteral("después de «]» va «:» y el puerto: «%1»").arg(hostAndPort.toString());
            return false;
        }
        *port = rest.mid(1).toString();
        return true;
    }
    const qsizetype colon = rest.lastIndexOf(u':');
    const std::optional<QString> decoded
        = percentDecoded(colon < 0 ? rest : rest.left(colon), problem);
    if (!decoded)
        return false;
    *host = *decoded;
    *port = colon < 0 ? QString() : rest.mid(colon + 1).toString();
    return true;
}

// Whether `text` is a port: 1 to 65535.
bool validPort(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok && port > 0 && port <= 65535 && !text.startsWith(u'+') && !text.startsWith(u'-');
}

} // namespace

std::optional<ServerAddress> ServerAddress::parse(const QString &uri, QString *problem)
{
    StoreError failure;
    return parse(uri, problem, &failure);
}

std::optional<ServerAddress> ServerAddress::parse(const QString &uri, StoreError *problem)
{
    QString why;
    return parse(uri, &why, problem);
}

std::optional<ServerAddress> ServerAddress::parse(const QString &uri, QString *problem,
                                                  StoreError *failure)
{
    // The words say exactly what is wrong; the failure's kind is what the store's callers act
    // on (with the setting a kind names as its detail, and the words of a bad address).
    const auto refuse = [problem, failure](const QString &why,
                                           StoreError::Kind kind = StoreError::Kind::badAddress,
                                           const QString &setting = {}) {
        *problem = why;
        *failure = StoreError{kind, {}, setting.isEmpty() ? why : setting};
        return std::nullopt;
    };
    if (!isServerAddress(uri))
        return refuse(QStringLiteral("la dirección del servidor no es válida: empieza con postgresql://"));
    // postgresql://[usuario@][servidor[:puerto][,…]][/base][?ajuste=valor&…], as libpq reads it.
    QStringView rest = QStringView(uri).mid(uri.indexOf(u"://") + 3);
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0)
        rest = rest.left(hash);
    QStringView query;
    if (const qsizetype mark = rest.indexOf(u'?'); mark >= 0) {
        query = rest.mid(mark + 1);
        rest = rest.left(mark);
    }
    QStringView path;
    bool hasPath = false;
    if (const qsizetype slash = rest.indexOf(u'/'); slash >= 0) {
        path = rest.mid(slash + 1);
        hasPath = true;
        rest = rest.left(slash);
    }
    ServerAddress address;
    // The user comes before the last "@" of the authority (an "@" of a host is written %40).
    if (const qsizetype at = rest.lastIndexOf(u'@'); at >= 0) {
        const QStringView userInfo = rest.left(at);
        rest = rest.mid(at + 1);
        if (userInfo.contains(u':'))
            return refuse(QStringLiteral("la contraseña no va en la dirección: guárdala en ~/.pgpass"),
                              StoreError::Kind::passwordInAddress);
        const std::optional<QString> user = percentDecoded(userInfo, problem);
        if (!user)
            return std::nullopt;
        address.user = *user;
    }

    // The hosts, each with its port; several are tried in turn.
    QStringList hosts;
    QStringList ports;
    if (!rest.isEmpty()) {
        for (const QStringView hostAndPort : rest.split(u',')) {
            QString host;
            QString port;
            if (!splitHost(hostAndPort, &host, &port, problem))
                return std::nullopt;
            if (!port.isEmpty() && !validPort(port))
                return refuse(QStringLiteral("el puerto «%1» de la dirección no es un número de 1 a 65535").arg(port),
                              StoreError::Kind::badAddressPort);
            hosts.append(host);
            ports.append(port);
        }
    }

    if (hasPath) {
        const std::optional<QString> database = percentDecoded(path, problem);
        if (!database)
            return std::nullopt;
        if (database->contains(u'/'))
            return refuse(QStringLiteral("el nombre de la base no lleva «/» (una carpeta de sockets "
                                         "va como ?host=/carpeta o %2F): «%1»").arg(*database));
        address.database = *database;
    }

    QStringList options;
    if (!query.isEmpty()) {
        for (const QStringView pair : query.split(u'&')) {
            if (pair.isEmpty())
                continue;
            const qsizetype equals = pair.indexOf(u'=');
            if (equals < 0)
                return refuse(QStringLiteral("el ajuste «%1» de la dirección no tiene valor (se escribe "
                                             "%1=valor)").arg(pair.toString()));
            const std::optional<QString> key = percentDecoded(pair.left(equals), problem);
            if (!key)
                return std::nullopt;
            const std::optional<QString> value = percentDecoded(pair.mid(equals + 1), problem);
            if (!value)
                return std::nullopt;
            if (*key == QLatin1String("password"))
                return refuse(QStringLiteral("la contraseña no va en la dirección: guárdala en ~/.pgpass"),
                              StoreError::Kind::passwordInAddress);
            if (!allowedSettings().contains(*key))
                return refuse(QStringLiteral("la dirección lleva un ajuste desconocido: %1").arg(*key),
                              StoreError::Kind::unknownAddressSetting, *key);
            // As in libpq, a setting of the query takes the place of the same part of the address.
            if (*key == QLatin1String("host")) {
                hosts = value->split(u',');
            } else if (*key == QLatin1String("port")) {
                ports = value->split(u',');
                for (const QString &port : std::as_const(ports)) {
                    if (!port.isEmpty() && !validPort(port))
                        return refuse(QStringLiteral("el puerto «%1» de la dirección no es un número de 1 a 65535").arg(port),
                              StoreError::Kind::badAddressPort);
                }
            } else if (*key == QLatin1String("user")) {
                address.user = *value;
            } else if (*key == QLatin1String("dbname")) {
                address.database = *value;
            } else {
                if (!safeValue(*value))
                    return refuse(QStringLiteral("el ajuste %1 de la dirección no es válido").arg(*key),
                              StoreError::Kind::badAddressSetting, *key);
                options.append(*key + u'=' + *value);
            }
        }
    }
    if (address.database.isEmpty())
        return refuse(QStringLiteral("la dirección no indica la base de datos (va después de la "
                                     "barra: postgresql://servidor/base)"),
                      StoreError::Kind::addressWithoutBase);
    if (ports.size() > 1 && ports.size() != std::max<qsizetype>(1, hosts.size()))
        return refuse(QStringLiteral("la dirección da %1 servidores y %2 puertos: va un puerto para "
                                     "todos o uno por servidor").arg(hosts.size()).arg(ports.size()));

    // libpq takes a list of hosts (and of ports) separated by commas.
    address.host = hosts.join(u',');
    for (const QString &host : std::as_const(hosts)) {
        if (host.contains(u'\'') || host.contains(u'\\') || host.contains(QChar(0)))
            return refuse(QStringLiteral("el servidor «%1» de la dirección no es válido").arg(host));
    }
    const bool onePort = ports.size() == 1 || std::all_of(ports.cbegin(), ports.cend(), [&](const QString &p) {
        return p == ports.first();
    });
    if (!ports.isEmpty() && onePort && !ports.first().isEmpty()) {
        address.port = ports.first().toInt();
    } else if (!onePort) {
        // One port per host: the list goes to libpq as it is.
        options.append(QStringLiteral("port=") + ports.join(u','));
    }
    address.options = options.join(u';');
    return address;
}

QString ServerAddress::displayName() const
{
    return QStringLiteral("%1 en %2").arg(database, host.isEmpty() ? QStringLiteral("localhost") : host);
}

