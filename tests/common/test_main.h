#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>

// The entry point every test executable shares. It runs the test object like QTEST_MAIN and
// then ends the process quietly: every thread the tests made (Qt's thread pool, the audio
// backend, a window's render thread, an engine's type loader) is finished or idle before the
// leak checker stops the world, so its tracer never meets a thread that is starting or ending.
namespace FogarelTest {

// Releases what the process still runs, waits until no thread comes or goes, runs the leak
// check at that still point (when built with AddressSanitizer) and returns `result`.
int finish(int result);

} // namespace FogarelTest

#define FOGAREL_TEST_MAIN_WITH(AppType, TestObject)                                                 \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QTest::Internal::callInitMain<TestObject>();                                               \
        AppType app(argc, argv);                                                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        int result = 0;                                                                            \
        {                                                                                          \
            TestObject tc;                                                                         \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            result = QTest::qExec(&tc, argc, argv);                                                \
        }                                                                                          \
        return FogarelTest::finish(result);                                                        \
    }

// For suites that show windows (the UI tests).
#define FOGAREL_TEST_MAIN(TestObject) FOGAREL_TEST_MAIN_WITH(QGuiApplication, TestObject)
// For suites that need no window system.
#define FOGAREL_TEST_GUILESS_MAIN(TestObject) FOGAREL_TEST_MAIN_WITH(QCoreApplication, TestObject)
