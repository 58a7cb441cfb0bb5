/*
 * Writes small QML expressions into a probe object, has a QQmlEngine evaluate them against the
 * Fogarel module, and compares the results with the C++ enumerators, the theme's colours and the
 * status texts. The data functions hold the expressions as text, so a missing name comes out when
 * the row runs, not when the test is built. A test function prepares a fresh engine through
 * AppSetup first and then hands it to evaluate(), which returns the value and leaves component
 * errors for the caller to check.
 */
#include "test_main.h"
#include "services/app_setup.h"
#include "screens/qml_enums.h"

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// A statically linked QML plugin can be dropped by the linker unless something refers to it; this
// macro makes that reference, so that `import Fogarel` finds its types.
Q_IMPORT_QML_PLUGIN(FogarelPlugin)

using namespace Qt::StringLiterals;

// The records' enumerations as QML reads them: each name QML writes stands for the record's
// value, the theme's colours follow the names, and a status's words and icon come from one
// place.
class TestQmlEnums : public QObject {
    Q_OBJECT

    // Evaluates `expression` in a QML object of the module; the warnings go to `errors`.
    static QVariant evaluate(QQmlEngine &engine, const QString &expression, QString *errors)
    {
        QQmlComponent component(&engine);
        // The source comes from memory, so the URL gives the component a base address and a name
        // for error messages. For Stock.Ok the last line reads `QtObject { property var value:
        // Stock.Ok }`.
        component.setData(
            u"import QtQuick\nimport Fogarel\nQtObject { property var value: %1 }"_s.arg(expression)
                .toUtf8(),
            QUrl(u"qrc:/tst_qml_enums/Probe.qml"_s));
        std::unique_ptr<QObject> object(component.create());
        *errors = component.errorString();
        // The value is read into a QVariant before `object` deletes the probe. No probe, as after
        // a syntax error, gives an invalid QVariant.
        return object ? object->property("value") : QVariant();
    }

private Q_SLOTS:
    void namesHaveTheRecordsValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::newRow("Stock.Pedir") << u"Stock.Pedir"_s << int(StockStatus::pedir);
        QTest::newRow("Stock.Revisar") << u"Stock.Revisar"_s << int(StockStatus::revisar);
        QTest::newRow("Stock.Ok") << u"Stock.Ok"_s << int(StockStatus::ok);
        QTest::newRow("Stock.Todos") << u"Stock.Todos"_s << -1;
        QTest::newRow("Area.Cocina") << u"Area.Cocina"_s << int(InventoryArea::cocina);
        QTest::newRow("Area.Barra") << u"Area.Barra"_s << int(InventoryArea::barra);
        QTest::newRow("Area.Servicio") << u"Area.Servicio"_s << int(InventoryArea::servicio);
        QTest::newRow("Area.Todas") << u"Area.Todas"_s << -1;
        QTest::newRow("OrderState.EnPreparacion")
            << u"OrderState.EnPreparacion"_s << int(OrderStatus::enPreparacion);
        QTest::newRow("OrderState.Entregado")
            << u"OrderState.Entregado"_s << int(OrderStatus::entregado);
        QTest::newRow("OrderState.Cancelado")
            << u"OrderState.Cancelado"_s << int(OrderStatus::cancelado);
    }
    void namesHaveTheRecordsValues()
    {
        QFETCH(QString, name);
        QFETCH(int, value);
        QQmlEngine engine;
        AppSetup::prepareEngine(engine);
        QString errors;
        const QVariant read = evaluate(engine, name, &errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        // A name QML does not know reads as undefined, not as a number.
        QVERIFY2(read.canConvert<int>() && read.isValid(), qPrintable(name));
        // toInt() gives 0 for a value it cannot convert, which could pass for an enumerator equal
        // to 0; the check before this rules that out.
        QCOMPARE(read.toInt(), value);
    }

    void themeColoursFollowTheNames_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("colour"); // the theme property it must equal
        QTest::newRow("pedir") << u"AppTheme.statusColor(Stock.Pedir)"_s << u"AppTheme.pedir"_s;
        QTest::newRow("revisar") << u"AppTheme.statusColor(Stock.Revisar)"_s
                                 << u"AppTheme.revisar"_s;
        QTest::newRow("ok") << u"AppTheme.statusColor(Stock.Ok)"_s << u"AppTheme.ok"_s;
        QTest::newRow("in preparation")
            << u"AppTheme.orderStateColor(OrderState.EnPreparacion)"_s << u"AppTheme.revisar"_s;
        QTest::newRow("delivered")
            << u"AppTheme.orderStateColor(OrderState.Entregado)"_s << u"AppTheme.ok"_s;
        QTest::newRow("cancelled")
            << u"AppTheme.orderStateColor(OrderState.Cancelado)"_s << u"AppTheme.textHeading"_s;
    }
    void themeColoursFollowTheNames()
    {
        QFETCH(QString, call);
        QFETCH(QString, colour);
        QQmlEngine engine;
        AppSetup::prepareEngine(engine);
        QString errors;
        const QColor got = evaluate(engine, call, &errors).value<QColor>();
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        // Evaluating the theme property in the same engine keeps colour values out of the test, so
        // a changed palette needs no edit here.
        const QColor want = evaluate(engine, colour, &errors).value<QColor>();
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        // Two invalid colours compare equal, so a property missing from the theme could otherwise
        // match a call that gives no colour.
        QVERIFY(want.isValid());
        QCOMPARE(got, want);
    }

    void statusWordsAndIcon_data()
    {
        QTest::addColumn<QString>("status"); // as QML writes it
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::newRow("pedir") << u"Stock.Pedir"_s << u"Pedir"_s << u"error_outline"_s;
        QTest::newRow("revisar") << u"Stock.Revisar"_s << u"Revisar"_s << u"visibility"_s;
        QTest::newRow("ok") << u"Stock.Ok"_s << u"OK"_s << u"check_circle"_s;
        // What is no status reads as the nearest one.
        QTest::newRow("below") << u"Stock.Todos"_s << u"Pedir"_s << u"error_outline"_s;
        QTest::newRow("above") << u"7"_s << u"OK"_s << u"check_circle"_s;
    }
    void statusWordsAndIcon()
    {
        QFETCH(QString, status);
        QQmlEngine engine;
        AppSetup::prepareEngine(engine);
        QString errors;
        // QTEST fetches the named column of the current row itself, which is why label and icon
        // have no QFETCH.
        QTEST(evaluate(engine, u"StockStatusText.label(%1)"_s.arg(status), &errors).toString(), "label");
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        QTEST(evaluate(engine, u"StockStatusText.icon(%1)"_s.arg(status), &errors).toString(), "icon");
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    }
};

FOGAREL_TEST_MAIN(TestQmlEnums)
#include "tst_qml_enums.moc"
