#pragma once

#include "pg_test_server.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Lets a paused server go on from another thread if the thread that paused it does not come
// back within a minute (a call waiting on the server without end): the test then fails on
// fired() instead of hanging.
class PauseGuard
{
public:
    explicit PauseGuard(PgTestServer &server)
        : m_server(server)
        , m_thread([this] {
            std::unique_lock lock(m_mutex);
            if (!m_condition.wait_for(lock, std::chrono::seconds(60), [this] { return m_done; })) {
                m_fired = true;
                (void)m_server.resume();
            }
        })
    {
    }
    ~PauseGuard() { release(); }
    PauseGuard(const PauseGuard &) = delete;
    PauseGuard &operator=(const PauseGuard &) = delete;

    // Whether the server had to be let go because the caller did not come back.
    [[nodiscard]] bool fired() const { return m_fired; }
    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_condition.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    PgTestServer &m_server;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_done = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};
