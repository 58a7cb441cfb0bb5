#pragma once

#include "screens/screen_model.h"
#include "state/inventory_repository.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Logic of "Registrar uso" and "Registrar merma", pushed over an item of the signed-in branch
// for anyone signed in there: the quantity used or thrown away (what happened, in the product's
// unit, never a total) and, for a waste, its reason from a short list or in the person's own
// words; the stock it would leave, live; the save. The screen holds the typed texts.
class ItemOutputScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
    // A waste (with its reason) rather than a use.
    Q_PROPERTY(bool waste READ waste WRITE setWaste NOTIFY wasteChanged)
    Q_PROPERTY(bool found READ found NOTIFY recomputed)
    Q_PROPERTY(QString title READ title NOTIFY recomputed)
    Q_PROPERTY(QString nombre READ nombre NOTIFY recomputed)
    Q_PROPERTY(QString stockLine READ stockLine NOTIFY recomputed)
    Q_PROPERTY(QString cantidadLabel READ cantidadLabel NOTIFY recomputed)
    Q_PROPERTY(QString saveText READ saveText NOTIFY recomputed)
    Q_PROPERTY(QStringList reasons READ reasons CONSTANT)
    // The quantity as it is typed, and the stock it would leave ("Stock después: 14,5 KG").
    Q_PROPERTY(QString cantidadInput READ cantidadInput WRITE setCantidadInput NOTIFY previewChanged)
    Q_PROPERTY(QString previewText READ previewText NOTIFY previewChanged)
    // Under the quantity and the reason after a save that could not take them; empty otherwise.
    Q_PROPERTY(QString cantidadError READ cantidadError NOTIFY errorsChanged)
    Q_PROPERTY(QString reasonError READ reasonError NOTIFY errorsChanged)

public:
    explicit ItemOutputScreenModel(QObject *parent = nullptr);

    [[nodiscard]] int itemId() const { return m_itemId; }
    void setItemId(int id);
    [[nodiscard]] bool waste() const { return m_waste; }
    void setWaste(bool waste);
    [[nodiscard]] bool found() const { return item() != nullptr; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString nombre() const;
    [[nodiscard]] QString stockLine() const;
    [[nodiscard]] QString cantidadLabel() const;
    [[nodiscard]] QString saveText() const;
    [[nodiscard]] static QStringList reasons();
    [[nodiscard]] QString cantidadInput() const { return m_cantidadInput; }
    void setCantidadInput(const QString &text);
    [[nodiscard]] QString previewText() const { return m_preview; }
    [[nodiscard]] QString cantidadError() const { return m_cantidadError; }
    [[nodiscard]] QString reasonError() const { return m_reasonError; }

    // The quantity typed: a number above 0 and within the fields' largest, or nothing.
    [[nodiscard]] static std::optional<double> quantityOf(const QString &text);

    // Checks the quantity and, for a waste, the reason (its place in reasons(); the last,
    // "Otro", takes `otherText`); a text refused leaves its field's message and saves nothing.
    // When they pass, records the use or the waste and, when it is saved, emits saved(). Returns
    // the message bar's text ("" when a field refused it).
    Q_INVOKABLE QString save(const QString &cantidadText, int reasonIndex, const QString &otherText);

    void recompute() override;

Q_SIGNALS:
    void itemIdChanged();
    void wasteChanged();
    void recomputed();
    void previewChanged();
    void errorsChanged();
    void saved();

private:
    [[nodiscard]] InventoryItem *item() const;
    void updatePreview();
    void setErrors(const QString &cantidad, const QString &reason);

    int m_itemId = -1;
    bool m_waste = false;
    InventoryItem *m_item = nullptr;
    // The item's version when the page was opened: a save over figures changed since is refused.
    std::optional<qint64> m_formVersion;
    QString m_cantidadInput;
    QString m_preview;
    QString m_cantidadError;
    QString m_reasonError;
};
