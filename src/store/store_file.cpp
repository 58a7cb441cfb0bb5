#include "store/store_file.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<StoreFile> StoreFile::hold(const QString &path, StoreError *problem)
{
    const auto refuse = [problem](StoreError why) {
        *problem = std::move(why);
        return nullptr;
    };
    const QByteArray native = QFile::encodeName(path);
    const StoreError notRegular{StoreError::Kind::notARegularFile, path, {}};

    // The file's kind is looked at before anything opens it: a pipe would block, a folder is
    // nothing to open.
    struct stat info
    {
    };
    bool made = false;
    int fd = -1;
    if (::stat(native.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return refuse(notRegular);
        fd = ::open(native.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0 && (errno == EACCES || errno == EROFS))
            fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } else if (errno == ENOENT) {
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
        made = fd >= 0;
    } else {
        return refuse(StoreError::fromErrno(errno));
    }
    if (fd < 0)
        return refuse(StoreError::fromErrno(errno));
    // Replaced between the look and the open: the descriptor tells what was opened.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse(notRegular);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK)
            return refuse({StoreError::Kind::heldByAnother, path, {}});
        return refuse(StoreError::fromErrno(why));
    }
    return std::unique_ptr<StoreFile>(new StoreFile(path, fd, made));
}

StoreFile::StoreFile(QString path, int fd, bool made)
    : m_path(std::move(path))
    , m_fd(fd)
    , m_made(made)
{
    struct stat info
    {
    };
    if (::fstat(m_fd, &info) == 0) {
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
}

StoreFile::~StoreFile()
{
    ::close(m_fd);
    if (m_made)
        ::unlink(QFile::encodeName(m_path).constData());
}

std::optional<StoreError> StoreFile::checkStillThere() const
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(m_path).constData(), &info) != 0 || info.st_dev != m_device
        || info.st_ino != m_inode)
        return StoreError{StoreError::Kind::fileGone, m_path, {}};
    return std::nullopt;
}
