#pragma once

#include <chrono>
#include <functional>
#include <memory>

// Where the statements of a store's own connection run, and how long the caller waits for
// them: on the caller's thread for a file (its statements do not hang), or on a thread of the
// store's own for a server, where the caller (the window's thread) waits only a short while: a
// server that stops answering without closing the connection would otherwise hold the window
// for as long as it lasts. The dialect chooses one when the store is opened.
class StoreExecutor
{
public:
    enum class Wait {
        bounded, // at most the executor's bound
        whole    // until the task ends (opening, closing)
    };

    // Runs every task on the caller's thread.
    [[nodiscard]] static std::unique_ptr<StoreExecutor> here();
    // Runs every task on a thread of its own; a bounded wait lasts at most `bound`.
    [[nodiscard]] static std::unique_ptr<StoreExecutor> onOwnThread(std::chrono::milliseconds bound);

    virtual ~StoreExecutor() = default;

    // Runs `task` and waits for it. False when a bounded wait had no answer in time: the
    // connection's socket (setSocket) is then shut down, which ends the statement the task
    // waits on, and the task has ended when this returns. A bounded run while a task of
    // start() is still going is refused at once (false, `task` not run).
    [[nodiscard]] virtual bool run(const std::function<void()> &task, Wait wait) = 0;
    // Starts `task` without waiting for it (on the caller's thread: runs it now).
    virtual void start(std::function<void()> task) = 0;
    // Whether a task of start() is still going, and since when.
    [[nodiscard]] virtual bool busy() const = 0;
    [[nodiscard]] virtual std::chrono::milliseconds busyFor() const = 0;
    // Shuts the connection's socket down, ending the statement a task waits on.
    virtual void cut() = 0;
    // The socket of the connection the tasks use, or -1.
    virtual void setSocket(int socket) = 0;
};
