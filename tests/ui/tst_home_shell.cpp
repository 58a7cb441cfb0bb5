/*
 * Drives the home screen through an AppHarness and checks the bottom bar: which tabs each account
 * gets, how far the strip scrolls, and that a tab's screen outlives a switch. The tests that open
 * the app build their own harness and sign in first, so no state passes between them. The scroll
 * arithmetic is tested alone as a pure function, and its result then serves as the expected offset
 * in the arrow test.
 */
#include "test_main.h"
#include "harness.h"
#include "widgets/paged_bottom_nav.h"

#include <QTest>

// The tab set by role and the paged bottom bar.
class TestHomeShell : public QObject
{
    Q_OBJECT

    static QStringList labels(AppHarness &h)
    {
        QStringList out;
        for (int i = 0;; ++i) {
            // Labels are numbered from 0 without gaps, so the first one not found ends the list; a
            // missing number would hide the labels after it.
            QQuickItem *label = h.find(QStringLiteral("navLabel%1").arg(i));
            if (!label)
                return out;
            out.append(label->property("text").toString());
        }
    }

private Q_SLOTS:
    void tabsByRole_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("tabs");
        const QStringList common{"Inicio", "Pedidos", "Cocina", "Barra", "Servicio"};
        QTest::newRow("user") << "prueba2" << AppHarness::userPassword() << common;
        QTest::newRow("admin") << "velmiro" << AppHarness::adminPassword()
                               << common + QStringList{"Stock", "Movimientos", "Panel", "Menú"};
    }
    void tabsByRole()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        AppHarness h;
        QVERIFY(h.signIn(user, password));
        // Compares whole lists, so a changed order or an extra tab fails as well as a missing one.
        QTEST(labels(h), "tabs");
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void centring_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("visible");
        QTest::addColumn<double>("offset");
        // 8 cells = 672 px of strip.
        QTest::newRow("start clamps to 0") << 0 << 8 << 300.0 << 0.0;
        QTest::newRow("second, still clamped") << 1 << 8 << 300.0 << 0.0;
        // Cell centre minus half the visible width: 4 * 84 + 42 - 150 = 228. The same sum gives
        // -24 for index 1, hence its clamp to 0, and 480 for index 7, above the limit of 372.
        QTest::newRow("middle") << 4 << 8 << 300.0 << 4 * 84 - 150 + 42.0;
        QTest::newRow("end clamps to the largest offset") << 7 << 8 << 300.0 << 672 - 300.0;
        QTest::newRow("everything fits") << 4 << 5 << 900.0 << 0.0;
        QTest::newRow("exact fit") << 7 << 8 << 672.0 << 0.0;
    }
    void centring()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(double, visible);
        QTEST(NavGeometry::centredOffset(index, count, visible), "offset");
    }

    void arrowsMoveTheSelectionAndTheStripFollows()
    {
        AppHarness h;
        // Nine cells of 84 px need 756 px, so at this width the strip has to scroll.
        h.resize(420, 760);
        QVERIFY(h.signIn("velmiro", AppHarness::adminPassword()));
        QQuickItem *nav = h.find("bottomNav");
        QQuickItem *tabs = h.find("homeTabs");
        QCOMPARE(nav->height(), 74.0);
        QCOMPARE(nav->property("stripOffset").toDouble(), 0.0);

        QVERIFY(h.click("navLeft")); // disabled at the first tab
        QCOMPARE(tabs->property("currentIndex").toInt(), 0);

        QVERIFY(h.click("navRight"));
        QCOMPARE(tabs->property("currentIndex").toInt(), 1);
        const double visible = nav->property("stripWidth").toDouble();
        // An administrator's nine tabs.
        QTRY_COMPARE(nav->property("stripOffset").toDouble(), NavGeometry::centredOffset(1, 9, visible));

        QVERIFY(h.click("navCell1")); // the selected cell: nothing happens
        QCOMPARE(tabs->property("currentIndex").toInt(), 1);

        // From tab 1, seven presses reach tab 8; the two left over must not move the selection
        // past the end.
        for (int i = 0; i < 9; ++i)
            h.click(h.find("navRight"));
        QCOMPARE(tabs->property("currentIndex").toInt(), 8);
        QTRY_COMPARE(nav->property("stripOffset").toDouble(), 9 * 84 - visible);
        h.screenshot("nav-narrow-end");
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void searchOnATabSurvivesSwitching()
    {
        AppHarness h;
        QVERIFY(h.signIn("prueba2", AppHarness::userPassword()));
        QQuickItem *cocina = h.find("tab_cocina");
        QVERIFY(cocina);
        // Built right after the shell's first frame.
        QTRY_VERIFY(cocina->property("item").value<QObject *>());
        // Kept only to compare identity: a rebuilt screen would be a different object.
        QObject *before = cocina->property("item").value<QObject *>();
        QVERIFY(h.click("navCell2"));
        QVERIFY(h.click("navCell1"));
        QVERIFY(h.click("navCell2"));
        QCOMPARE(cocina->property("item").value<QObject *>(), before); // the same screen, kept
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestHomeShell)
#include "tst_home_shell.moc"
