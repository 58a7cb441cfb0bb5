#include "credentials/bounded_file.h"

#include "credentials/credential.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a POSIX file descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    [[nodiscard]] int get() const { return m_fd; }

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

QString tooLarge(const QString &path, qint64 maxBytes)
{
    return QStringLiteral("el archivo %1 es demasiado grande (más de %2 MiB)")
        .arg(BoundedFile::shown(path))
        .arg(maxBytes / (1024 * 1024));
}

} // namespace

namespace BoundedFile {

QString shown(const QString &path)
{
    return quoted(QDir::toNativeSeparators(path));
}

// The file is opened without blocking and refused by its type before any read; the read stops
// one byte past the limit whatever the file claims its size is.
std::optional<QByteArray> read(const QString &path, qint64 maxBytes, QString *why)
{
    const QString cannotOpen = QStringLiteral("no se puede abrir el archivo %1").arg(shown(path));
    const QString cannotRead = QStringLiteral("no se puede leer el archivo %1").arg(shown(path));

    if (path.startsWith(QLatin1Char(':'))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *why = cannotOpen;
            return std::nullopt;
        }
        QByteArray content = file.read(maxBytes + 1);
        if (content.size() > maxBytes) {
            *why = tooLarge(path, maxBytes);
            return std::nullopt;
        }
        return content;
    }

    const Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        *why = cannotOpen;
        return std::nullopt;
    }
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0) {
        *why = cannotRead;
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        *why = QStringLiteral("%1: %2, no un archivo común").arg(cannotOpen, kindOf(info.st_mode));
        return std::nullopt;
    }
    if (info.st_size > maxBytes) {
        *why = tooLarge(path, maxBytes);
        return std::nullopt;
    }

    QByteArray content;
    std::array<char, 64 * 1024> chunk {};
    while (content.size() <= maxBytes) {
        const auto wanted = std::min<qint64>(qint64(chunk.size()), maxBytes + 1 - content.size());
        const ssize_t got = ::read(fd.get(), chunk.data(), size_t(wanted));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *why = cannotRead;
            return std::nullopt;
        }
        if (got == 0)
            break;
        content.append(chunk.data(), qsizetype(got));
    }
    if (content.size() > maxBytes) {
        *why = tooLarge(path, maxBytes);
        return std::nullopt;
    }
    return content;
}

} // namespace BoundedFile
