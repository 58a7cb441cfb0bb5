#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// A connection of the test's own to an SQLite file, beside the repository's: what another
// program on the same file would do (read it, lock it, change it under the store).
class RawConnection
{
public:
    explicit RawConnection(const QString &path)
        : m_name(QStringLiteral("raw-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
        m_ok = db.open();
    }
    ~RawConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    // The statement, with `bound` for its placeholders.
    bool exec(const QString &statement, const QVariantList &bound = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return m_ok && run(q, statement, bound);
    }
    // The first value of the statement's first row (invalid when there is none).
    QVariant value(const QString &statement, const QVariantList &bound = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return m_ok && run(q, statement, bound) && q.next() ? q.value(0) : QVariant();
    }

private:
    static bool run(QSqlQuery &q, const QString &statement, const QVariantList &bound)
    {
        if (bound.isEmpty())
            return q.exec(statement);
        if (!q.prepare(statement))
            return false;
        for (const QVariant &value : bound)
            q.addBindValue(value);
        return q.exec();
    }

    static inline int s_count = 0;
    QString m_name;
    bool m_ok = false;
};
