#pragma once

#include "screens/keyed_rows_model.h"
#include "screens/qml_enums.h"
#include "screens/screen_model.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The physical count of one area of the signed-in branch: the area's products in the count
// sheet's order, each with what was counted (kept in the store as each field is left), the
// system's figures hidden unless an administrator shows them; and, for an administrator, the
// differences the count would apply, applying them, or discarding the count. Opening the page
// of an area whose count is in progress goes on with it.
class CountScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Area::Value area READ area WRITE setArea NOTIFY areaChanged)
    Q_PROPERTY(QString title READ title NOTIFY areaChanged)
    // Whether the system's figures are shown beside each field (an administrator's choice).
    Q_PROPERTY(bool showSystem READ showSystem WRITE setShowSystem NOTIFY showSystemChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY stateChanged)
    // "Iniciado por prueba2 · 23 de 159 contados", or what to do when nothing is counted yet.
    Q_PROPERTY(QString progress READ progress NOTIFY stateChanged)
    // Whether something is counted: the differences can be looked at.
    Q_PROPERTY(bool hasCount READ hasCount NOTIFY stateChanged)
    // "El conteo ya fue aplicado" (or discarded) when the count this page went on with was
    // closed, here or on another terminal; empty otherwise.
    Q_PROPERTY(QString closedText READ closedText NOTIFY stateChanged)
    Q_PROPERTY(KeyedRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(KeyedRowsModel *differences READ differences CONSTANT)
    // "3 productos con diferencia · 2 iguales · 154 sin contar (no se tocan)".
    Q_PROPERTY(QString summary READ summary NOTIFY stateChanged)

public:
    // Roles of `rows`: heading, categoria (of a heading); itemId, nombre, unidad, contado (the
    // figure kept, as a field starts with it), sistema ("En sistema: 12 KG", shown or not),
    // error (the last thing typed that was not kept). Roles of `differences`: itemId, nombre,
    // contado, sistema, diferencia, valor (the texts of a CountDifference).
    explicit CountScreenModel(QObject *parent = nullptr);

    [[nodiscard]] Area::Value area() const { return m_area; }
    void setArea(int area);
    [[nodiscard]] QString title() const;
    [[nodiscard]] bool showSystem() const { return m_showSystem; }
    void setShowSystem(bool show);
    [[nodiscard]] bool isAdmin() const;
    [[nodiscard]] QString progress() const { return m_progress; }
    [[nodiscard]] bool hasCount() const { return m_hasCount; }
    [[nodiscard]] QString closedText() const { return m_closedText; }
    [[nodiscard]] KeyedRowsModel *rows() const { return m_rows; }
    [[nodiscard]] KeyedRowsModel *differences() const { return m_differences; }
    [[nodiscard]] QString summary() const { return m_summary; }
    // The count the page goes on with (nothing before the first figure is kept).
    [[nodiscard]] std::optional<int> countId() const { return m_countId; }

    // Keeps what was typed for the product; empty text keeps nothing. The words for the
    // person when it was not kept (under the field), else empty.
    Q_INVOKABLE QString setCounted(int itemId, const QString &text);
    // Applies the count (an administrator's): the words of what was done or why not.
    // applied() follows a count applied.
    Q_INVOKABLE QString apply();
    // Discards the count (an administrator's); discarded() follows.
    Q_INVOKABLE QString discard();
    // Writes the count's differences as CSV or as an Excel workbook at `file`, replacing it whole
    // or leaving it untouched; the words of the outcome.
    Q_INVOKABLE QString exportDifferences(const QUrl &file, bool xlsx);
    // Its name: "conteo-cocina-quintalva-2026-03-09.xlsx".
    Q_INVOKABLE QString differencesFileName(bool xlsx) const;

    void recompute() override;

Q_SIGNALS:
    void areaChanged();
    void showSystemChanged();
    void stateChanged();
    void applied();
    void discarded();

private:
    [[nodiscard]] const PhysicalCount *followed() const;

    Area::Value m_area = Area::Cocina;
    bool m_showSystem = false;
    std::optional<int> m_countId;
    QHash<int, QString> m_errors; // by item id
    KeyedRowsModel *m_rows;
    KeyedRowsModel *m_differences;
    QString m_progress;
    bool m_hasCount = false;
    QString m_closedText;
    QString m_summary;
};
