// Recipe lines linked to stock items by name: the matching key of a name, each branch's index
// of its items by key, and an order's ingredient breakdown.

#include "state/ingredient_matcher.h"

#include "models/dish.h"
#include "models/inventory_item.h"
#include "models/order.h"

#include <algorithm>

QList<IngredientMatch> IngredientMatcher::breakdown(const RestaurantOrder &order,
                                                  const std::function<const Dish *(int)> &dishById,
                                                  const ItemsOf &items) const
{
    struct Entry
    {
        QString key;
        const DishIngredient *representative;
        double total;
    };
    // Entries in order of first appearance of their key; the hash finds a key's entry.
    std::vector<Entry> entries;
    QHash<QString, qsizetype> indexByKey;

    for (const OrderLine &line : order.lineas()) {
        const Dish *dish = dishById(line.dishId);
        if (!dish)
            continue; // not on the menu: nothing to consume
        for (const DishIngredient &ingredient : dish->ingredientes()) {
            const QString key = normalize(ingredient.nombre());
            const double amount = ingredient.cantidad() * line.cantidad;
            const auto found = indexByKey.constFind(key);
            if (found == indexByKey.cend()) {
                indexByKey.insert(key, qsizetype(entries.size()));
                entries.push_back({key, &ingredient, amount});
            } else {
                Entry &entry = entries[size_t(*found)];
                entry.total += amount;
                entry.representative = &ingredient; // the last line met stands for the key
            }
        }
    }

    QList<IngredientMatch> out;
    out.reserve(qsizetype(entries.size()));
    // The key is the normalised name, so it is looked up as it is.
    const QHash<QString, InventoryItem *> &index = indexFor(order.sede(), items);
    for (const Entry &entry : entries)
        out.append({entry.representative, entry.total, index.value(entry.key, nullptr)});
    // By UTF-16 code unit: upper case before lower case, accented letters after all others.
    std::sort(out.begin(), out.end(), [](const IngredientMatch &a, const IngredientMatch &b) {
        return a.ingrediente->nombre() < b.ingrediente->nombre();
    });
    return out;
}

QString IngredientMatcher::normalize(const QString &text)
{
    // The key is: the text trimmed and lower-cased; "á é í ó ú ñ ü" folded to their base
    // letter; every character other than a-z, 0-9 and the plain space deleted (tabs, line
    // breaks and other white space are deleted, not turned into spaces); runs of spaces
    // collapsed into one; trimmed again.
    //
    // It is done in one pass into one buffer, since matching normalises every product name of
    // a branch for every ingredient. Lower-casing is context-free, so doing it character by
    // character gives the same text as lower-casing the whole; characters other than ASCII,
    // Latin-1 lower case and the seven accented capitals go through QString::toLower, which
    // applies the full mapping ("İ" gives "i" and a combining dot). The first trim needs no
    // step of its own: outer white space is either a plain space, dropped at the ends, or
    // deleted.
    //
    // Every character handed to put() writes at most one character, plus the single space
    // owed to an earlier space that wrote nothing; so the buffer needs one slot per
    // character handed over.
    QString out(text.size(), Qt::Uninitialized);
    QChar *buffer = out.data();
    qsizetype length = 0;
    bool pendingSpace = false;

    const auto put = [&](char16_t c) {
        switch (c) {
        case u'\u00e1': // á
            c = u'a';
            break;
        case u'\u00e9': // é
            c = u'e';
            break;
        case u'\u00ed': // í
            c = u'i';
            break;
        case u'\u00f3': // ó
            c = u'o';
            break;
        case u'\u00fa': // ú
        case u'\u00fc': // ü
            c = u'u';
            break;
        case u'\u00f1': // ñ
            c = u'n';
            break;
        default:
            break;
        }
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            if (pendingSpace && length > 0)
                buffer[length++] = QLatin1Char(' ');
            pendingSpace = false;
            buffer[length++] = QChar(c);
        } else if (c == u' ') {
            pendingSpace = true;
        }
    };

    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'\u00c1': // Á
        case u'\u00c9': // É
        case u'\u00cd': // Í
        case u'\u00d3': // Ó
        case u'\u00da': // Ú
        case u'\u00d1': // Ñ
        case u'\u00dc': // Ü
            put(char16_t(c + 0x20));
            continue;
        default:
            break;
        }
        if (c >= u'A' && c <= u'Z') {
            put(char16_t(c + (u'a' - u'A')));
        } else if (c < 0x80 || (c >= 0xdf && c <= 0xff)) {
            put(c); // no change in lower case
        } else {
            const QString lowered = QString(ch).toLower();
            if (lowered.size() > 1) {
                out.resize(out.size() + lowered.size() - 1); // keeps what was written
                buffer = out.data();
            }
            for (const QChar unit : lowered)
                put(unit.unicode());
        }
    }
    out.truncate(length);
    return out;
}

InventoryItem *IngredientMatcher::find(InventorySede sede, const QString &nombre, const ItemsOf &items) const
{
    return indexFor(sede, items).value(normalize(nombre), nullptr);
}

void IngredientMatcher::add(InventoryItem *item)
{
    if (m_built)
        index(item);
}

void IngredientMatcher::reset()
{
    m_built = false;
    for (auto &index : m_index)
        index.clear();
}

const QHash<QString, InventoryItem *> &IngredientMatcher::indexFor(InventorySede sede,
                                                                   const ItemsOf &items) const
{
    if (!m_built) {
        m_built = true;
        for (InventoryItem *item : items())
            index(item);
    }
    return m_index[std::size_t(sede)];
}

void IngredientMatcher::index(InventoryItem *item) const
{
    // The first item of a name in repository order keeps it.
    QHash<QString, InventoryItem *> &index = m_index[std::size_t(item->sede())];
    const QString key = normalize(item->nombre());
    if (!index.contains(key))
        index.insert(key, item);
}
