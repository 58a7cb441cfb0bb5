#include "test_main.h"
#include "screens/keyed_rows_model.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One row per character of `keys`, its "value" being the key followed by `suffix`.
QList<QVariantMap> keyedRows(const QString &keys, const QString &suffix = QString())
{
    QList<QVariantMap> rows;
    for (const QChar key : keys)
        rows.append({ { u"key"_s, QString(key) }, { u"value"_s, QString(key) + suffix } });
    return rows;
}

QString keysOf(const KeyedRowsModel &model)
{
    QString keys;
    for (int i = 0; i < model.rowCount(); ++i)
        keys += model.data(model.index(i), KeyedRowsModel::KeyRole).toString();
    return keys;
}

// The number of rows a rowsInserted / rowsRemoved spy saw in total.
int rowTotal(const QSignalSpy &spy)
{
    int n = 0;
    for (const auto &args : spy)
        n += args.at(2).toInt() - args.at(1).toInt() + 1;
    return n;
}

} // namespace

// The list model behind the screens' lists: a new list becomes removals, moves, insertions and
// in-place updates, never a reset, so that a list on screen keeps its place.
class TestKeyedRowsModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sync_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("removed"); // rows removed in total
        QTest::addColumn<int>("inserted"); // rows inserted in total
        QTest::addColumn<int>("moves");
        QTest::newRow("same") << "abcde" << "abcde" << 0 << 0 << 0;
        QTest::newRow("from empty") << "" << "abc" << 0 << 3 << 0;
        QTest::newRow("to empty") << "abc" << "" << 3 << 0 << 0;
        QTest::newRow("filter out the middle") << "abcde" << "ae" << 3 << 0 << 0;
        QTest::newRow("filter back in") << "ae" << "abcde" << 0 << 3 << 0;
        QTest::newRow("remove runs") << "abcde" << "ad" << 3 << 0 << 0;
        QTest::newRow("append at the end") << "abc" << "abcd" << 0 << 1 << 0;
        QTest::newRow("insert at the front") << "bc" << "abc" << 0 << 1 << 0;
        QTest::newRow("insert inside a run") << "abde" << "abxde" << 0 << 1 << 0;
        // Only the rows outside the longest run that keeps its order move, once each.
        QTest::newRow("first row moves to the end") << "abcdefgh" << "bcdefgha" << 0 << 0 << 1;
        QTest::newRow("last row moves to the front") << "abcdefgh" << "habcdefg" << 0 << 0 << 1;
        QTest::newRow("a row moves down a group") << "0ab1c" << "0b1ac" << 0 << 0 << 1;
        QTest::newRow("swap of two blocks") << "abxy" << "xyab" << 0 << 0 << 2;
        QTest::newRow("reverse") << "abcd" << "dcba" << 0 << 0 << 3;
        QTest::newRow("mixed") << "abcd" << "dxb" << 2 << 1 << 1;
        QTest::newRow("everything changes") << "abc" << "xyz" << 3 << 3 << 0;
        // A repeated key does not break the list: the repeat is a row of its own.
        QTest::newRow("key repeated") << "ab" << "aba" << 0 << 1 << 0;
        QTest::newRow("repeat goes away") << "aba" << "ba" << 1 << 0 << 1;
    }
    void sync()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        KeyedRowsModel model({ "value" });
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.sync(keyedRows(before));
        QCOMPARE(keysOf(model), before);

        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy count(&model, &KeyedRowsModel::countChanged);
        model.sync(keyedRows(after));
        QCOMPARE(keysOf(model), after);
        QCOMPARE(model.count(), int(after.size()));
        QTEST(rowTotal(removed), "removed");
        QTEST(rowTotal(inserted), "inserted");
        QTEST(int(moved.count()), "moves");
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changed.count(), 0); // equal values are not announced
        QCOMPARE(count.count(), before.size() == after.size() ? 0 : 1);
        for (int i = 0; i < model.rowCount(); ++i)
            QCOMPARE(model.value(i, "value").toString(), QString(after.at(i)));
    }

    void changedValuesAreUpdatedInPlace()
    {
        KeyedRowsModel model({ "value", "other" }, { { u"other"_s, u"-"_s } });
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.sync(keyedRows(u"abc"_s));
        QCOMPARE(model.get(0).value(u"other"_s).toString(), u"-"_s); // filled from the defaults
        QCOMPARE(model.get(7), QVariantMap());
        QCOMPARE(model.roleNames().value(KeyedRowsModel::KeyRole), QByteArray("key"));
        QCOMPARE(model.roleNames().value(KeyedRowsModel::HeadingRole), QByteArray("heading"));
        QCOMPARE(model.roleNames().value(KeyedRowsModel::FirstOwnRole), QByteArray("value"));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QList<QVariantMap> next = keyedRows(u"abc"_s);
        next[1][u"value"_s] = u"B"_s;
        model.sync(next);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int> { KeyedRowsModel::FirstOwnRole });
        QCOMPARE(model.data(model.index(1), KeyedRowsModel::FirstOwnRole).toString(), u"B"_s);
        QCOMPARE(model.value(1, "value").toString(), u"B"_s);
        QCOMPARE(model.indexOfKey(u"c"_s), 2);
        QCOMPARE(model.indexOfKey(u"zz"_s), -1);

        // The same number as another type is still a change the view must see.
        changed.clear();
        next[0][u"other"_s] = 1;
        model.sync(next);
        next[0][u"other"_s] = 1.0;
        model.sync(next);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(model.value(0, "other").metaType(), QMetaType::fromType<double>());
    }

    // A row is a heading only when it says so; the role is every model's, whatever its own roles.
    void headingRows_data()
    {
        QTest::addColumn<QVariant>("heading"); // the row's "heading" entry, invalid for none
        QTest::addColumn<bool>("isHeading");
        QTest::newRow("left out") << QVariant() << false;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("true") << QVariant(true) << true;
    }
    void headingRows()
    {
        QFETCH(QVariant, heading);
        QFETCH(bool, isHeading);
        KeyedRowsModel model({ "value", "heading" });
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.roleNames().size(), 3); // "heading" named again is still the one role
        QList<QVariantMap> rows = keyedRows(u"ab"_s);
        if (heading.isValid())
            rows[0][u"heading"_s] = heading;
        model.sync(rows);
        QCOMPARE(model.isHeading(0), isHeading);
        QCOMPARE(model.data(model.index(0), KeyedRowsModel::HeadingRole).toBool(), isHeading);
        QVERIFY(!model.isHeading(1));
        QVERIFY(!model.isHeading(-1));
        QVERIFY(!model.isHeading(2));

        // Turning the row into a heading (or back) changes that role alone.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        rows[0][u"heading"_s] = !isHeading;
        model.sync(rows);
        QCOMPARE(model.isHeading(0), !isHeading);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int> { KeyedRowsModel::HeadingRole });
    }

    void movedRowsKeepTheirNewValues()
    {
        KeyedRowsModel model({ "value" });
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.sync(keyedRows(u"abcd"_s));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.sync(keyedRows(u"dcba"_s, u"!"_s));
        QCOMPARE(keysOf(model), u"dcba"_s);
        QCOMPARE(changed.count(), 4);
        for (int i = 0; i < model.rowCount(); ++i)
            QCOMPARE(model.value(i, "value").toString(), QString(u"dcba"_s.at(i)) + u'!');
    }

    // Random lists one after another: the model always ends equal to the list it was given,
    // and the tester sees a consistent stream of signals.
    void randomSequences()
    {
        KeyedRowsModel model({ "value" });
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QRandomGenerator random(20240611);
        const QString pool = u"abcdefghijkl"_s;
        for (int round = 0; round < 300; ++round) {
            QString keys;
            for (const QChar key : pool) {
                if (random.bounded(3) != 0)
                    keys += key;
            }
            for (qsizetype i = keys.size() - 1; i > 0; --i)
                std::swap(keys[i], keys[random.bounded(int(i + 1))]);
            const QString suffix = QString::number(random.bounded(2));
            model.sync(keyedRows(keys, suffix));
            QCOMPARE(keysOf(model), keys);
            for (int i = 0; i < model.rowCount(); ++i)
                QCOMPARE(model.value(i, "value").toString(), QString(keys.at(i)) + suffix);
        }
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestKeyedRowsModel)
#include "tst_keyed_rows_model.moc"
