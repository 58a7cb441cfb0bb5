/*
 * Shows one area's count sheet from the repository and passes what is typed, applied or discarded
 * back to it. The page keeps the followed count's id, the typing errors and the options;
 * recompute() reads the figures again and fills both row models and the state texts. The id comes
 * from setCounted(), or from recompute() when a count is already open, and apply(), discard() and
 * exportDifferences() do nothing without it.
 */
#include "screens/count_screen.h"

#include "base/clock.h"
#include "base/text_format.h"
#include "export/export_file.h"
#include "export/inventory_export.h"
#include "screens/area_screen.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

const QList<QByteArray> kRoles { "categoria", "itemId", "nombre", "unidad", "contado", "sistema", "error" };
const QVariantMap kDefaults { { u"categoria"_s, QString() }, { u"itemId"_s, -1 }, { u"nombre"_s, QString() },
    { u"unidad"_s, QString() }, { u"contado"_s, QString() }, { u"sistema"_s, QString() },
    { u"error"_s, QString() } };
const QList<QByteArray> kDifferenceRoles { "itemId", "nombre", "contado", "sistema", "diferencia", "valor" };

// Takes the area values to run from 0 without gaps: with five areas, 0 to 4 would pass and 5 or -1
// would not.
bool validArea(int area)
{
    return area >= 0 && area < int(kAllAreas.size());
}

// A figure with its unit, as the page shows it ("12,5 KG").
QString withUnit(double value, const QString &unidad)
{
    return TextFormat::grouped(value) + QLatin1Char(' ') + unidad;
}

QString signedWithUnit(double value, const QString &unidad)
{
    return (value > 0 ? u"+"_s : QString()) + withUnit(value, unidad);
}

// The minus goes before the currency text, so a negative amount is formatted as positive: -12
// becomes "-" and the text of 12.
QString signedMoney(double value)
{
    return value < 0 ? u"-"_s + TextFormat::currency(-value) : u"+"_s + TextFormat::currency(value);
}

} // namespace

CountScreenModel::CountScreenModel(QObject *parent)
    : ScreenModel(parent)
    , m_rows(new KeyedRowsModel(kRoles, kDefaults, this))
    , m_differences(new KeyedRowsModel(kDifferenceRoles, {}, this))
{
}

// An invalid value is ignored, which keeps the cast below within the enum. The id must go before
// recompute(), which would otherwise keep following the count of the area being left.
void CountScreenModel::setArea(int area)
{
    if (m_area == area || !validArea(area))
        return;
    m_area = Area::Value(area);
    m_countId.reset();
    m_errors.clear();
    Q_EMIT areaChanged();
    recompute();
}

QString CountScreenModel::title() const
{
    return u"Conteo físico · "_s + label(InventoryArea(m_area));
}

void CountScreenModel::setShowSystem(bool show)
{
    if (m_showSystem == show)
        return;
    m_showSystem = show;
    Q_EMIT showSystemChanged();
    recompute();
}

bool CountScreenModel::isAdmin() const
{
    return auth() && auth()->isAdmin();
}

const PhysicalCount *CountScreenModel::followed() const
{
    if (!repository())
        return nullptr;
    return m_countId ? repository()->countById(*m_countId) : nullptr;
}

