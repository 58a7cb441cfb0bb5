#pragma once

#include "state/auth_state.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <QTime>

#include <memory>

namespace FogarelTest {

// What the export suites start from, inherited by their test classes: velmiro signed in at
// Quintalva for the whole suite, and for each test function the clock stopped at kNow and a
// new, empty temporary folder for the files it writes.
class ExportFixture {
protected:
    // "Now" during each test function.
    static inline const QDateTime kNow { QDate(2026, 3, 9), QTime(10, 30) };

    // From initTestCase(): signs in; false when the sign-in was refused.
    [[nodiscard]] bool setUpSuite();
    // From init(): the clock at kNow and a new folder; false when the folder could not be made.
    [[nodiscard]] bool setUpTest();
    // From cleanup(): the clock runs again.
    static void tearDownTest();

    // The file `name` in this test function's folder.
    [[nodiscard]] QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<AuthState> m_auth;
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace FogarelTest
