#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// A list model of keyed rows for the screens' view models. The owner hands it the complete new
// list on every recompute; the model turns the change into row removals, insertions and
// in-place dataChanged (with the roles that changed) so that a list on screen keeps its
// scroll position. Keys must be unique within one list.
class RowListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    struct Row {
        QString key;
        QVariantList values; // one value per role, in the order of the role names
    };

    explicit RowListModel(QList<QByteArray> roleNames, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] const QList<Row> &rows() const { return m_rows; }
    // The value of a role (by name) in a row, for tests and C++ callers.
    [[nodiscard]] QVariant value(int row, const QByteArray &roleName) const;

    // Replaces the rows by `next`, emitting only the difference.
    void setRows(QList<Row> next);

Q_SIGNALS:
    void countChanged();

private:
    QList<QByteArray> m_roleNames;
    QList<Row> m_rows;
};
