#include "test_main.h"

#include "services/sound_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The threads of this process as the kernel lists them.
QStringList threadIds()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

void flushEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Waits until the set of threads has stayed the same for `quietMs`, at most `limitMs` in all.
void waitForSteadyThreads(int quietMs, int limitMs)
{
    QElapsedTimer total;
    total.start();
    QStringList last = threadIds();
    QElapsedTimer steady;
    steady.start();
    while (total.elapsed() < limitMs) {
        QThread::msleep(20);
        const QStringList now = threadIds();
        if (now != last) {
            last = now;
            steady.restart();
        } else if (steady.elapsed() >= quietMs) {
            return;
        }
    }
}

} // namespace

int FogarelTest::finish(int result)
{
    flushEvents();
    // The click's audio sink and its backend stream go first: they own the audio threads.
    SoundService::release();
    flushEvents();
    QThreadPool::globalInstance()->waitForDone();
    flushEvents();
    waitForSteadyThreads(150, 5000);
#if defined(__SANITIZE_ADDRESS__)
    // Check now, with every thread still: the check at exit would run while the application
    // object and Qt's global objects are taking their threads down.
    __lsan_do_leak_check();
#endif
    return result;
}
