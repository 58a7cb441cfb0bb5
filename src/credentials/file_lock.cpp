/*
 * Supplies the ownership lookups, folder creation and waiting lock that a read-modify-write of a
 * file relies on. Ownership is changed only when the process is root and the wanted owner or group
 * differs from its own. A lock that could not be taken raises no error, so isHeld() must be tested
 * after construction.
 */
#include "credentials/file_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<FileOwner> ownerOf(const QString &path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileOwner { info.st_uid, info.st_gid };
}

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

bool makeFolder(const QString &folder)
{
    QString existing = QDir::cleanPath(folder);
    QStringList created;
    // Walks up to the nearest existing path: for /a/b/c with only /a there, created holds /a/b and
    // /a/b/c, and existing ends as /a. The root is its own parent, which ends the loop.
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
    if (runsAsRoot() && owner && (owner->uid != ::geteuid() || owner->gid != ::getegid())) {
        for (const QString &path : created) {
            // lchown: a folder swapped for a link meanwhile is not followed.
            if (::lchown(QFile::encodeName(path).constData(), owner->uid, owner->gid) != 0)
                return false;
        }
    }
    return true;
}

FileLock::FileLock(const QString &path, const FileOwner &owner)
{
    const QByteArray name = QFile::encodeName(path);
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // O_EXCL tells a file made here from one already there, so only a new one is handed to owner.
    // O_NONBLOCK keeps the open from hanging on a FIFO, which the S_ISREG test then turns away.
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0600);
    if (m_fd >= 0) {
        if (runsAsRoot() && (owner.uid != ::geteuid() || owner.gid != ::getegid())
            && ::fchown(m_fd, owner.uid, owner.gid) != 0)
            return;
    } else if (errno == EEXIST) {
        m_fd = ::open(name.constData(), O_RDONLY | kFlags);
    }
    struct stat info { };
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))
        return;
    int result = 0;
    do {
        result = ::flock(m_fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    m_held = result == 0;
}

FileLock::~FileLock()
{
    // Closing the descriptor releases the lock. The file itself stays, so later writers meet on
    // the same inode.
    if (m_fd >= 0)
        ::close(m_fd);
}
