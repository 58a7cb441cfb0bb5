#pragma once

#include "credentials/argon2id_hash.h"
#include "credentials/credential.h"
#include "credentials/credential_json.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLatin1Char>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>

// Small pieces the credential suites share: printable optionals, hash strings with one field
// changed, entries as JSON text, files in a test folder, and the credential files' fixture.
namespace FogarelTest {

inline const QString kAbsentText = QStringLiteral("<ausente>");

// An optional text in a form that a comparison shows on both sides.
inline QString text(const std::optional<QString> &value)
{
    return value.value_or(kAbsentText);
}

// The branches as the table's keys.
inline QStringList keys(const QList<InventorySede> &sedes)
{
    QStringList list;
    for (const InventorySede sede : sedes)
        list.append(CredentialJson::sedeKey(sede));
    return list;
}

// The hash string with one of its '$'-separated fields replaced.
inline QString withField(const QString &hash, int field, const QString &value)
{
    QStringList parts = hash.split(QLatin1Char('$'));
    parts[field] = value;
    return parts.join(QLatin1Char('$'));
}

// The hash string with its cost field ("m=…,t=…,p=…") replaced.
inline QString withCosts(const QString &hash, const QString &costs)
{
    return withField(hash, 3, costs);
}

// A user's entry with the given hash, branch Quintalva and role user, and `extra` fields.
inline QByteArray entryJson(const QString &hash, const QByteArray &extra = {})
{
    return R"({"hash": ")" + hash.toLatin1() + R"(", "sedes": ["quintalva"], "role": "user")"
        + extra + "}";
}

// Runs `work` on another thread, so that a call that blocks fails the test instead of hanging
// it; a reader stuck on the FIFO at `fifo` is released by opening the FIFO's other end.
inline bool runsWithoutBlocking(const std::function<void()> &work, const QString &fifo = {})
{
    const std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    if (thread->wait(QDeadlineTimer(20000)))
        return true;
    if (!fifo.isEmpty()) {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    thread->wait();
    return false;
}

// The type and permission bits of the path itself (a link is not followed); 0 when missing.
inline mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the file `name` in `folder` and returns its path; empty when it cannot be written.
inline QString writeFile(const QDir &folder, const QString &name, const QByteArray &content)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(content);
    return path;
}

// What the credential file suites start from, inherited by their test classes: a temporary
// folder for their files and one cheap hash of kPassword for their entries, made once.
class CredentialFileFixture {
protected:
    static inline const QString kPassword = QStringLiteral("ana-clave 9");

    // From initTestCase(): false when the folder or the hash could not be made.
    [[nodiscard]] bool setUpSuite()
    {
        if (!m_dir.isValid())
            return false;
        const auto hash = Argon2id::hashPassword(kPassword, 1, 8 * 1024);
        if (!hash)
            return false;
        m_hash = *hash;
        return true;
    }

    QTemporaryDir m_dir;
    QString m_hash; // a cheap hash of kPassword, made once
};

} // namespace FogarelTest
