#include "store/store_file.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <cstdint>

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
        // A store is never empty once made: a file of 0 bytes is a copy cut short or someone
        // else's, not a new store to fill.
        if (info.st_size == 0)
            return refuse({StoreError::Kind::emptyFile, path, {}});
        fd = ::open(native.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0 && (errno == EACCES || errno == EROFS))
            fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } else if (errno == ELOOP) {
        return refuse({StoreError::Kind::linkLoop, path, {}});
    } else if (errno == ENOENT && ::lstat(native.constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
        // A link to a disk not mounted: nothing is made in its place.
        return refuse({StoreError::Kind::brokenLink, path, {}});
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
    if (!made && info.st_size == 0) {
        ::close(fd);
        return refuse({StoreError::Kind::emptyFile, path, {}});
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

std::unique_ptr<StoreFile> StoreFile::look(const QString &path, StoreError *problem)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        *problem = errno == ELOOP ? StoreError{StoreError::Kind::linkLoop, path, {}} : StoreError::fromErrno(errno);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        *problem = {StoreError::Kind::notARegularFile, path, {}};
        return nullptr;
    }
    std::unique_ptr<StoreFile> seen(new StoreFile(path, -1, false));
    seen->m_device = info.st_dev;
    seen->m_inode = info.st_ino;
    return seen;
}

StoreFile::StoreFile(QString path, int fd, bool made)
    : m_path(std::move(path))
    , m_fd(fd)
    , m_made(made)
{
    struct stat info
    {
    };
    if (m_fd >= 0 && ::fstat(m_fd, &info) == 0) {
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
}

StoreFile::~StoreFile()
{
    if (m_fd >= 0)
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

std::optional<StoreError> StoreFile::checkWritable() const
{
    // SQLite writes the log's index through a shared mapping of the -shm: a write to the
    // mapping of a file made immutable (or append-only) is answered with SIGBUS, not an error.
    // Such a file is refused before anything is written. The attributes are read by name
    // (statx), never through a descriptor of this process's own: closing one would drop the
    // locks SQLite holds on the file.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        struct statx info
        {
        };
        if (::statx(AT_FDCWD, QFile::encodeName(m_path + suffix).constData(), 0, STATX_BASIC_STATS, &info) != 0)
            continue;
        const auto frozen = std::uint64_t(STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND);
        if ((info.stx_attributes_mask & info.stx_attributes & frozen) != 0)
            return StoreError{StoreError::Kind::readOnlyFile, m_path + suffix, {}};
    }
    return std::nullopt;
}

namespace {

std::uint32_t wordAt(const QByteArray &bytes, qsizetype at, bool bigEndian)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
    return bigEndian ? (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3]
                     : (std::uint32_t(b[3]) << 24) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[1]) << 8) | b[0];
}

// The log's running checksum carried over `length` bytes (a multiple of 8) from `at`.
void addChecksum(const QByteArray &bytes, qsizetype at, qsizetype length, bool bigEndian,
                 std::array<std::uint32_t, 2> *sum)
{
    for (qsizetype i = at; i < at + length; i += 8) {
        (*sum)[0] += wordAt(bytes, i, bigEndian) + (*sum)[1];
        (*sum)[1] += wordAt(bytes, i + 4, bigEndian) + (*sum)[0];
    }
}

} // namespace

bool StoreFile::logIsWhole(const QString &logPath)
{
    // SQLite's write-ahead log: a 32-byte header (magic, version, page size, checkpoint,
    // two salts, a checksum), then frames of a 24-byte header (page, size after a commit, the
    // salts, a checksum carried on from the one before) and a page. SQLite reads the frames up
    // to the first whose salts or checksum do not match, and drops the rest; frames of an
    // earlier round of the log (other salts) are expected and are not a loss.
    QFile file(logPath);
    if (!file.exists() || file.size() == 0)
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return true; // SQLite will say why it cannot read it
    const QByteArray bytes = file.readAll();
    constexpr qsizetype kHeader = 32;
    constexpr qsizetype kFrameHeader = 24;
    if (bytes.size() < kHeader)
        return false;
    const std::uint32_t magic = wordAt(bytes, 0, true);
    if (magic != 0x377f0682 && magic != 0x377f0683)
        return false;
    const bool bigEndian = (magic & 1) != 0;
    const qsizetype pageSize = qsizetype(wordAt(bytes, 8, true));
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return false;
    std::array<std::uint32_t, 2> sum{0, 0};
    addChecksum(bytes, 0, 24, bigEndian, &sum);
    if (sum[0] != wordAt(bytes, 24, true) || sum[1] != wordAt(bytes, 28, true))
        return false;
    const qsizetype frame = kFrameHeader + pageSize;
    if ((bytes.size() - kHeader) % frame != 0)
        return false; // a frame cut short: a copy or a disk that stopped midway
    const std::uint32_t salt1 = wordAt(bytes, 16, true);
    const std::uint32_t salt2 = wordAt(bytes, 20, true);
    for (qsizetype at = kHeader; at < bytes.size(); at += frame) {
        if (wordAt(bytes, at + 8, true) != salt1 || wordAt(bytes, at + 12, true) != salt2)
            return true; // an earlier round of the log
        addChecksum(bytes, at, 8, bigEndian, &sum);
        addChecksum(bytes, at + kFrameHeader, pageSize, bigEndian, &sum);
        if (sum[0] != wordAt(bytes, at + 16, true) || sum[1] != wordAt(bytes, at + 20, true))
            return false;
    }
    return true;
}
