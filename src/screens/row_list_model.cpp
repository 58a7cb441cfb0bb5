#include "row_list_model.h"

#include <QHash>

#include <algorithm>

RowListModel::RowListModel(QList<QByteArray> roleNames, QObject *parent)
    : QAbstractListModel(parent)
    , m_roleNames(std::move(roleNames))
{
}

int RowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int column = role - Qt::UserRole;
    const QVariantList &values = m_rows.at(index.row()).values;
    if (column < 0 || column >= values.size())
        return {};
    return values.at(column);
}

QHash<int, QByteArray> RowListModel::roleNames() const
{
    QHash<int, QByteArray> out;
    for (qsizetype i = 0; i < m_roleNames.size(); ++i)
        out.insert(Qt::UserRole + int(i), m_roleNames.at(i));
    return out;
}

QVariant RowListModel::value(int row, const QByteArray &roleName) const
{
    const qsizetype column = m_roleNames.indexOf(roleName);
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows.at(row).values.size())
        return {};
    return m_rows.at(row).values.at(column);
}

void RowListModel::setRows(QList<Row> next)
{
    const int before = int(m_rows.size());

    QHash<QString, int> nextIndex;
    nextIndex.reserve(next.size());
    for (qsizetype j = 0; j < next.size(); ++j)
        nextIndex.insert(next.at(j).key, int(j));

    // The rows that stay are the longest run of old rows whose places in `next` increase;
    // everything else is removed (and, when it is still wanted, inserted again in its place).
    const qsizetype n = m_rows.size();
    QList<int> target(n, -1);
    for (qsizetype i = 0; i < n; ++i)
        target[i] = nextIndex.value(m_rows.at(i).key, -1);
    QList<int> tails; // tails[k]: old index ending the best increasing run of length k+1
    QList<int> previous(n, -1);
    for (int i = 0; i < int(n); ++i) {
        if (target[i] < 0)
            continue;
        const auto pos = std::lower_bound(tails.begin(), tails.end(), target[i],
            [&](int oldIndex, int t) { return target[oldIndex] < t; });
        const qsizetype k = pos - tails.begin();
        previous[i] = k > 0 ? tails[k - 1] : -1;
        if (k == tails.size())
            tails.append(i);
        else
            tails[k] = i;
    }
    QList<bool> keep(n, false);
    for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous[i])
        keep[i] = true;

    // Removals, from the end so that positions stay valid, in contiguous runs.
    for (int i = int(n) - 1; i >= 0;) {
        if (keep[i]) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !keep[first - 1])
            --first;
        beginRemoveRows({}, first, i);
        m_rows.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }

    // Insertions and in-place updates, walking the new list.
    int row = 0;
    for (qsizetype j = 0; j < next.size();) {
        if (row < m_rows.size() && m_rows.at(row).key == next.at(j).key) {
            Row &current = m_rows[row];
            QList<int> changedRoles;
            const qsizetype columns = std::max(current.values.size(), next.at(j).values.size());
            for (qsizetype c = 0; c < columns; ++c) {
                const QVariant a = c < current.values.size() ? current.values.at(c) : QVariant();
                const QVariant b
                    = c < next.at(j).values.size() ? next.at(j).values.at(c) : QVariant();
                if (a != b || a.metaType() != b.metaType())
                    changedRoles.append(Qt::UserRole + int(c));
            }
            if (!changedRoles.isEmpty()) {
                current.values = std::move(next[j].values);
                const QModelIndex at = index(row);
                Q_EMIT dataChanged(at, at, changedRoles);
            }
            ++row;
            ++j;
            continue;
        }
        // A run of new rows up to the next kept row.
        qsizetype last = j;
        const QString stop = row < m_rows.size() ? m_rows.at(row).key : QString();
        while (last + 1 < next.size() && (row >= m_rows.size() || next.at(last + 1).key != stop))
            ++last;
        beginInsertRows({}, row, row + int(last - j));
        for (qsizetype k = j; k <= last; ++k)
            m_rows.insert(row + int(k - j), std::move(next[k]));
        endInsertRows();
        row += int(last - j + 1);
        j = last + 1;
    }

    if (int(m_rows.size()) != before)
        Q_EMIT countChanged();
}
