#pragma once

#include "models/ingredient_match.h"
#include "models/inventory_sede.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <functional>

class Dish;
class InventoryItem;
class RestaurantOrder;

// Links recipe lines to stock items by name. A name's matching key folds case, accents and
// punctuation (normalize); each branch's items are indexed by key on the first match, the
// first item of a key in catalogue order keeping it, kept up to date by add() and made again
// after reset() (a name corrected, an item retired or brought back). The items are handed over by a function so that the index is built only when asked.
class IngredientMatcher
{
public:
    using ItemsOf = std::function<QList<InventoryItem *>()>;

    // The matching key of an ingredient or product name.
    [[nodiscard]] static QString normalize(const QString &text);
    // The first item of the branch whose key is the name's, or nullptr.
    [[nodiscard]] InventoryItem *find(InventorySede sede, const QString &nombre, const ItemsOf &items) const;
    // An order's ingredients summed by key, each with the branch's item of that key (or none),
    // in order of their names.
    [[nodiscard]] QList<IngredientMatch> breakdown(const RestaurantOrder &order,
                                                   const std::function<const Dish *(int)> &dishById,
                                                   const ItemsOf &items) const;
    // A new item, appended to the catalogue.
    void add(InventoryItem *item);
    // Forgets the index; the next match builds it again from the items.
    void reset();

private:
    const QHash<QString, InventoryItem *> &indexFor(InventorySede sede, const ItemsOf &items) const;
    void index(InventoryItem *item) const;

    mutable std::array<QHash<QString, InventoryItem *>, 2> m_index;
    mutable bool m_built = false;
};
