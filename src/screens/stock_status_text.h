#pragma once

#include "models/inventory_item.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The words and the icon of a stock status for the screens: the words are the records' own
// (label(), which the view models use too) and the icon is named only here. Chips and legends
// read both here (StockStatusText.label(Stock.Pedir) is "Pedir"); a number outside the statuses
// reads as the nearest status.
class StockStatusText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    [[nodiscard]] static QString label(StockStatus status) { return ::label(status); }
    // The Material icon of a status.
    [[nodiscard]] static QString icon(StockStatus status);

    Q_INVOKABLE [[nodiscard]] static QString label(int status) { return label(nearest(status)); }
    Q_INVOKABLE [[nodiscard]] static QString icon(int status) { return icon(nearest(status)); }

private:
    [[nodiscard]] static StockStatus nearest(int status);
};
