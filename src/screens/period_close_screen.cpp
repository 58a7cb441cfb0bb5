/*
 * Shows what closing the open period of the signed-in branch would cover, and closes it.
 * recompute() derives the number, the span, the area lines and the question from the repository
 * and announces them with one figuresChanged(). close() works on the branch, not on those figures,
 * and uses m_numero only for its message. The error text has its own signal and is changed by
 * close() alone, so a recompute leaves the last refusal in place.
 */
#include "screens/period_close_screen.h"

#include "base/clock.h"
#include "base/text_format.h"

using namespace Qt::StringLiterals;

PeriodCloseScreenModel::PeriodCloseScreenModel(QObject *parent)
    : ScreenModel(parent)
{
}

bool PeriodCloseScreenModel::isAdmin() const
{
    return auth() && auth()->isAdmin();
}

QString PeriodCloseScreenModel::joinedNames(const QStringList &names)
{
    // An empty list gives an empty string, since value(0) does not need the element to exist.
    if (names.size() < 2)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(u", "_s) + u" y "_s + names.last();
}

void PeriodCloseScreenModel::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

QString PeriodCloseScreenModel::close()
{
    if (!repository() || !auth() || !auth()->sede())
        return {};
    // Copied before the close, because a recompute() that runs once the period is closed moves
    // m_numero on to the next one.
    const int numero = m_numero;
    if (!repository()->closePeriod(*auth()->sede(), auth()->role().value_or(UserRole::user), auth()->userNameText())) {
        setError(repository()->lastError());
        return {};
    }
    setError({});
    Q_EMIT closed();
    return u"Periodo %1 cerrado"_s.arg(numero);
}

void PeriodCloseScreenModel::recompute()
{
    // Cleared first, so that without a repository, an administrator or a branch the page gets 0
    // and empty texts instead of the previous branch's figures.
    m_numero = 0;
    m_desdeText.clear();
    m_hastaText.clear();
    m_productsText.clear();
    m_areaLines.clear();
    m_uncounted.clear();
    m_question.clear();
    if (repository() && isAdmin() && auth()->sede()) {
        const InventorySede sede = *auth()->sede();
        // The close's figures are read while the page is looked at, so that the close itself
        // asks the store only for what moved since.
        repository()->prepareOpenPeriod(sede);
        std::optional<QDateTime> desde;
        int numero = 1;
        // The open period follows the highest closed number, whatever the list's order: with 1 and
        // 2 closed, numero ends at 3 and desde at the end of period 2. With none closed it stays 1
        // and desde stays empty, which reads as the start.
        for (const StockPeriod &closed : repository()->closedPeriods(sede)) {
            if (closed.numero >= numero) {
                numero = closed.numero + 1;
                desde = closed.hasta;
            }
        }
        m_numero = numero;
        m_desdeText = desde ? u"Desde el "_s + desde->toString(u"dd/MM/yyyy HH:mm"_s) : u"Desde el inicio"_s;
        m_hastaText = u"Hasta ahora ("_s + Clock::now().toString(u"dd/MM/yyyy HH:mm"_s) + u")"_s;
        const qsizetype products = repository()->itemsForSede(sede).size();
        m_productsText = products == 1 ? u"1 producto"_s : u"%1 productos"_s.arg(TextFormat::count(products));
        for (const InventoryArea area : kAllAreas) {
            const PhysicalCount *count = repository()->lastAppliedCount(sede, area);
            // A count applied at the very instant of the last close belongs to the open period.
            // Without an earlier close, any applied count with a closing time will do.
            if (count && count->cerradoEn && (!desde || *count->cerradoEn >= *desde)) {
                m_areaLines.append(label(area) + u": conteo aplicado el "_s
                                   + count->cerradoEn->toString(u"dd/MM HH:mm"_s));
            } else {
                m_uncounted.append(label(area));
                m_areaLines.append(label(area)
                                   + (desde ? u": sin conteo desde el último cierre"_s : u": sin conteo aplicado"_s));
            }
        }
        if (m_uncounted.isEmpty()) {
            m_question = u"Se cierra el periodo %1 y cada producto empieza el siguiente con su stock actual."
                         u" ¿Cerrar periodo?"_s.arg(numero);
        } else {
            const QString names = joinedNames(m_uncounted);
            // The verb agrees with the number of areas: "Barra no tiene…", but "Barra y Servicio
            // no tienen…".
            const bool several = m_uncounted.size() > 1;
            m_question = names + (several ? u" no tienen"_s : u" no tiene"_s) + u" un conteo aplicado"_s
                + (desde ? u" desde el último cierre"_s : QString()) + u". ¿Cerrar igual?"_s;
        }
    }
    Q_EMIT figuresChanged();
}
