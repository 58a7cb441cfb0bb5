#pragma once

#include "screens/keyed_rows_model.h"
#include "screens/screen_model.h"
#include "state/period_variance.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Theoretical against actual use of the signed-in branch over one period, for an
// administrator: the open period so far or a closed one, the branch's totals in money, the
// totals of each area and one row per product, the largest gap in money first. The open
// period's figures move with every movement, so they are worked out again on each change of
// the repository while the page is shown.
class PeriodVarianceScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY figuresChanged)
    // "Periodo en curso" first, then each closed period newest first ("Periodo 2 · 01/02 – 28/02").
    Q_PROPERTY(QStringList periodLabels READ periodLabels NOTIFY figuresChanged)
    // The period shown: its place in periodLabels (0 for the open one).
    Q_PROPERTY(int periodIndex READ periodIndex WRITE setPeriodIndex NOTIFY figuresChanged)
    // "Desde el 01/02/2026 14:05 hasta ahora", "Desde el inicio hasta el 28/02/2026 20:00".
    Q_PROPERTY(QString spanText READ spanText NOTIFY figuresChanged)
    // The branch's totals in money, signed for the gap, and the gap's share ("3,1 %", "—").
    Q_PROPERTY(QString teoricoText READ teoricoText NOTIFY figuresChanged)
    Q_PROPERTY(QString mermaText READ mermaText NOTIFY figuresChanged)
    Q_PROPERTY(QString realText READ realText NOTIFY figuresChanged)
    Q_PROPERTY(QString brechaText READ brechaText NOTIFY figuresChanged)
    Q_PROPERTY(QString shareText READ shareText NOTIFY figuresChanged)
    // Whether the branch's gap is a loss (more used than the recipes and waste explain).
    Q_PROPERTY(bool brechaLoss READ brechaLoss NOTIFY figuresChanged)
    // "4 productos sin precio no cuentan en dinero", or empty.
    Q_PROPERTY(QString sinPrecioText READ sinPrecioText NOTIFY figuresChanged)
    // Whether the rows are worked out too (the panel's summary needs only the totals).
    Q_PROPERTY(bool withRows READ withRows WRITE setWithRows NOTIFY withRowsChanged)
    Q_PROPERTY(KeyedRowsModel *areas READ areas CONSTANT)
    Q_PROPERTY(KeyedRowsModel *rows READ rows CONSTANT)

public:
    // Roles of `areas`: area (its name), teorico, merma, usoReal, brecha, share (texts). Roles of
    // `rows`: itemId, nombre, area, teorico, merma, uso, usoReal (with the unit), brecha (signed,
    // with the unit), brechaValor (signed money, "Sin precio" without one), share, marked.
    explicit PeriodVarianceScreenModel(QObject *parent = nullptr);

    [[nodiscard]] bool isAdmin() const;
    [[nodiscard]] QStringList periodLabels() const { return m_periodLabels; }
    [[nodiscard]] int periodIndex() const { return m_periodIndex; }
    void setPeriodIndex(int index);
    [[nodiscard]] QString spanText() const { return m_spanText; }
    [[nodiscard]] QString teoricoText() const { return m_teoricoText; }
    [[nodiscard]] QString mermaText() const { return m_mermaText; }
    [[nodiscard]] QString realText() const { return m_realText; }
    [[nodiscard]] QString brechaText() const { return m_brechaText; }
    [[nodiscard]] QString shareText() const { return m_shareText; }
    [[nodiscard]] bool brechaLoss() const { return m_brechaLoss; }
    [[nodiscard]] QString sinPrecioText() const { return m_sinPrecioText; }
    [[nodiscard]] bool withRows() const { return m_withRows; }
    void setWithRows(bool withRows);
    [[nodiscard]] KeyedRowsModel *areas() const { return m_areas; }
    [[nodiscard]] KeyedRowsModel *rows() const { return m_rows; }
    // The number of the period shown (0 for the open one).
    [[nodiscard]] int numero() const { return m_numero; }
    // The figures shown, and their period (nothing before the first recompute or when the
    // store could not be read).
    [[nodiscard]] const std::optional<StockPeriod> &period() const { return m_period; }
    [[nodiscard]] const PeriodVariance &variance() const { return m_variance; }

    // A closed period as its chip and chooser read it: "Periodo 2 · 01/02 – 28/02", the first
    // one "Periodo 1 · hasta 28/02".
    [[nodiscard]] static QString periodLabel(const StockPeriod &period);
    // Money with its sign ("+$1.200", "-$300", "$0").
    [[nodiscard]] static QString signedMoney(double value);
    // A share as a percentage with one decimal ("3,1 %"), "—" for none.
    [[nodiscard]] static QString shareText(std::optional<double> share);

    void recompute() override;

    // Writes the figures shown as CSV, as an Excel workbook or as a PDF report at `file`,
    // replacing it whole or leaving it untouched; the outcome comes as messageRequested().
    Q_INVOKABLE bool exportCsv(const QUrl &file);
    Q_INVOKABLE bool exportXlsx(const QUrl &file);
    Q_INVOKABLE bool exportPdf(const QUrl &file);
    // The export's name: "periodo-2-quintalva.csv", "periodo-en-curso-quintalva-2026-03-09.pdf".
    Q_INVOKABLE QString exportFileName(const QString &suffix) const;

Q_SIGNALS:
    void figuresChanged();
    // A result for the window's message bar.
    void messageRequested(const QString &text);
    void withRowsChanged();

private:
    // Writes the figures shown with `write` (a CSV or an .xlsx writer of InventoryExport).
    using TableWriter = bool (*)(const StockPeriod &, const PeriodVariance &, QIODevice &);
    bool exportTable(const QUrl &file, TableWriter write);

    int m_periodIndex = 0;
    int m_numero = 0;
    bool m_withRows = true;
    QStringList m_periodLabels;
    QString m_spanText;
    QString m_teoricoText;
    QString m_mermaText;
    QString m_realText;
    QString m_brechaText;
    QString m_shareText;
    bool m_brechaLoss = false;
    QString m_sinPrecioText;
    std::optional<StockPeriod> m_period;
    PeriodVariance m_variance;
    KeyedRowsModel *m_areas;
    KeyedRowsModel *m_rows;
};
