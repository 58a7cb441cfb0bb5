#pragma once

#include "state/auth_state.h"
#include "state/inventory_repository.h"
#include "screens/screen_model.h"
#include "screens/keyed_rows_model.h"
#include "screens/qml_enums.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The home tab's figures for the signed-in branch: the greeting, the three headline boxes by
// role, one summary per area and the first products to order. Recomputed from the repository
// after every notification of either state object.
class DashboardScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT


    Q_PROPERTY(QString greeting READ greeting NOTIFY recomputed)
    Q_PROPERTY(QString productosText READ productosText NOTIFY recomputed)
    Q_PROPERTY(QString porPedirText READ porPedirText NOTIFY recomputed)
    Q_PROPERTY(QString thirdLabel READ thirdLabel NOTIFY recomputed)
    Q_PROPERTY(QString thirdValue READ thirdValue NOTIFY recomputed)
    // The status whose colour the third figure takes (the theme's status palette).
    Q_PROPERTY(Stock::Status thirdStatus READ thirdStatus NOTIFY recomputed)
    Q_PROPERTY(KeyedRowsModel *areas READ areas CONSTANT)
    Q_PROPERTY(KeyedRowsModel *toOrder READ toOrder CONSTANT)
    Q_PROPERTY(QString toOrderCountText READ toOrderCountText NOTIFY recomputed)
    Q_PROPERTY(QString toOrderMoreText READ toOrderMoreText NOTIFY recomputed)
    Q_PROPERTY(bool toOrderEmpty READ toOrderEmpty NOTIFY recomputed)
    // The value of the branch's waste, for administrators: today's and since the running totals
    // began, each with the products without a price that it leaves out ("3 sin precio").
    Q_PROPERTY(bool showWaste READ showWaste NOTIFY recomputed)
    Q_PROPERTY(QString wasteTodayText READ wasteTodayText NOTIFY recomputed)
    Q_PROPERTY(QString wasteTodayNote READ wasteTodayNote NOTIFY recomputed)
    Q_PROPERTY(QString wastePeriodText READ wastePeriodText NOTIFY recomputed)
    Q_PROPERTY(QString wastePeriodNote READ wastePeriodNote NOTIFY recomputed)

public:
    static constexpr int kToOrderRows = 15;

    // Roles of `areas`: area (an Area value), label, totalCount, pedirCount, revisarCount.
    // Roles of `toOrder`: itemId, nombre, subtitle.
    explicit DashboardScreenModel(QObject *parent = nullptr);


    [[nodiscard]] QString greeting() const;
    [[nodiscard]] QString productosText() const { return m_productos; }
    [[nodiscard]] QString porPedirText() const { return m_porPedir; }
    [[nodiscard]] QString thirdLabel() const { return m_thirdLabel; }
    [[nodiscard]] QString thirdValue() const { return m_thirdValue; }
    [[nodiscard]] Stock::Status thirdStatus() const { return m_thirdStatus; }
    [[nodiscard]] KeyedRowsModel *areas() const { return m_areas; }
    [[nodiscard]] KeyedRowsModel *toOrder() const { return m_toOrder; }
    [[nodiscard]] QString toOrderCountText() const { return m_toOrderCount; }
    [[nodiscard]] QString toOrderMoreText() const { return m_toOrderMore; }
    [[nodiscard]] bool toOrderEmpty() const { return m_toOrder->count() == 0; }

    [[nodiscard]] bool showWaste() const { return m_showWaste; }
    [[nodiscard]] QString wasteTodayText() const { return m_wasteToday; }
    [[nodiscard]] QString wasteTodayNote() const { return m_wasteTodayNote; }
    [[nodiscard]] QString wastePeriodText() const { return m_wastePeriod; }
    [[nodiscard]] QString wastePeriodNote() const { return m_wastePeriodNote; }
    // "3 sin precio", "1 sin precio"; empty for none.
    [[nodiscard]] static QString unpricedText(int count);

    void recompute() override;

Q_SIGNALS:
    void recomputed();

private:
    KeyedRowsModel *m_areas;
    KeyedRowsModel *m_toOrder;
    QString m_productos;
    QString m_porPedir;
    QString m_thirdLabel;
    QString m_thirdValue;
    Stock::Status m_thirdStatus = Stock::Pedir;
    QString m_toOrderCount;
    QString m_toOrderMore;
    bool m_showWaste = false;
    QString m_wasteToday;
    QString m_wasteTodayNote;
    QString m_wastePeriod;
    QString m_wastePeriodNote;
};
