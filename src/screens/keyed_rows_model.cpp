#include "keyed_rows_model.h"

#include <QSet>

namespace {
const QString kKey = QStringLiteral("key");
} // namespace

KeyedRowsModel::KeyedRowsModel(
    const QList<QByteArray> &roles, QVariantMap defaults, QObject *parent)
    : QAbstractListModel(parent)
    , m_defaults(std::move(defaults))
{
    m_roles.append(QByteArrayLiteral("key"));
    for (const QByteArray &role : roles) {
        if (role != "key")
            m_roles.append(role);
    }
}

int KeyedRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KeyedRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int roleIndex = role - Qt::UserRole;
    if (roleIndex < 0 || roleIndex >= m_roles.size())
        return {};
    return m_rows.at(index.row()).value(QString::fromLatin1(m_roles.at(roleIndex)));
}

QHash<int, QByteArray> KeyedRowsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + int(i), m_roles.at(i));
    return names;
}

QVariantMap KeyedRowsModel::get(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QVariantMap();
}

int KeyedRowsModel::indexOfKey(const QString &key) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).value(kKey).toString() == key)
            return int(i);
    }
    return -1;
}

QVariantMap KeyedRowsModel::completed(const QVariantMap &row) const
{
    QVariantMap out = row;
    for (auto it = m_defaults.cbegin(); it != m_defaults.cend(); ++it) {
        if (!out.contains(it.key()))
            out.insert(it.key(), it.value());
    }
    return out;
}

void KeyedRowsModel::update(int row, const QVariantMap &values)
{
    QVariantMap &current = m_rows[row];
    if (current == values)
        return;
    QList<int> changed;
    for (qsizetype i = 0; i < m_roles.size(); ++i) {
        const QString name = QString::fromLatin1(m_roles.at(i));
        if (current.value(name) != values.value(name))
            changed.append(Qt::UserRole + int(i));
    }
    current = values;
    if (!changed.isEmpty())
        Q_EMIT dataChanged(index(row), index(row), changed);
}

void KeyedRowsModel::sync(const QList<QVariantMap> &input)
{
    const int before = int(m_rows.size());
    QList<QVariantMap> wanted;
    wanted.reserve(input.size());
    QSet<QString> wantedKeys;
    for (const QVariantMap &row : input) {
        wanted.append(completed(row));
        wantedKeys.insert(row.value(kKey).toString());
    }

    // 1. Drop the rows that are gone, one contiguous run at a time, from the end.
    for (int last = int(m_rows.size()) - 1; last >= 0;) {
        if (wantedKeys.contains(m_rows.at(last).value(kKey).toString())) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !wantedKeys.contains(m_rows.at(first - 1).value(kKey).toString()))
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }

    // 2. Walk the wanted rows: keep, move up or insert each one, then update its values.
    for (int i = 0; i < wanted.size(); ++i) {
        const QString key = wanted.at(i).value(kKey).toString();
        if (i < m_rows.size() && m_rows.at(i).value(kKey).toString() == key) {
            update(i, wanted.at(i));
            continue;
        }
        int found = -1;
        for (int j = i + 1; j < m_rows.size(); ++j) {
            if (m_rows.at(j).value(kKey).toString() == key) {
                found = j;
                break;
            }
        }
        if (found >= 0) {
            beginMoveRows(QModelIndex(), found, found, QModelIndex(), i);
            m_rows.move(found, i);
            endMoveRows();
            update(i, wanted.at(i));
        } else {
            beginInsertRows(QModelIndex(), i, i);
            m_rows.insert(i, wanted.at(i));
            endInsertRows();
        }
    }
    Q_ASSERT(m_rows.size() == wanted.size());

    if (int(m_rows.size()) != before)
        Q_EMIT countChanged();
}
