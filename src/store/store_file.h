#pragma once

#include "store/store_error.h"

#include <QString>

#include <memory>
#include <optional>

#include <sys/types.h>

// The file of an SQLite store, held by this program from open to close: an exclusive lock on
// it refuses a second program (or window) on the same file instead of letting it write beside
// this one. A file made by the open and not kept is removed again when it is let go, so that a
// refused open leaves nothing behind.
class StoreFile
{
public:
    // Takes hold of the file at `path` (an absolute path), making it when it does not exist.
    // What is not a regular file, cannot be opened or is held by another is refused: nullptr,
    // with the reason in *problem, and the file is left as it was.
    [[nodiscard]] static std::unique_ptr<StoreFile> hold(const QString &path, StoreError *problem);
    // The file at `path` as it is now, for a connection beside the one that holds it: neither
    // opened nor locked here, only looked at, so that checkStillThere() and checkWritable()
    // answer for it. What is not an existing regular file is refused as hold() refuses it.
    [[nodiscard]] static std::unique_ptr<StoreFile> look(const QString &path, StoreError *problem);

    // Whether the write-ahead log at `logPath` (none, or empty, counts as whole) holds every
    // frame it was written with: false when it is cut short or a frame of its current round
    // fails its checksum, so that SQLite drops what follows.
    [[nodiscard]] static bool logIsWhole(const QString &logPath);

    // What opening found worth telling once (a log SQLite had to cut), if anything.
    [[nodiscard]] const std::optional<StoreError> &notice() const { return m_notice; }
    void setNotice(StoreError notice) { m_notice = std::move(notice); }

    ~StoreFile();
    StoreFile(const StoreFile &) = delete;
    StoreFile &operator=(const StoreFile &) = delete;

    [[nodiscard]] const QString &path() const { return m_path; }
    // The file stays when it is let go, also when this open made it.
    void keep() { m_made = false; }
    // Whether the path still names the file that was opened; fileGone when it was removed or
    // replaced meanwhile.
    [[nodiscard]] std::optional<StoreError> checkStillThere() const;
    // Whether the file and its journal can take a write: readOnlyFile when one of them is
    // immutable or append-only (written through a mapping, it would end the program).
    [[nodiscard]] std::optional<StoreError> checkWritable() const;

private:
    StoreFile(QString path, int fd, bool made);

    QString m_path;
    int m_fd = -1;
    bool m_made = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::optional<StoreError> m_notice;
};
