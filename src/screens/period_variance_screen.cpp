/*
 * Shows theoretical against actual use for one period of the signed-in branch and exports the same
 * figures. The chosen period is held as its number in m_numero, 0 being the open one; the index
 * the page sees is derived from it again on each recompute(). Both setters end in recompute(),
 * which reads the period, works out the variance, and refreshes the texts and the two row models
 * before it emits figuresChanged(). The exports write the stored m_period and m_variance without
 * reading the repository again, so a file agrees with the last recompute.
 */
#include "screens/period_variance_screen.h"

#include "base/clock.h"
#include "export/export_file.h"
#include "export/inventory_export.h"
#include "export/period_report_pdf.h"

#include "base/text_format.h"

#include <QVariantMap>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QList<QByteArray> kAreaRoles { "area", "teorico", "merma", "usoReal", "brecha", "share" };
const QList<QByteArray> kRowRoles { "itemId", "nombre", "area", "teorico", "merma", "uso", "usoReal", "brecha",
    "brechaValor", "share", "marked" };
const QVariantMap kRowDefaults { { u"itemId"_s, -1 }, { u"marked"_s, false } };

QString withUnit(double value, const QString &unidad)
{
    return TextFormat::grouped(value) + QLatin1Char(' ') + unidad;
}

QString signedWithUnit(double value, const QString &unidad)
{
    // Only the plus is added here, as a negative figure brings its own minus. Zero gets no sign.
    return (value > 0 ? u"+"_s : QString()) + withUnit(value, unidad);
}

QString instantText(const QDateTime &at)
{
    return at.toString(u"dd/MM/yyyy HH:mm"_s);
}

QVariantMap totalsRow(const QString &key, const PeriodVariance::Totals &totals)
{
    // The same money texts serve every area; the caller adds the area's name to the returned map.
    return { { u"key"_s, key },
        { u"teorico"_s, TextFormat::currency(totals.teoricoValor) },
        { u"merma"_s, TextFormat::currency(totals.mermaValor) },
        { u"usoReal"_s, TextFormat::currency(totals.realValor) },
        { u"brecha"_s, PeriodVarianceScreenModel::signedMoney(totals.brechaValor) },
        { u"share"_s, PeriodVarianceScreenModel::shareText(totals.share()) } };
}

} // namespace

PeriodVarianceScreenModel::PeriodVarianceScreenModel(QObject *parent)
    : ScreenModel(parent)
    , m_areas(new KeyedRowsModel(kAreaRoles, {}, this))
    , m_rows(new KeyedRowsModel(kRowRoles, kRowDefaults, this))
{
}

bool PeriodVarianceScreenModel::isAdmin() const
{
    return auth() && auth()->isAdmin();
}

void PeriodVarianceScreenModel::setPeriodIndex(int index)
{
    // The index is checked against the labels of the last recompute(), so before the first one no
    // index is accepted.
    if (index == m_periodIndex || index < 0 || index >= m_periodLabels.size() || !repository() || !auth()
        || !auth()->sede())
        return;
    int numero = 0;
    // Index 0 is the open period and keeps numero at 0.
    if (index > 0) {
        const QList<StockPeriod> closed = repository()->closedPeriods(*auth()->sede());
        // Labels run newest first while the list is read as oldest first: with three closed
        // periods, index 1 gives position 2 and index 3 gives position 0. This must stay the
        // mirror of the backward loop in recompute().
        const qsizetype at = closed.size() - index; // newest first after the open one
        // The list is read afresh and may differ in length from the one the labels were made from.
        if (at < 0 || at >= closed.size())
            return;
        numero = closed.at(at).numero;
    }
    // m_periodIndex is left alone here, because recompute() finds it again from the number.
    m_numero = numero;
    recompute();
}

void PeriodVarianceScreenModel::setWithRows(bool withRows)
{
    if (m_withRows == withRows)
        return;
    m_withRows = withRows;
    Q_EMIT withRowsChanged();
    recompute();
}

