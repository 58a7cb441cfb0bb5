#pragma once

#include <QString>

#include <optional>

class ClickingScreenModel;
class RestaurantOrder;

// Delivering and cancelling a table order while it is in preparation, as both the orders list
// and the order's own page offer them: the check that the order can still take the action, the
// click, the write through the repository and the text to announce; and the question asked
// before a cancel.
namespace OrderActions {

// How a delivery is announced: by its table (the list, where many orders are in view) or as
// the stock brought up to date (the order's own page).
enum class Delivered { namingTheTable, stockUpdated };

// Delivers `order` (one of the signed-in branch's orders, or nullptr) in the name of the person
// signed in to `model`, with `model`'s click, and returns the text to announce: the delivery,
// or the repository's reason when it could not be written. No click and no text when there is
// no order or it has left preparation.
[[nodiscard]] std::optional<QString> deliver(
    ClickingScreenModel &model, RestaurantOrder *order, Delivered announce);
// Cancels `order` (the person has answered the cancel question) in the same way: the click and
// the text to announce, or nothing when there is no order or it has left preparation.
[[nodiscard]] std::optional<QString> cancel(ClickingScreenModel &model, RestaurantOrder *order);

// What a delivery adds when some linked ingredients were not deducted, their unit having no way
// to their product's: " · 2 ingredientes sin descontar (unidad distinta)"; empty for none.
[[nodiscard]] QString notDeductedText(int count);

// The cancel question for the order of a table.
[[nodiscard]] QString cancelPrompt(const QString &mesa);

} // namespace OrderActions
