#include "screens/keyed_rows_model.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {
const QString kKey = QStringLiteral("key");
const QString kHeading = QStringLiteral("heading");
} // namespace

KeyedRowsModel::KeyedRowsModel(
    const QList<QByteArray> &roles, QVariantMap defaults, QObject *parent)
    : QAbstractListModel(parent)
    , m_defaults(std::move(defaults))
{
    m_roles.append(QByteArrayLiteral("key"));
    m_roles.append(QByteArrayLiteral("heading"));
    for (const QByteArray &role : roles) {
        if (role != "key" && role != "heading")
            m_roles.append(role);
    }
    if (!m_defaults.contains(kHeading))
        m_defaults.insert(kHeading, false);
}

int KeyedRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KeyedRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int roleIndex = role - KeyRole;
    if (roleIndex < 0 || roleIndex >= m_roles.size())
        return {};
    return m_rows.at(index.row()).value(QString::fromLatin1(m_roles.at(roleIndex)));
}

QHash<int, QByteArray> KeyedRowsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype i = 0; i < m_roles.size(); ++i)
        names.insert(KeyRole + int(i), m_roles.at(i));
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

bool KeyedRowsModel::isHeading(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).value(kHeading).toBool();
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

QVariant KeyedRowsModel::value(int row, const QByteArray &role) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).value(QString::fromLatin1(role))
                                           : QVariant();
}

void KeyedRowsModel::update(int row, const QVariantMap &values)
{
    QVariantMap &current = m_rows[row];
    QList<int> changed;
    for (qsizetype i = 0; i < m_roles.size(); ++i) {
        const QString name = QString::fromLatin1(m_roles.at(i));
        const QVariant a = current.value(name);
        const QVariant b = values.value(name);
        // Equal numbers of another type (1 and 1.0) still count as a change for the view.
        if (a != b || a.metaType() != b.metaType())
            changed.append(KeyRole + int(i));
    }
    current = values;
    if (!changed.isEmpty())
        Q_EMIT dataChanged(index(row), index(row), changed);
}

void KeyedRowsModel::move(int from, int to)
{
    // `to` is the row the moved one ends up in front of, counted before the move.
    if (to == from || to == from + 1)
        return;
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to);
    const int at = to > from ? to - 1 : to;
    m_rows.move(from, at);
    m_keys.move(from, at);
    endMoveRows();
}

void KeyedRowsModel::insert(int at, const QList<QVariantMap> &rows)
{
    if (rows.isEmpty())
        return;
    beginInsertRows(QModelIndex(), at, at + int(rows.size()) - 1);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        m_rows.insert(at + i, rows.at(i));
        m_keys.insert(at + i, rows.at(i).value(kKey).toString());
    }
    endInsertRows();
}

void KeyedRowsModel::sync(const QList<QVariantMap> &input)
{
    const int before = int(m_rows.size());
    QList<QVariantMap> wanted;
    wanted.reserve(input.size());
    QHash<QString, int> target; // key -> its (first) place in the new list
    for (const QVariantMap &row : input) {
        const QString key = row.value(kKey).toString();
        if (!target.contains(key))
            target.insert(key, int(wanted.size()));
        wanted.append(completed(row));
    }

    // 1. Drop the rows that are gone (and repeats of a key), one contiguous run at a time.
    QList<bool> stays(m_rows.size(), false);
    QSet<QString> seen;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const QString &key = m_keys.at(i);
        stays[i] = target.contains(key) && !seen.contains(key);
        seen.insert(key);
    }
    for (int last = int(m_rows.size()) - 1; last >= 0;) {
        if (stays.at(last)) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !stays.at(first - 1))
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.remove(first, last - first + 1);
        m_keys.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }

    // 2. The rows in the longest run whose new places increase stay put; every other row moves
    //    once, straight to its place among the rows already in order.
    const int n = int(m_rows.size());
    const auto count = static_cast<std::size_t>(n);
    std::vector<int> places(count);
    for (int i = 0; i < n; ++i)
        places[std::size_t(i)] = target.value(m_keys.at(i));
    QList<int> tails; // tails[k]: the row ending the best increasing run of length k + 1
    std::vector<int> previous(count, -1);
    for (int i = 0; i < n; ++i) {
        const auto pos = std::lower_bound(tails.begin(), tails.end(), places[std::size_t(i)],
            [&](int row, int place) { return places[std::size_t(row)] < place; });
        const qsizetype k = pos - tails.begin();
        previous[std::size_t(i)] = k > 0 ? tails.at(k - 1) : -1;
        if (k == tails.size())
            tails.append(i);
        else
            tails[k] = i;
    }
    QHash<QString, int> settled; // key -> place, of the rows already in order
    QList<int> moving;           // places of the rows to move
    {
        std::vector<bool> inRun(count, false);
        for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous[std::size_t(i)])
            inRun[std::size_t(i)] = true;
        for (int i = 0; i < n; ++i) {
            if (inRun[std::size_t(i)])
                settled.insert(m_keys.at(i), places[std::size_t(i)]);
            else
                moving.append(places[std::size_t(i)]);
        }
    }
    std::sort(moving.begin(), moving.end());
    for (const int place : std::as_const(moving)) {
        const QString key = wanted.at(place).value(kKey).toString();
        int from = -1;
        int to = 0; // just after the last settled row that comes before it
        for (int i = 0; i < n; ++i) {
            if (m_keys.at(i) == key)
                from = i;
            else if (const auto it = settled.constFind(m_keys.at(i));
                     it != settled.cend() && *it < place)
                to = i + 1;
        }
        move(from, to);
        settled.insert(key, place);
    }

    // 3. Walk the new list: update the rows in place, insert the new ones in runs.
    for (int i = 0; i < int(wanted.size());) {
        const QString key = wanted.at(i).value(kKey).toString();
        if (i < m_rows.size() && m_keys.at(i) == key && target.value(key) == i) {
            update(i, wanted.at(i));
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < wanted.size()) {
            const QString next = wanted.at(end).value(kKey).toString();
            if (i < m_rows.size() && m_keys.at(i) == next && target.value(next) == end)
                break;
            ++end;
        }
        insert(i, wanted.mid(i, end - i));
        i = end;
    }
    Q_ASSERT(m_rows.size() == wanted.size());

    if (int(m_rows.size()) != before)
        Q_EMIT countChanged();
}
