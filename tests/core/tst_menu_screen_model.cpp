#include "test_main.h"
#include "screens/menu_screen.h"
#include "signed_in.h"
#include "state/inventory_repository.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The menu's logic: the dishes by search with what each holds, and the lines to fix under
// their dish, followed as the menu, links and equivalences change.
class TestMenuScreenModel : public QObject
{
    Q_OBJECT

    struct Screen
    {
        InventoryRepository repo{QString{}};
        std::unique_ptr<AuthState> auth = FogarelTest::signedIn(u"velmiro"_s);
        MenuScreenModel model;
        Screen()
        {
            model.setRepository(&repo);
            model.setAuth(auth.get());
        }
        [[nodiscard]] QStringList reviewTexts() const
        {
            QStringList out;
            for (int i = 0; i < model.review()->count(); ++i)
                out << (model.review()->isHeading(i) ? u"# "_s : QString())
                        + model.review()->value(i, "texto").toString();
            return out;
        }
    };

private Q_SLOTS:
    void dishesBySearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("count");
        QTest::newRow("none") << QString() << 29;
        QTest::newRow("spaces and case") << u"  Costillas "_s << 1;
        QTest::newRow("part of several") << u"tacos"_s << 6;
        QTest::newRow("nothing") << u"pizza"_s << 0;
    }

    void dishesBySearch()
    {
        QFETCH(QString, query);
        Screen s;
        QAbstractItemModelTester tester(s.model.dishes(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        s.model.setQuery(query);
        QTEST(s.model.dishes()->count(), "count");
    }

    // What each dish holds, as it changes.
    void dishDetail()
    {
        Screen s;
        const int row = s.model.dishes()->indexOfKey(u"7"_s);
        QCOMPARE(s.model.dishes()->value(row, "detalle").toString(), u"4 ingredientes"_s);
        const Dish *dish = s.repo.dishById(7);
        QVERIFY(s.repo.saveDish(7, {dish->nombre(), 1250, false, {dish->ingredientes().front()}}, UserRole::admin));
        QCOMPARE(s.model.dishes()->value(row, "detalle").toString(), u"1 ingrediente · $1.250 · No se ofrece"_s);
    }

    // The lines to fix under their dish's heading, gone as they are fixed, and the summary.
    void linesToFix()
    {
        Screen s;
        QAbstractItemModelTester tester(s.model.review(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList texts = s.reviewTexts();
        const qsizetype heading = texts.indexOf(u"# COSTILLAS DE CORDERO"_s);
        QVERIFY(heading >= 0);
        QCOMPARE(texts.at(heading + 1), u"Costillas de Cordero 250 GR: sin producto"_s);
        QVERIFY(texts.contains(u"Tortillas de Harina 3 PZA: sin equivalencia PZA → PAQ"_s));
        QVERIFY(s.model.reviewSummary().endsWith(u"platillos no descuentan nada"_s));

        QVERIFY(s.repo.setEquivalences(133, {{1, u"PAQ"_s, 10, u"PZA"_s}}));
        QVERIFY(!s.reviewTexts().join(u'|').contains(u"Tortillas de Harina"_s));
        // Every line left set to no product on purpose: nothing to fix.
        for (const InventoryRepository::LineToReview &line : s.repo.linesToReview(InventorySede::quintalva)) {
            if (!line.item)
                QVERIFY(s.repo.linkIngredient(InventorySede::quintalva, line.ingrediente, std::nullopt));
        }
        const QList<InventoryRepository::LineToReview> left = s.repo.linesToReview(InventorySede::quintalva);
        for (const InventoryRepository::LineToReview &line : left)
            QVERIFY(s.repo.setEquivalences(line.item->id(),
                                           {{1, line.item->unidad(), 1, line.unidad}}));
        QCOMPARE(s.model.review()->count(), 0);
        QCOMPARE(s.model.reviewSummary(), u"Todas las recetas descuentan lo que usan"_s);
        // One line again: said in the singular.
        QVERIFY(s.repo.unlinkIngredient(InventorySede::quintalva, u"Costillas de Cordero"_s));
        QCOMPARE(s.model.reviewSummary(), u"1 línea de 1 platillo no descuenta nada"_s);
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestMenuScreenModel)
#include "tst_menu_screen_model.moc"