// Blank text writes nothing: it clears the product's error and leaves a figure kept earlier as it
// was. Text that cannot be read, or that sensibleCount() refuses, also leaves the held figure
// alone and puts its words in m_errors.
QString CountScreenModel::setCounted(int itemId, const QString &text)
{
    if (!repository() || !auth() || !auth()->sede())
        return {};
    InventoryItem *item = repository()->itemById(itemId);
    if (!item || item->sede() != *auth()->sede())
        return {};
    QString problem;
    if (!text.trimmed().isEmpty()) {
        const std::optional<double> value = TextFormat::parseNumber(text);
        if (!value || !InventoryRepository::sensibleCount(*value)) {
            problem = u"Escribe una cantidad de 0 en adelante"_s;
        } else {
            const PhysicalCount *line = followed();
            // Typing 12 over a held 12 is not written again. When the count is no longer enCurso
            // even the same figure goes to the store, so that its answer reaches the person.
            const CountLine *held = line ? line->lineOf(itemId) : nullptr;
            // Leaving a field without changing it keeps nothing new.
            if (!held || held->contado != *value || line->estado != CountState::enCurso) {
                // m_countId is empty for the first figure; the id that comes back is followed from
                // then on, so later figures go to the same count.
                const std::optional<int> id
                    = repository()->recordCount(item, *value, auth()->userNameText(), m_countId);
                if (id)
                    m_countId = id;
                else
                    problem = repository()->lastError();
            }
        }
    }
    if (problem.isEmpty())
        m_errors.remove(itemId);
    else
        m_errors.insert(itemId, problem);
    recompute();
    return problem;
}

QString CountScreenModel::apply()
{
    const PhysicalCount *count = followed();
    if (!count || !auth())
        return {};
    // The role travels with the request, and a missing one is passed as a plain user, the lesser
    // right.
    const std::optional<InventoryRepository::CountOutcome> outcome
        = repository()->applyCount(count->id, auth()->role().value_or(UserRole::user), auth()->userNameText());
    if (!outcome)
        return repository()->lastError();
    QString words = outcome->ajustes == 1 ? u"Conteo aplicado: 1 ajuste"_s
                                          : u"Conteo aplicado: %1 ajustes"_s.arg(TextFormat::count(outcome->ajustes));
    if (outcome->sinContar > 0)
        words += u" · %1 sin contar (no se tocan)"_s.arg(TextFormat::count(outcome->sinContar));
    if (outcome->releido)
        words += u" · se releyeron cifras cambiadas en otra terminal"_s;
    Q_EMIT applied();
    return words;
}

QString CountScreenModel::discard()
{
    const PhysicalCount *count = followed();
    if (!count || !auth())
        return {};
    if (!repository()->discardCount(count->id, auth()->role().value_or(UserRole::user), auth()->userNameText()))
        return repository()->lastError();
    // The id stays set, so recompute() goes on following this count and can say that it was
    // closed.
    Q_EMIT discarded();
    return u"Conteo descartado"_s;
}