QString PeriodVarianceScreenModel::periodLabel(const StockPeriod &period)
{
    const QString hasta = period.hasta.toString(u"dd/MM"_s);
    // A period without a starting instant shows only its end.
    const QString span = period.desde ? period.desde->toString(u"dd/MM"_s) + u" – "_s + hasta : u"hasta "_s + hasta;
    return u"Periodo %1 · "_s.arg(period.numero) + span;
}

QString PeriodVarianceScreenModel::signedMoney(double value)
{
    // What rounds to $0 carries no sign.
    if (std::abs(value) < 0.5)
        return TextFormat::currency(0);
    // The magnitude is formatted and the sign put in front, so that it stands before the currency
    // symbol: -300 reads "-$300".
    return value < 0 ? u"-"_s + TextFormat::currency(-value) : u"+"_s + TextFormat::currency(value);
}

// The share is a fraction of one: 0.0314 becomes 31.4, rounds to 31 and is shown as 3,1 %.
QString PeriodVarianceScreenModel::shareText(std::optional<double> share)
{
    if (!share)
        return u"—"_s;
    // Rounded to the tenth shown first, so that 1.5000000000000002 reads "150 %".
    return TextFormat::grouped(std::round(*share * 1000) / 10) + u" %"_s;
}

void PeriodVarianceScreenModel::recompute()
{
    // The open period's label is there even when nothing can be read, so index 0 stays valid.
    QStringList labels { u"Periodo en curso"_s };
    std::optional<StockPeriod> period;
    int index = 0;
    if (repository() && isAdmin() && auth()->sede()) {
        const InventorySede sede = *auth()->sede();
        const QList<StockPeriod> closed = repository()->closedPeriods(sede);
        // The open period needs no match among the closed ones.
        bool found = m_numero == 0;
        for (qsizetype i = closed.size() - 1; i >= 0; --i) {
            labels.append(periodLabel(closed.at(i)));
            if (closed.at(i).numero == m_numero) {
                found = true;
                // The label just appended is the last one, so its position is the index to show.
                index = int(labels.size() - 1);
            }
        }
        // A number the branch does not have, for instance after a change of branch, falls back to
        // the open period. Without a repository, an administrator or a branch this is not reached
        // and the choice is kept.
        if (!found)
            m_numero = 0;
        period = repository()->periodFigures(sede, m_numero);
    }
    m_periodLabels = labels;
    m_periodIndex = index;
    m_period = period;
    // Without a period an empty variance takes its place, so the texts below are still rewritten
    // and nothing remains of the figures shown before.
    m_variance = period ? PeriodVariance::of(*period) : PeriodVariance {};

    if (period) {
        const QString desde = period->desde ? u"Desde el "_s + instantText(*period->desde) : u"Desde el inicio"_s;
        const QString hasta = m_numero == 0 ? u"hasta ahora"_s : u"hasta el "_s + instantText(period->hasta);
        m_spanText = desde + QLatin1Char(' ') + hasta;
    } else {
        m_spanText.clear();
    }
    const PeriodVariance::Totals &sede = m_variance.sede;
    m_teoricoText = TextFormat::currency(sede.teoricoValor);
    m_mermaText = TextFormat::currency(sede.mermaValor);
    m_realText = TextFormat::currency(sede.realValor);
    m_brechaText = signedMoney(sede.brechaValor);
    m_shareText = shareText(sede.share());
    // Uses the threshold of signedMoney(), so a gap shown as $0 is not flagged as a loss: 0.4 is
    // not one, 0.5 is.
    m_brechaLoss = sede.brechaValor >= 0.5;
    m_sinPrecioText = m_variance.sinPrecio == 1 ? u"1 producto sin precio no cuenta en dinero"_s
        : m_variance.sinPrecio > 1
        ? u"%1 productos sin precio no cuentan en dinero"_s.arg(TextFormat::count(m_variance.sinPrecio))
        : QString();

    QList<QVariantMap> areas;
    if (period) {
        for (const InventoryArea area : kAllAreas) {
            // The area's enum value is used as the index into porArea, so the two must keep the
            // same order. It also serves as the row's key.
            QVariantMap row = totalsRow(QString::number(int(area)), m_variance.porArea.at(std::size_t(area)));
            row.insert(u"area"_s, label(area));
            areas.append(row);
        }
    }
    m_areas->sync(areas);

    // Stays empty when rows are not wanted, and the sync below then hands the model an empty list.
    // The variance itself is worked out in both cases.
    QList<QVariantMap> rows;
    if (m_withRows) {
        rows.reserve(m_variance.rows.size());
        for (const PeriodVariance::Row &row : std::as_const(m_variance.rows)) {
            const QString &unidad = row.line.unidad;
            rows.append({ { u"key"_s, QString::number(row.line.itemId) },
                { u"itemId"_s, row.line.itemId },
                { u"nombre"_s, row.line.nombre },
                { u"area"_s, label(row.line.area) },
                { u"teorico"_s, withUnit(row.teorico, unidad) },
                { u"merma"_s, withUnit(row.merma, unidad) },
                { u"uso"_s, withUnit(row.uso, unidad) },
                { u"usoReal"_s, withUnit(row.real, unidad) },
                { u"brecha"_s, signedWithUnit(row.brecha, unidad) },
                { u"brechaValor"_s, row.brechaValor ? signedMoney(*row.brechaValor) : u"Sin precio"_s },
                { u"share"_s, shareText(row.share) },
                { u"marked"_s, row.marked } });
        }
    }
    m_rows->sync(rows);
    Q_EMIT figuresChanged();
}

