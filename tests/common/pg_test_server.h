#pragma once

#include <QString>
#include <QTemporaryDir>

// A throw-away PostgreSQL server for the tests: its own cluster in a temporary folder, reached
// only through a socket in that folder, with trust for local connections. As root (as CI runs)
// the server runs as the system's `postgres` user. The program connects as `fogarel`, a role
// with no rights beyond owning its bases, as a terminal would.
class PgTestServer
{
public:
    // `durable`: every commit waits for the disk, as a real server does (the benchmarks); the
    // tests' server does not.
    explicit PgTestServer(bool durable = false);
    ~PgTestServer();
    PgTestServer(const PgTestServer &) = delete;
    PgTestServer &operator=(const PgTestServer &) = delete;

    // Empty when the server runs; otherwise why it does not.
    [[nodiscard]] const QString &problem() const { return m_problem; }

    // A new empty base owned by `fogarel`; its URI, or empty on failure.
    [[nodiscard]] QString newBase(const QString &name);
    // A new empty base named `{prefix}_{n}`, n counting from 1 the bases asked for this way (one
    // for each test of a suite); its URI, or empty on failure.
    [[nodiscard]] QString newNumberedBase(const QString &prefix);
    // The name of the base newNumberedBase() was last asked for, for admin().
    [[nodiscard]] const QString &lastNumberedBase() const { return m_lastNumbered; }
    // Runs one statement as the server's administrator on `base`.
    bool admin(const QString &base, const QString &statement);

    // Stops the server at once (clients are cut off) and starts it again.
    bool stop();
    bool start();
    // Stops every process of the server where it is (SIGSTOP), as a hung server or a network
    // that drops packets without a reset would look: connections stay open, nothing answers.
    // resume() lets them go on (SIGCONT).
    bool pause();
    bool resume();

private:
    // The server's processes: the postmaster and its children.
    [[nodiscard]] QList<qint64> processes() const;
    bool signalAll(int signal);
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr);

    QTemporaryDir m_dir;
    QString m_bin;
    QString m_problem;
    bool m_asPostgres = false;
    bool m_running = false;
    bool m_durable = false;
    int m_numbered = 0;
    QString m_lastNumbered;
};
