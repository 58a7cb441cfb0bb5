#include "screens/store_problem_text.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace {

// What the repository and the store put before the reason.
const QString kOpenPrefix = QStringLiteral("No se pudo abrir los datos: ");
const QString kConnectPrefix = QStringLiteral("no se pudo conectar con el servidor de datos: ");

// libpq's words (a pattern, without case) and what they mean, tried in order: the first that
// the message holds says it.
const std::array<std::pair<const char *, const char *>, 15> kMeanings { {
    { "no password supplied",
        "el servidor pide una contraseña y no hay ninguna guardada para esta dirección en "
        "~/.pgpass" },
    { "password authentication failed",
        "el servidor no aceptó la contraseña guardada en ~/.pgpass para ese usuario" },
    { "peer authentication failed",
        "el servidor no acepta a este usuario del sistema como ese usuario de la base "
        "(autenticación peer)" },
    { "no pg_hba\\.conf entry",
        "el servidor no admite conexiones de este equipo o de este usuario (pg_hba.conf)" },
    { "role \".*\" does not exist", "el usuario de la dirección no existe en el servidor" },
    { "database \".*\" does not exist",
        "la base de datos de la dirección no existe en el servidor" },
    { "permission denied",
        "no hay permiso para conectarse: al socket, o a esa base con ese usuario" },
    { "connection refused",
        "el servidor de datos no acepta conexiones: ¿está encendido y escucha en esa dirección y "
        "puerto?" },
    { "no such file or directory",
        "no hay ningún servidor de datos en esa carpeta de sockets: ¿está encendido?" },
    { "could not translate host name",
        "no se encuentra el servidor con ese nombre: revisa la dirección y la red" },
    { "timeout expired",
        "el servidor de datos no contestó a tiempo: revisa la red y la dirección" },
    { "server does not support ssl",
        "el servidor no acepta conexiones cifradas y la dirección las pide (sslmode)" },
    { "the database system is (starting up|shutting down|in recovery)",
        "el servidor de datos está arrancando o apagándose: prueba en un momento" },
    { "too many clients", "el servidor de datos tiene demasiadas conexiones abiertas" },
    { "network is unreachable", "no hay red hasta el servidor de datos" },
} };

} // namespace

StoreProblemText::Text StoreProblemText::describe(const QString &openProblem, bool onServer)
{
    const QString problem = openProblem.trimmed();
    if (!onServer)
        return { problem, QString() };
    QString reason = problem;
    if (reason.startsWith(kOpenPrefix))
        reason = reason.mid(kOpenPrefix.size());
    const bool connecting = reason.startsWith(kConnectPrefix);
    if (connecting)
        reason = reason.mid(kConnectPrefix.size());
    // libpq writes its hint on a line of its own, after a tab: one line here.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QString words = reason.replace(spaces, QStringLiteral(" ")).trimmed();
    for (const auto &[english, spanish] : kMeanings) {
        const QRegularExpression pattern(
            QString::fromUtf8(english), QRegularExpression::CaseInsensitiveOption);
        if (pattern.match(words).hasMatch())
            return { kOpenPrefix + QString::fromUtf8(spanish), words };
    }
    if (connecting)
        return { kOpenPrefix + QStringLiteral("no se pudo conectar con el servidor de datos"),
            words };
    // The program's own reasons (an address it refuses, a base of other data) are Spanish.
    return { problem, QString() };
}
