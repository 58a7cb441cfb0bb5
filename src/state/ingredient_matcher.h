#pragma once

#include "models/ingredient_match.h"
#include "models/inventory_sede.h"
#include "models/unit_conversion.h"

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
    // A product's own equivalences between units.
    using EquivalencesOf = std::function<QList<UnitEquivalence>(const InventoryItem &)>;
    // A branch's chosen link for a key: nothing when there is none (the name match holds),
    // otherwise the product, or nullptr for no product on purpose.
    using LinkOf = std::function<std::optional<InventoryItem *>(InventorySede, const QString &key)>;

    // The matching key of an ingredient or product name.
    [[nodiscard]] static QString normalize(const QString &text);
    // The first item of the branch whose key is the name's, or nullptr.
    [[nodiscard]] InventoryItem *find(InventorySede sede, const QString &nombre, const ItemsOf &items) const;
    // An order's ingredients summed by key, each with the branch's item of that key (or none;
    // a chosen link of the branch stands before the name match) and its total converted to the item's unit (see UnitConversion; the same unit in any case
    // is taken as it is), in order of their names.
    [[nodiscard]] QList<IngredientMatch> breakdown(const RestaurantOrder &order,
                                                   const std::function<const Dish *(int)> &dishById,
                                                   const ItemsOf &items,
                                                   const EquivalencesOf &equivalences = {},
                                                   const LinkOf &links = {}) const;
    // The total of `match` in the unit of its item, or nothing when there is no item or no way
    // to its unit.
    [[nodiscard]] static std::optional<double> converted(const IngredientMatch &match,
                                                         const EquivalencesOf &equivalences);
    // How many linked lines of a breakdown cannot be deducted (their unit has no way to the
    // item's).
    [[nodiscard]] static int notDeducted(const QList<IngredientMatch> &breakdown);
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
