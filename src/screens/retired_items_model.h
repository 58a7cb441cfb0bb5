#pragma once

#include "screens/keyed_rows_model.h"
#include "screens/screen_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The signed-in branch's retired products, where an administrator finds them to bring them
// back ("Reactivar"): one row each, in catalogue order. Empty for anyone else.
class RetiredItemsModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    // Roles: itemId, nombre, detalle ("Cocina · CARNES · KG").
    Q_PROPERTY(KeyedRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit RetiredItemsModel(QObject *parent = nullptr);

    [[nodiscard]] KeyedRowsModel *rows() const { return m_rows; }
    [[nodiscard]] int count() const { return m_rows->count(); }

    // Brings the product back to the lists; the text of the message bar ("" when it is not a
    // retired product of the branch or nobody may).
    Q_INVOKABLE QString restore(int itemId);

Q_SIGNALS:
    void countChanged();

private:
    void recompute() override;

    KeyedRowsModel *m_rows;
};
