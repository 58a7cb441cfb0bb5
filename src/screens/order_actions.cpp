#include "screens/order_actions.h"

#include "screens/clicking_screen_model.h"
#include "state/auth_state.h"
#include "state/inventory_repository.h"

namespace {

// Whether `model` can still act on `order`. The buttons exist only in preparation, but a press
// can arrive late (another terminal delivered the order, or it was delivered while the cancel
// question was open): it must neither act nor announce what did not happen.
bool canAct(const ClickingScreenModel &model, const RestaurantOrder *order)
{
    return order && model.repository() && model.auth()
        && order->status() == OrderStatus::enPreparacion;
}

} // namespace

namespace OrderActions {

std::optional<QString> deliver(
    ClickingScreenModel &model, RestaurantOrder *order, Delivered announce)
{
    if (!canAct(model, order))
        return std::nullopt;
    model.playClick();
    InventoryRepository *repository = model.repository();
    const QString mesa = order->mesa();
    // The recipe as it is now is what the delivery deducts.
    const int notDeducted = IngredientMatcher::notDeducted(repository->ingredientBreakdown(*order));
    if (!repository->markDelivered(order, model.auth()->userNameText()))
        return repository->lastError();
    if (announce == Delivered::namingTheTable)
        return QStringLiteral("Mesa ") + mesa + QStringLiteral(" marcada como entregada")
            + notDeductedText(notDeducted);
    return QStringLiteral("Pedido entregado — inventario actualizado") + notDeductedText(notDeducted);
}

std::optional<QString> cancel(ClickingScreenModel &model, RestaurantOrder *order)
{
    if (!canAct(model, order))
        return std::nullopt;
    model.playClick();
    InventoryRepository *repository = model.repository();
    const QString mesa = order->mesa();
    if (!repository->cancelOrder(order))
        return repository->lastError();
    return QStringLiteral("Pedido de mesa ") + mesa + QStringLiteral(" cancelado");
}

QString notDeductedText(int count)
{
    if (count <= 0)
        return {};
    return count == 1 ? QStringLiteral(" · 1 ingrediente sin descontar (unidad distinta)")
                      : QStringLiteral(" · %1 ingredientes sin descontar (unidad distinta)").arg(count);
}

QString cancelPrompt(const QString &mesa)
{
    return QStringLiteral("Se cancelará el pedido de la mesa ") + mesa
        + QStringLiteral(". Esta acción no se puede deshacer.");
}

} // namespace OrderActions
