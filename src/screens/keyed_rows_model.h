#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A list model of plain rows for the screens: each row is a map from role name to value, and
// its "key" entry identifies it. sync() brings the model to a new list of rows with the fewest
// signals it can (removals, moves, insertions and in-place updates of the changed roles only),
// so a view keeps its delegates and its scroll position across a recomputation.
class KeyedRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screens' view models")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // `roles` are the role names besides "key"; `defaults` fills the roles a row leaves out.
    explicit KeyedRowsModel(
        const QList<QByteArray> &roles, QVariantMap defaults = {}, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] const QList<QVariantMap> &rows() const { return m_rows; }
    // The row at `row` (an empty map when out of range).
    Q_INVOKABLE [[nodiscard]] QVariantMap get(int row) const;
    // Position of the row with this key, or -1.
    Q_INVOKABLE [[nodiscard]] int indexOfKey(const QString &key) const;

    // Makes the rows equal to `rows` (keys must be unique).
    void sync(const QList<QVariantMap> &rows);

Q_SIGNALS:
    void countChanged();

private:
    [[nodiscard]] QVariantMap completed(const QVariantMap &row) const;
    void update(int row, const QVariantMap &values);

    QList<QByteArray> m_roles; // index i is role Qt::UserRole + i; "key" first
    QVariantMap m_defaults;
    QList<QVariantMap> m_rows;
};