QString PeriodVarianceScreenModel::exportFileName(const QString &suffix) const
{
    const auto sede = auth() ? auth()->sede() : std::nullopt;
    QString name = m_numero > 0 ? QStringLiteral("periodo-%1").arg(m_numero) : QStringLiteral("periodo-en-curso");
    if (sede)
        name += QLatin1Char('-') + label(*sede).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    // The open period's figures go on changing, so its file name carries the day of the export. A
    // closed period is told apart by its number.
    if (m_numero == 0)
        name += QLatin1Char('-') + Clock::now().date().toString(Qt::ISODate);
    return name + QLatin1Char('.') + suffix;
}

namespace {

// What the message bar says after an export of the period.
QString exportedText(const QUrl &file, const std::optional<QString> &failed)
{
    // A value in failed is the reason for the failure; an empty optional means the file was
    // written.
    if (failed)
        return ExportFile::failureMessage(*failed);
    return QStringLiteral("Informe del periodo exportado a ") + file.fileName();
}

} // namespace

bool PeriodVarianceScreenModel::exportCsv(const QUrl &file)
{
    return exportTable(file, InventoryExport::writePeriodCsv);
}

bool PeriodVarianceScreenModel::exportXlsx(const QUrl &file)
{
    return exportTable(file, InventoryExport::writePeriodXlsx);
}

bool PeriodVarianceScreenModel::exportTable(const QUrl &file, TableWriter write)
{
    // With no figures there is nothing to write: the result is false and no message is sent.
    if (!m_period)
        return false;
    const std::optional<QString> failed = ExportFile::write(ExportFile::localPath(file), [&](QIODevice &device) {
        return write(*m_period, m_variance, device);
    });
    Q_EMIT messageRequested(exportedText(file, failed));
    return !failed;
}

bool PeriodVarianceScreenModel::exportPdf(const QUrl &file)
{
    if (!m_period)
        return false;
    // The PDF writer takes the path itself instead of a device, so it cannot go through
    // exportTable().
    const std::optional<QString> failed = PeriodReportPdf::write(*m_period, m_variance, ExportFile::localPath(file));
    Q_EMIT messageRequested(exportedText(file, failed));
    return !failed;
}
