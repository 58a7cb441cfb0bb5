#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The list model behind every list of the screens: each row is a map from role name to value.
// Every model has two roles of its own: "key" identifies a row, and "heading" (false unless the
// row sets it) marks a row that heads the rows after it, which a list shows but never makes its
// current row. The owner hands sync() the complete new list on every recompute; the model turns
// it into removals, the fewest moves (rows outside the longest run that keeps its order),
// insertions and in-place updates of the changed roles only, never a reset, so a view keeps its
// delegates and its scroll position.
class KeyedRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screens' view models")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // The roles every model has; the roles given to the constructor follow from FirstOwnRole on.
    enum Role { KeyRole = Qt::UserRole, HeadingRole, FirstOwnRole };

    // `roles` are the role names besides "key" and "heading"; `defaults` fills the roles a row
    // leaves out.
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
    // Whether the row at `row` is a heading (false when out of range).
    Q_INVOKABLE [[nodiscard]] bool isHeading(int row) const;
    // The value of a role (by name) in a row, for C++ callers and tests.
    [[nodiscard]] QVariant value(int row, const QByteArray &role) const;

    // Makes the rows equal to `rows`. Keys should be unique; a repeated key is kept as a new row.
    void sync(const QList<QVariantMap> &rows);

Q_SIGNALS:
    void countChanged();

private:
    [[nodiscard]] QVariantMap completed(const QVariantMap &row) const;
    void update(int row, const QVariantMap &values);
    void move(int from, int to);
    void insert(int at, const QList<QVariantMap> &rows);

    QList<QByteArray> m_roles; // index i is role KeyRole + i; "key" and "heading" first
    QVariantMap m_defaults;
    QList<QVariantMap> m_rows;
    QStringList m_keys; // the "key" of each row, for the diff
};
