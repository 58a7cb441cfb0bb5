#pragma once

#include "state/auth_state.h"
#include "state/inventory_repository.h"
#include "screens/screen_model.h"
#include "screens/keyed_rows_model.h"
#include "screens/qml_enums.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The stock list of one area of the signed-in branch: the search text and the status filter go
// in; the rows come out grouped by category (a heading row, then the group's items), in the
// order in which each category first occurs. Recomputed from the repository after every
// notification of either state object.
class QIODevice;

class AreaScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Area::Value area READ area WRITE setArea NOTIFY areaChanged)
    Q_PROPERTY(QString title READ title NOTIFY areaChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool showClear READ showClear NOTIFY searchTextChanged)
    // The one status shown, or Stock::Todos for every status (the "Todos" chip).
    Q_PROPERTY(Stock::Status statusFilter READ statusFilter WRITE setStatusFilter NOTIFY statusFilterChanged)
    Q_PROPERTY(QVariantList filterChips READ filterChips CONSTANT)
    Q_PROPERTY(KeyedRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool noResults READ noResults NOTIFY noResultsChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY noResultsChanged)
    // "Conteo en curso: Cocina · prueba2 · 23 de 159" while a physical count of the area is in
    // progress (on any terminal); empty otherwise.
    Q_PROPERTY(QString countLine READ countLine NOTIFY countLineChanged)

public:
    // Roles of `rows`: heading (a category's heading row, or one of its items), categoria (of a
    // heading), itemId, nombre, stockLine, status (of an item, a Stock::Status).
    explicit AreaScreenModel(QObject *parent = nullptr);

    [[nodiscard]] Area::Value area() const { return m_area; }
    void setArea(int area);
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    [[nodiscard]] bool showClear() const { return !m_searchText.isEmpty(); }
    [[nodiscard]] Stock::Status statusFilter() const { return m_statusFilter; }
    // Anything but a status or Stock::Todos counts as Stock::Todos.
    void setStatusFilter(int status);
    [[nodiscard]] static QVariantList filterChips();
    [[nodiscard]] KeyedRowsModel *rows() const { return m_rows; }
    [[nodiscard]] bool noResults() const { return m_itemCount == 0; }
    [[nodiscard]] int itemCount() const { return m_itemCount; }

    // Items grouped by category: groups in the order of their first item, items in their order.
    [[nodiscard]] static QList<QList<InventoryItem *>> group(const QList<InventoryItem *> &items);
    // The branch's area as the count sheet lists it (and a physical count goes through it):
    // every product of the area, grouped by category.
    [[nodiscard]] static QList<QList<InventoryItem *>> sheetOrder(const InventoryRepository &repository,
                                                                  InventorySede sede, InventoryArea area);
    // The words of countLine for a count of the area: its area, who started it, and how many
    // of the area's products it holds of how many there are.
    [[nodiscard]] static QString countLineOf(const InventoryRepository &repository, const PhysicalCount &count);
    [[nodiscard]] QString countLine() const { return m_countLine; }

    // The items the list shows under the current search and filter, in the list's order
    // (category groups in the order of their first item).
    [[nodiscard]] QList<InventoryItem *> shownItems() const;

    // Writes the shown items as CSV at `file` (replacing it whole or leaving it untouched); the
    // outcome comes as messageRequested(). False when nothing was written.
    Q_INVOKABLE bool exportCsv(const QUrl &file);
    // The same rows as an .xlsx workbook at `file`, figures as numbers.
    Q_INVOKABLE bool exportXlsx(const QUrl &file);
    // Writes the area's count sheet (every product of the area, whatever the search and the
    // filter) as a PDF at `file`; the outcome comes as messageRequested().
    Q_INVOKABLE bool exportCountSheet(const QUrl &file);
    // Names for those files: "stock-cocina-quintalva-2026-03-09.csv",
    // "stock-cocina-quintalva-2026-03-09.xlsx", "conteo-cocina-quintalva-2026-03-09.pdf".
    Q_INVOKABLE QString csvFileName() const;
    Q_INVOKABLE QString xlsxFileName() const;
    Q_INVOKABLE QString countSheetFileName() const;

    // Rebuilds the rows from the repository (called on every change).
    void recompute() override;

Q_SIGNALS:
    void areaChanged();
    void searchTextChanged();
    void statusFilterChanged();
    void noResultsChanged();
    void countLineChanged();
    // A result for the window's message bar.
    void messageRequested(const QString &text);

private:
    [[nodiscard]] QString fileName(const QString &kind, const QString &suffix) const;
    // Writes the shown items at `file` with `write` (a CSV or an .xlsx export), with its message.
    bool exportStock(const QUrl &file, bool (*write)(const QList<InventoryItem *> &, QIODevice &));

    Area::Value m_area = Area::Cocina;
    QString m_searchText;
    Stock::Status m_statusFilter = Stock::Todos;
    KeyedRowsModel *m_rows;
    int m_itemCount = 0;
    QString m_countLine;
};
