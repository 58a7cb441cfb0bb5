#include "pg_test_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>

#include <pwd.h>
#include <unistd.h>

namespace {

const QString kAdmin = QStringLiteral("fogarel_admin");

} // namespace

PgTestServer::PgTestServer(bool durable)
    : m_dir(QDir::tempPath() + QStringLiteral("/fogarel-pg-XXXXXX"))
    , m_durable(durable)
{
    const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &version : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable())
            m_bin = bin;
    }
    if (m_bin.isEmpty()) {
        m_problem = QStringLiteral("PostgreSQL's server is not installed (scripts/setup installs it)");
        return;
    }
    if (!m_dir.isValid()) {
        m_problem = QStringLiteral("no temporary folder");
        return;
    }
    // The server refuses to run as root.
    if (::geteuid() == 0) {
        const passwd *postgres = ::getpwnam("postgres");
        if (!postgres || ::chown(QFile::encodeName(m_dir.path()).constData(), postgres->pw_uid,
                                 postgres->pw_gid) != 0) {
            m_problem = QStringLiteral("no postgres user to run the server as");
            return;
        }
        m_asPostgres = true;
    }
    QString output;
    if (!run(m_bin + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-U"), kAdmin,
              QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
             &output)) {
        m_problem = QStringLiteral("initdb failed: ") + output;
        return;
    }
    if (!start())
        return;
    if (!admin(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE fogarel LOGIN")))
        m_problem = QStringLiteral("could not create the role");
}

PgTestServer::~PgTestServer()
{
    if (m_running)
        run(m_bin + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
}

bool PgTestServer::run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (m_asPostgres)
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program}
                          + arguments);
    else
        process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PgTestServer::start()
{
    QString output;
    m_running = run(m_bin + QStringLiteral("/pg_ctl"),
                    {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-l"),
                     m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("-o"),
                     QStringLiteral("-k %1 -c listen_addresses='' -p 5432%2")
                         .arg(m_dir.path(), m_durable ? QString() : QStringLiteral(" -c fsync=off")),
                     QStringLiteral("start")},
                    &output);
    if (!m_running)
        m_problem = QStringLiteral("pg_ctl start failed: ") + output;
    return m_running;
}

bool PgTestServer::stop()
{
    const bool stopped = run(m_bin + QStringLiteral("/pg_ctl"),
                             {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")),
                              QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                              QStringLiteral("stop")});
    if (stopped)
        m_running = false;
    return stopped;
}

bool PgTestServer::admin(const QString &base, const QString &statement)
{
    QString output;
    const bool ok = run(m_bin + QStringLiteral("/psql"),
                        {QStringLiteral("-h"), m_dir.path(), QStringLiteral("-p"), QStringLiteral("5432"),
                         QStringLiteral("-U"), kAdmin, QStringLiteral("-d"), base, QStringLiteral("-v"),
                         QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-q"), QStringLiteral("-c"), statement},
                        &output);
    if (!ok)
        qWarning("psql: %s", qPrintable(output));
    return ok;
}

QString PgTestServer::newBase(const QString &name)
{
    // The name goes into the statement as an identifier: only lower-case letters, digits and _.
    static const QRegularExpression identifier(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!m_problem.isEmpty() || !identifier.match(name).hasMatch()
        || !admin(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1 OWNER fogarel").arg(name)))
        return {};
    return QStringLiteral("postgresql:///%1?host=%2&port=5432&user=fogarel").arg(name, m_dir.path());
}

QString PgTestServer::newNumberedBase(const QString &prefix)
{
    m_lastNumbered = QStringLiteral("%1_%2").arg(prefix).arg(++m_numbered);
    return newBase(m_lastNumbered);
}

QList<qint64> PgTestServer::processes() const
{
    QFile pidFile(m_dir.filePath(QStringLiteral("data/postmaster.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return {};
    bool ok = false;
    const qint64 postmaster = QString::fromLatin1(pidFile.readLine()).trimmed().toLongLong(&ok);
    if (!ok || postmaster <= 0)
        return {};
    QList<qint64> found{postmaster};
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid …": the name may hold spaces, the fields after it do not.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == postmaster)
            found.append(entry.toLongLong());
    }
    return found;
}

bool PgTestServer::signalAll(int signal)
{
    const QList<qint64> pids = processes();
    bool ok = !pids.isEmpty();
    // A backend may end between the listing and its signal (a connection closed meanwhile):
    // gone, it needs none. The server's own process must take it.
    for (const qint64 pid : pids)
        ok = (::kill(pid_t(pid), signal) == 0 || (errno == ESRCH && pid != pids.first())) && ok;
    return ok;
}

bool PgTestServer::pause()
{
    return signalAll(SIGSTOP);
}

bool PgTestServer::resume()
{
    return signalAll(SIGCONT);
}
