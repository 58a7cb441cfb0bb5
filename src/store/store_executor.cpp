/*
 * Runs a store's tasks either in place, on the caller's thread, or on a worker thread whose event
 * loop takes tasks posted to an object living there. On the worker, run() posts a task and blocks
 * on a condition variable, while start() posts one and returns, with an atomic flag raised until
 * it ends. A bounded run() without an answer shuts down the socket last given to setSocket(), then
 * still waits for the task's end, so what the task refers to on the caller's stack stays alive.
 */
#include "store/store_executor.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <sys/socket.h>

namespace {

class HereExecutor final : public StoreExecutor
{
public:
    bool run(const std::function<void()> &task, Wait) override
    {
        task();
        return true;
    }
    void start(std::function<void()> task) override { task(); }
    bool busy() const override { return false; }
    std::chrono::milliseconds busyFor() const override { return {}; }
    void cut() override { }
    void setSocket(int) override { }
};

class ThreadExecutor final : public StoreExecutor
{
public:
    explicit ThreadExecutor(std::chrono::milliseconds bound)
        : m_bound(bound)
        , m_worker(new QObject)
    {
        m_thread.setObjectName(QStringLiteral("fogarel-store"));
        m_worker->moveToThread(&m_thread);
        // The thread's event loop also runs the notifier of the connection's notices.
        m_thread.start();
    }

    ~ThreadExecutor() override
    {
        // The worker is deleted only after its thread has ended, when no event can be delivered to
        // it any more.
        m_thread.quit();
        m_thread.wait();
        delete m_worker;
    }

    bool run(const std::function<void()> &task, Wait wait) override
    {
        // Only a bounded wait is refused while a started task goes on; a whole one is queued
        // behind it and waits for both.
        if (wait == Wait::bounded && busy())
            return false;
        // Shared with the task, because the worker still has to unlock the mutex after the caller
        // has seen `ended` and returned.
        auto state = std::make_shared<Ended>();
        QMetaObject::invokeMethod(m_worker, [&task, state] {
            task();
            const std::lock_guard lock(state->mutex);
            state->ended = true;
            state->condition.notify_all();
        });
        std::unique_lock lock(state->mutex);
        if (wait == Wait::whole) {
            state->condition.wait(lock, [&] { return state->ended; });
            return true;
        }
        if (state->condition.wait_for(lock, m_bound, [&] { return state->ended; }))
            return true;
        // No answer: the statement is cut off where it waits (shutting the socket down wakes
        // libpq's poll; the descriptor stays libpq's to close), and the task ends with the
        // connection lost. It still holds the caller's values until then.
        cut();
        state->condition.wait(lock, [&] { return state->ended; });
        return false;
    }

    void start(std::function<void()> task) override
    {
        // The time is stored before the flag, so that busyFor(), on seeing the flag, finds the
        // time of this start.
        m_startedAt.store(std::chrono::steady_clock::now().time_since_epoch().count());
        m_started.store(true);
        QMetaObject::invokeMethod(m_worker, [this, task = std::move(task)] {
            task();
            m_started.store(false);
        });
    }

    bool busy() const override { return m_started.load(); }
    std::chrono::milliseconds busyFor() const override
    {
        if (!busy())
            return {};
        const auto since = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_startedAt.load()));
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since);
    }
    void cut() override
    {
        // With no socket set (-1) nothing is shut down, and the second wait in run() lasts until
        // the task ends by itself.
        if (const int socket = m_socket.load(); socket >= 0)
            ::shutdown(socket, SHUT_RDWR);
    }
    void setSocket(int socket) override { m_socket.store(socket); }

private:
    struct Ended
    {
        std::mutex mutex;
        std::condition_variable condition;
        bool ended = false;
    };

    std::chrono::milliseconds m_bound;
    QThread m_thread;
    QObject *m_worker;
    std::atomic<int> m_socket{-1};
    std::atomic<bool> m_started{false};
    std::atomic<std::chrono::steady_clock::rep> m_startedAt{0};
};

} // namespace

std::unique_ptr<StoreExecutor> StoreExecutor::here()
{
    return std::make_unique<HereExecutor>();
}

std::unique_ptr<StoreExecutor> StoreExecutor::onOwnThread(std::chrono::milliseconds bound)
{
    return std::make_unique<ThreadExecutor>(bound);
}
