#include "screens/team_screen.h"

#include "state/account_book.h"

#include <QStringList>

namespace {

QString two(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QList<InventorySede> sedesOfDetail(const QString &detail)
{
    QList<InventorySede> sedes;
    for (const QString &part : detail.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int value = part.toInt();
        if (value >= 0 && value < int(kAllSedes.size()))
            sedes.append(kAllSedes[std::size_t(value)]);
    }
    return sedes;
}

} // namespace

TeamScreenModel::TeamScreenModel(QObject *parent)
    : QObject(parent)
    , m_rows(new KeyedRowsModel(
          { "name", "role", "sedes", "state", "active", "lastSignIn", "lastChange" }, {}, this))
{
}

void TeamScreenModel::setAuth(AuthState *auth)
{
    if (m_auth == auth)
        return;
    if (m_auth)
        disconnect(m_auth, nullptr, this, nullptr);
    m_auth = auth;
    if (m_auth)
        connect(m_auth, &AuthState::changed, this, &TeamScreenModel::watchBook);
    watchBook();
    Q_EMIT authChanged();
}

void TeamScreenModel::watchBook()
{
    AccountBook *book = m_auth ? m_auth->accountBook() : nullptr;
    if (book != m_book) {
        if (m_book)
            disconnect(m_book, nullptr, this, nullptr);
        m_book = book;
        if (m_book)
            connect(m_book, &AccountBook::changed, this, &TeamScreenModel::recompute);
    }
    recompute();
}

QString TeamScreenModel::when(const QDateTime &at)
{
    return QStringLiteral("%1/%2 · %3:%4")
        .arg(two(at.date().day()), two(at.date().month()), two(at.time().hour()),
            two(at.time().minute()));
}

QString TeamScreenModel::roleLabel(UserRole role)
{
    return role == UserRole::admin ? QStringLiteral("Administrador") : QStringLiteral("Usuario");
}

QString TeamScreenModel::sedesLabel(const QList<InventorySede> &sedes)
{
    QStringList labels;
    for (const InventorySede sede : kAllSedes) {
        if (sedes.contains(sede))
            labels.append(label(sede));
    }
    return labels.isEmpty() ? QStringLiteral("Sin sedes") : labels.join(QStringLiteral(", "));
}

QString TeamScreenModel::changeText(const AccountChange &change)
{
    QString what;
    switch (change.kind) {
    case AccountChange::Kind::created:
        what = QStringLiteral("Cuenta creada");
        break;
    case AccountChange::Kind::role:
        what = QStringLiteral("Rol cambiado a %1").arg(change.detail);
        break;
    case AccountChange::Kind::sedes:
        what = QStringLiteral("Sedes cambiadas a %1").arg(sedesLabel(sedesOfDetail(change.detail)));
        break;
    case AccountChange::Kind::passwordReset:
        what = QStringLiteral("Contraseña restablecida");
        break;
    case AccountChange::Kind::passwordOwn:
        what = QStringLiteral("Contraseña cambiada");
        break;
    case AccountChange::Kind::deactivated:
        what = QStringLiteral("Desactivada");
        break;
    case AccountChange::Kind::reactivated:
        what = QStringLiteral("Reactivada");
        break;
    }
    return QStringLiteral("%1 por %2 · %3").arg(what, change.author, when(change.at));
}

void TeamScreenModel::recompute()
{
    QList<QVariantMap> rows;
    int active = 0;
    if (m_book) {
        for (const StaffAccount &account : m_book->accounts()) {
            const std::vector<AccountChange> newest = m_book->history(account.name, 1);
            active += account.active ? 1 : 0;
            rows.append({
                { QStringLiteral("key"), account.name },
                { QStringLiteral("name"), account.name },
                { QStringLiteral("role"), roleLabel(account.role) },
                { QStringLiteral("sedes"), sedesLabel(account.sedes) },
                { QStringLiteral("state"),
                    account.active ? QStringLiteral("Activa") : QStringLiteral("Desactivada") },
                { QStringLiteral("active"), account.active },
                { QStringLiteral("lastSignIn"),
                    account.lastSignIn
                        ? QStringLiteral("Último ingreso: ") + when(*account.lastSignIn)
                        : QStringLiteral("Nunca ingresó") },
                { QStringLiteral("lastChange"),
                    newest.empty() ? QString() : changeText(newest.front()) },
            });
        }
    }
    m_rows->sync(rows);
    const QString summary = QStringLiteral("%1 personas · %2 activas").arg(rows.size()).arg(active);
    if (summary != m_summary) {
        m_summary = summary;
        Q_EMIT summaryChanged();
    }
}