void CountScreenModel::recompute()
{
    if (!repository() || !auth() || !auth()->sede())
        return;
    const InventorySede sede = *auth()->sede();
    const InventoryArea area = InventoryArea(m_area);
    // A count started elsewhere (or before this page) is gone on with.
    if (!m_countId) {
        // Looked for only while no count is followed. A followed count stays so after it is
        // closed, which is how closedText gets its words, until setArea() lets go of it.
        if (const PhysicalCount *open = repository()->countInProgress(sede, area))
            m_countId = open->id;
    }
    const PhysicalCount *count = followed();
    // Both are needed, as showSystem can be set while the person signed in is not an
    // administrator.
    const bool shown = m_showSystem && isAdmin();

    QList<QVariantMap> rows;
    for (const QList<InventoryItem *> &items : AreaScreenModel::sheetOrder(*repository(), sede, area)) {
        const QString &categoria = items.first()->categoria();
        // The prefixes keep the two kinds of key apart: a category named "12" gets "h:12" and
        // product 12 gets "i:12".
        rows.append({ { u"key"_s, u"h:"_s + categoria }, { u"heading"_s, true }, { u"categoria"_s, categoria } });
        for (const InventoryItem *item : items) {
            const CountLine *line = count ? count->lineOf(item->id()) : nullptr;
            // contado takes the exact text, not the grouped one of withUnit(): setCounted()
            // compares the parsed field with the held figure, and a rounded text would pass for a
            // change.
            rows.append({ { u"key"_s, u"i:"_s + QString::number(item->id()) },
                { u"itemId"_s, item->id() },
                { u"nombre"_s, item->nombre() },
                { u"unidad"_s, item->unidad() },
                { u"contado"_s, line ? TextFormat::exact(line->contado) : QString() },
                { u"sistema"_s, shown ? u"En sistema: "_s + withUnit(item->stockActual(), item->unidad()) : QString() },
                { u"error"_s, m_errors.value(item->id()) } });
        }
    }
    m_rows->sync(rows);

    QString progress;
    QString closed;
    QString summary;
    QList<QVariantMap> differences;
    if (count && count->estado != CountState::enCurso) {
        // StoreError only lends its wording here; no store call has failed. A state other than
        // enCurso and aplicado reads as discarded.
        closed = StoreError{count->estado == CountState::aplicado ? StoreError::Kind::countApplied
                                                                  : StoreError::Kind::countDiscarded,
                            {}, {}}
                     .message();
    }
    if (count) {
        progress = AreaScreenModel::countLineOf(*repository(), *count);
        const InventoryRepository::CountReview review = repository()->reviewCount(count->id);
        for (const InventoryRepository::CountDifference &d : review.diferencias) {
            const QString &unidad = d.item->unidad();
            // sistema is the figure held by the count's review, whereas the rows above show
            // stockActual as it is now, so the two can differ. A missing valor reads "Sin precio",
            // not zero.
            differences.append({ { u"key"_s, QString::number(d.item->id()) },
                { u"itemId"_s, d.item->id() },
                { u"nombre"_s, d.item->nombre() },
                { u"contado"_s, u"Contado: "_s + withUnit(d.contado, unidad) },
                { u"sistema"_s, u"En sistema al contar: "_s + withUnit(d.sistema, unidad) },
                { u"diferencia"_s, signedWithUnit(d.diferencia, unidad) },
                { u"valor"_s, d.valor ? signedMoney(*d.valor) : u"Sin precio"_s } });
        }
        summary = u"%1 con diferencia · %2 iguales · %3 sin contar (no se tocan)"_s.arg(
            TextFormat::count(review.diferencias.size()), TextFormat::count(review.iguales),
            TextFormat::count(review.sinContar));
        if (review.retirados > 0)
            summary += u" · %1 retirados (no se tocan)"_s.arg(TextFormat::count(review.retirados));
    } else {
        progress = u"Escribe lo contado de cada producto; se guarda al salir de cada campo."_s;
    }
    // Synced outside the branch above, so that without a count the empty list clears the
    // differences shown before.
    m_differences->sync(differences);
    const bool hasCount = count && !count->lineas.isEmpty();
    // One signal serves the four values, sent after they are all set and not at all when none has
    // changed.
    if (progress != m_progress || closed != m_closedText || summary != m_summary || hasCount != m_hasCount) {
        m_progress = progress;
        m_closedText = closed;
        m_summary = summary;
        m_hasCount = hasCount;
        Q_EMIT stateChanged();
    }
}

// Spaces in the branch's name become hyphens; without a branch that part is left out.
QString CountScreenModel::differencesFileName(bool xlsx) const
{
    const auto sede = auth() ? auth()->sede() : std::nullopt;
    QString name = QStringLiteral("conteo-") + label(InventoryArea(m_area)).toLower();
    if (sede)
        name += QLatin1Char('-') + label(*sede).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    return name + QLatin1Char('-') + Clock::now().date().toString(Qt::ISODate)
        + (xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv"));
}

QString CountScreenModel::exportDifferences(const QUrl &file, bool xlsx)
{
    const PhysicalCount *count = followed();
    if (!count || !repository())
        return {};
    const InventoryRepository::CountReview review = repository()->reviewCount(count->id);
    const std::optional<QString> failed = ExportFile::write(ExportFile::localPath(file), [&](QIODevice &device) {
        return xlsx ? InventoryExport::writeCountXlsx(review, device) : InventoryExport::writeCountCsv(review, device);
    });
    if (failed)
        return ExportFile::failureMessage(*failed);
    return QStringLiteral("Diferencias del conteo exportadas a ") + file.fileName();
}
