/*
 * Feeds RowListModel::setRows() one list after another and checks which signals the model sends to
 * get from the first to the second. rows() and keys() turn a string into rows and back, one letter
 * for each key, so a case reads as a pair of words. A QAbstractItemModelTester watches the model
 * in both tests and checks that its signals and its contents agree. The spies are connected after
 * the first setRows(), so they count the second one alone.
 */
#include "row_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// The keyed list model behind the screens' lists: a new list becomes removals, insertions and
// in-place updates, never a reset, so that a list on screen keeps its place.
class TestRowListModel : public QObject {
    Q_OBJECT

    static QList<RowListModel::Row> rows(const QString &keys, int value = 0)
    {
        QList<RowListModel::Row> out;
        // The values follow the order of the role names given to the model, name and then value:
        // rows("ab", 1) gives a with {a, 1} and b with {b, 1}.
        for (const QChar key : keys)
            out.append({ QString(key), { QString(key), value } });
        return out;
    }

    static QString keys(const RowListModel &model)
    {
        QString out;
        for (const auto &row : model.rows())
            out += row.key;
        return out;
    }

private Q_SLOTS:
    void diffs_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("removed"); // rows removed in total
        QTest::addColumn<int>("inserted");
        QTest::newRow("same") << "abcde"
                              << "abcde" << 0 << 0;
        QTest::newRow("filter out the middle") << "abcde"
                                               << "ae" << 3 << 0;
        QTest::newRow("filter back in") << "ae"
                                        << "abcde" << 0 << 3;
        QTest::newRow("append at the end") << "abc"
                                           << "abcd" << 0 << 1;
        QTest::newRow("insert inside a run") << "abde"
                                             << "abxde" << 0 << 1;
        QTest::newRow("from empty") << ""
                                    << "abc" << 0 << 3;
        QTest::newRow("to empty") << "abc"
                                  << "" << 3 << 0;
        // A group that moves: only the moved row goes and comes back.
        QTest::newRow("one row moves to the end") << "abcde"
                                                  << "bcdea" << 1 << 1;
        // Two of the four rows can stay where they are. The other two are taken out and put back
        // on the other side.
        QTest::newRow("swap of two blocks") << "abxy"
                                            << "xyab" << 2 << 2;
        // Even with no key in common the model must remove and insert, not reset.
        QTest::newRow("everything changes") << "abc"
                                            << "xyz" << 3 << 3;
    }
    void diffs()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        RowListModel model({ "name", "value" });
        // In this mode a fault found by the tester fails the running test instead of only being
        // logged.
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rows(before));
        QCOMPARE(keys(model), before);

        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy count(&model, &RowListModel::countChanged);
        model.setRows(rows(after));
        QCOMPARE(keys(model), after);
        QCOMPARE(model.rowCount(), int(after.size()));
        // Arguments 1 and 2 are the first and last row, both included. Going from abcde to ae, one
        // signal with 1 and 3 counts as 3 - 1 + 1 = 3 rows, and the total is the same if the model
        // splits it into several signals.
        auto total = [](const QSignalSpy &spy) {
            int n = 0;
            for (const auto &args : spy)
                n += args.at(2).toInt() - args.at(1).toInt() + 1;
            return n;
        };
        QTEST(total(removed), "removed");
        QTEST(total(inserted), "inserted");
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changed.count(), 0); // equal values are not announced
        // Sent once for the whole update, and only if the size differs at the end: abcde to bcdea
        // removes and inserts a row but keeps the count at 5.
        QCOMPARE(count.count(), before.size() == after.size() ? 0 : 1);
        for (int i = 0; i < model.rowCount(); ++i)
            QCOMPARE(model.data(model.index(i), Qt::UserRole).toString(), QString(after.at(i)));
    }

    void changedValuesAreUpdatedInPlace()
    {
        RowListModel model({ "name", "value" });
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rows("abc", 1));
        auto next = rows("abc", 1);
        // The key stays b and only its second value changes, so the row must be kept and updated.
        next[1].values[1] = 2;
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.setRows(next);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        // The signal names just the role that changed. Roles count up from Qt::UserRole in the
        // order given to the constructor, so value is UserRole + 1.
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int> { Qt::UserRole + 1 });
        QCOMPARE(model.value(1, "value").toInt(), 2);
        QCOMPARE(model.roleNames().value(Qt::UserRole + 1), QByteArray("value"));
    }
};

QTEST_GUILESS_MAIN(TestRowListModel)
#include "tst_row_list_model.moc"
