#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

// What updating a file in place on someone's behalf needs: who owns a file, folders made for
// their owner, and an exclusive advisory lock that concurrent updaters wait for.
struct FileOwner {
    uid_t uid = 0;
    gid_t gid = 0;
};

// The owner and group of the file at path (links followed); absent when it cannot be read.
[[nodiscard]] std::optional<FileOwner> ownerOf(const QString &path);
// True when this process has root's powers over ownership.
[[nodiscard]] bool runsAsRoot();
// Creates the folder and its missing parents. When root creates them inside another user's
// tree, each new folder is given the owner and group of the nearest folder that was already
// there, so that user keeps full use of what was made for them. True when the folder is there.
[[nodiscard]] bool makeFolder(const QString &folder);

// An exclusive advisory lock (flock) on the lock file at path, held for the object's life.
// The file is created when missing (by root: for `owner`); links are not followed, so the lock
// file cannot be used to reach another file. Construction waits for the lock.
class FileLock {
public:
    FileLock(const QString &path, const FileOwner &owner);
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    ~FileLock();

    // False when the lock file could not be opened or locked.
    [[nodiscard]] bool isHeld() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};
