#include "screens/item_output_screen.h"

#include "base/text_format.h"
#include "screens/field_messages.h"
#include "services/sound_service.h"
#include "widgets/item_tile.h"

ItemOutputScreenModel::ItemOutputScreenModel(QObject *parent)
    : ScreenModel(parent)
{
}

void ItemOutputScreenModel::setItemId(int id)
{
    if (m_itemId == id)
        return;
    m_itemId = id;
    m_formVersion.reset();
    Q_EMIT itemIdChanged();
    recompute();
}

void ItemOutputScreenModel::setWaste(bool waste)
{
    if (m_waste == waste)
        return;
    m_waste = waste;
    Q_EMIT wasteChanged();
    recompute();
}

InventoryItem *ItemOutputScreenModel::item() const
{
    return repository() ? m_item : nullptr;
}

QString ItemOutputScreenModel::title() const
{
    return m_waste ? QStringLiteral("Registrar merma") : QStringLiteral("Registrar uso");
}

QString ItemOutputScreenModel::nombre() const
{
    const InventoryItem *it = item();
    return it ? it->nombre() : QString();
}

QString ItemOutputScreenModel::stockLine() const
{
    const InventoryItem *it = item();
    return it ? QStringLiteral("Stock actual: ") + ItemTileText::formatQty(it->stockActual(), it->unidad())
              : QString();
}

QString ItemOutputScreenModel::cantidadLabel() const
{
    const InventoryItem *it = item();
    const QString what = m_waste ? QStringLiteral("Cantidad perdida") : QStringLiteral("Cantidad usada");
    return it ? QStringLiteral("%1 (%2)").arg(what, it->unidad()) : what;
}

QString ItemOutputScreenModel::saveText() const
{
    return m_waste ? QStringLiteral("Registrar merma") : QStringLiteral("Registrar uso");
}

QStringList ItemOutputScreenModel::reasons()
{
    QStringList out = InventoryRepository::wasteReasons();
    out.last() += QStringLiteral(": …");
    return out;
}

std::optional<double> ItemOutputScreenModel::quantityOf(const QString &text)
{
    const std::optional<double> value = TextFormat::parseNumber(text);
    if (!value || !(*value > 0))
        return std::nullopt;
    return value;
}

void ItemOutputScreenModel::setCantidadInput(const QString &text)
{
    if (m_cantidadInput == text)
        return;
    m_cantidadInput = text;
    updatePreview();
}

void ItemOutputScreenModel::updatePreview()
{
    QString preview;
    if (const InventoryItem *it = item()) {
        const std::optional<double> cantidad = quantityOf(m_cantidadInput);
        preview = cantidad
            ? QStringLiteral("Stock después: ")
                + ItemTileText::formatQty(it->stockActual() - *cantidad, it->unidad())
            : QString();
    }
    if (preview == m_preview)
        return;
    m_preview = preview;
    Q_EMIT previewChanged();
}

void ItemOutputScreenModel::setErrors(const QString &cantidad, const QString &reason)
{
    if (m_cantidadError == cantidad && m_reasonError == reason)
        return;
    m_cantidadError = cantidad;
    m_reasonError = reason;
    Q_EMIT errorsChanged();
}

QString ItemOutputScreenModel::save(const QString &cantidadText, int reasonIndex, const QString &otherText)
{
    InventoryItem *it = item();
    // Only the person signed in at the item's branch records what happened to it.
    if (!it || !auth() || !auth()->userName() || !auth()->sede())
        return {};
    const std::optional<double> cantidad = quantityOf(cantidadText);
    QString cantidadError;
    if (!cantidad)
        cantidadError = TextFormat::parseNumber(cantidadText) ? QStringLiteral("Escribe una cantidad mayor que 0")
                                                              : FieldMessages::notANumber();
    QString reason;
    QString reasonError;
    if (m_waste) {
        const QStringList listed = InventoryRepository::wasteReasons();
        if (reasonIndex < 0 || reasonIndex >= listed.size())
            reasonError = QStringLiteral("Elige el motivo de la merma");
        else if (reasonIndex == listed.size() - 1)
            reason = otherText.trimmed();
        else
            reason = listed.at(reasonIndex);
        if (reasonError.isEmpty() && reason.isEmpty())
            reasonError = QStringLiteral("Escribe el motivo");
    }
    setErrors(cantidadError, reasonError);
    if (!cantidadError.isEmpty() || !reasonError.isEmpty())
        return {};

    SoundService::playClick();
    const QString empleado = auth()->userNameText();
    const InventorySede sede = *auth()->sede();
    const bool done = m_waste ? repository()->recordWaste(it, sede, *cantidad, reason, empleado, m_formVersion)
                              : repository()->recordUse(it, sede, *cantidad, empleado, m_formVersion);
    if (!done) {
        // The page keeps what was typed; after a change by another terminal the stock shown is
        // the new one, and a second save goes through over it.
        if (repository()->lastErrorKind() == StoreError::Kind::changedByOther)
            m_formVersion = repository()->itemVersion(m_itemId);
        return repository()->lastError();
    }
    m_formVersion = repository()->itemVersion(m_itemId);
    Q_EMIT saved();
    return m_waste ? QStringLiteral("Merma registrada") : QStringLiteral("Uso registrado");
}

void ItemOutputScreenModel::recompute()
{
    m_item = repository() ? repository()->itemById(m_itemId) : nullptr;
    if (m_item && !m_formVersion)
        m_formVersion = repository()->itemVersion(m_itemId);
    updatePreview();
    Q_EMIT recomputed();
}
