/*
 * Turns failures from SQL, the operating system and the store's own checks into one value, a kind
 * with a subject and a detail, and that value into Spanish text for people. fromSql and fromErrno
 * sort engine and system codes into kinds, keeping raw text only where no fixed sentence covers
 * the case. wrapping puts one failure inside another by calling message() on the cause. What
 * subject and detail mean depends on the kind, so whoever builds an error must fill the ones its
 * sentence in message() uses.
 */
#include "store/store_error.h"

#include "store/store_schema.h"

#include <QSqlError>

#include <cerrno>
#include <cstring>

// Tries three readings in order: a SQLite number, then a lost connection, then a general database
// error with the driver's text. A code that is empty or not a number leaves `ok` false and skips
// the SQLite table.
StoreError StoreError::fromSql(const QSqlError &error)
{
    // SQLite's codes are numbers of up to four digits, a server's SQLSTATE five characters. An
    // SQLite code is read first: Qt's SQLite driver labels failed statements connection errors.
    const QString native = error.nativeErrorCode();
    bool ok = false;
    // The low byte of an extended SQLite code is its primary code: 261 & 0xff is 5, so that
    // variant of busy is still reported as locked. A five-character SQLSTATE such as 23505 is all
    // digits too, and only the length test keeps it from being read as a SQLite number.
    const int code = native.size() < 5 ? native.toInt(&ok) & 0xff : 0; // SQLite's primary result code
    // Testing `ok` first keeps a failed SQLite statement, which the driver also labels a
    // connection error, from being reported as a lost server.
    if (!ok && error.type() == QSqlError::ConnectionError)
        return {Kind::connectionLost, {}, error.databaseText().trimmed()};
    if (ok) {
        switch (code) {
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return {Kind::locked, {}, {}};
        case 8: // SQLITE_READONLY
            return {Kind::readOnlyFile, {}, {}};
        case 10: // SQLITE_IOERR
            return {Kind::ioError, {}, {}};
        case 11: // SQLITE_CORRUPT
        case 26: // SQLITE_NOTADB
            // Both codes share a kind because its sentence covers either case, a damaged file or
            // one that is no database.
            return {Kind::corrupt, {}, {}};
        case 13: // SQLITE_FULL
            return {Kind::diskFull, {}, {}};
        case 14: // SQLITE_CANTOPEN
            return {Kind::cannotOpen, {}, {}};
        default:
            // Other SQLite codes go on to the general error below: 2067, a broken unique
            // constraint, gives 19 here and keeps the driver's text.
            break;
        }
    }
    const QString text = error.databaseText().trimmed();
    // The engine's own text is preferred; Qt's combined text stands in when the engine gave none.
    return {Kind::database, {}, text.isEmpty() ? error.text().trimmed() : text};
}

// Expects the errno value itself, so the caller must take it before another call can overwrite it.
// Kinds given here and in fromSql, such as diskFull, read the same to the user whichever layer
// failed.
StoreError StoreError::fromErrno(int code)
{
    switch (code) {
    case EACCES:
    case EPERM:
        return {Kind::noPermission, {}, {}};
    case ENOENT:
        return {Kind::folderMissing, {}, {}};
    case ENOTDIR:
        return {Kind::invalidPath, {}, {}};
    case EROFS:
        return {Kind::readOnlyDisk, {}, {}};
    case ENOSPC:
        return {Kind::diskFull, {}, {}};
    default:
        // strerror answers in the locale's encoding, hence the conversion from local 8-bit.
        return {Kind::system, {}, QString::fromLocal8Bit(std::strerror(code))};
    }
}

// The cause is kept only as finished text, so its kind can no longer be tested afterwards. With
// upgradeFailed, subject "a.db" and a diskFull cause, the message reads "no se pudo preparar a.db:
// el disco está lleno". A kind whose sentence leaves out the detail does not show the cause.
StoreError StoreError::wrapping(Kind kind, const QString &subject, const StoreError &cause)
{
    return {kind, subject, cause.message()};
}

QString StoreError::message() const
{
    switch (kind) {
    case Kind::changedByOther:
        // The subject is compared here, not shown; any value but "dishes", an empty one included,
        // gets the product's wording.
        if (subject == QLatin1String("dishes"))
            return QStringLiteral("Otro usuario cambió este platillo; revisa la receta");
        return QStringLiteral("Otro usuario cambió este producto; revisa las cifras");
    case Kind::orderDelivered:
        return QStringLiteral("Este pedido ya fue entregado");
    case Kind::orderCancelled:
        return QStringLiteral("Este pedido ya fue cancelado");
    case Kind::orderMissing:
        return QStringLiteral("el pedido no existe");
    case Kind::transferClosed:
        return QStringLiteral("el traslado ya fue recibido o anulado");
    case Kind::periodClosed:
        return QStringLiteral("otro administrador ya cerró este periodo");
    case Kind::countApplied:
        return QStringLiteral("El conteo ya fue aplicado");
    case Kind::countDiscarded:
        return QStringLiteral("El conteo ya fue descartado");
    case Kind::purchaseOrderClosed:
        return QStringLiteral("la orden de compra ya fue recibida o cancelada");
    case Kind::purchaseOrderChanged:
        return QStringLiteral("Otro usuario recibió o cambió esta orden de compra; revisa lo que falta");
    case Kind::notPermitted:
        return QStringLiteral("solo un administrador puede hacer este cambio");
    case Kind::invalidChange:
        if (subject == QLatin1String("dishes"))
            return QStringLiteral("los datos del platillo no son válidos");
        return QStringLiteral("los datos del producto no son válidos");
    case Kind::invalidQuantity:
        return QStringLiteral("la cantidad no es válida");
    case Kind::missingReason:
        return QStringLiteral("falta el motivo de la merma");
    case Kind::otherBranch:
        return QStringLiteral("el producto es de la otra sede");
    case Kind::retiredProduct:
        return QStringLiteral("el producto está retirado");
    case Kind::notReversible:
        return QStringLiteral("ese movimiento no se puede anular");
    case Kind::alreadyReversed:
        return QStringLiteral("ese movimiento ya fue anulado");
    case Kind::supplierExists:
        return QStringLiteral("Ya existe un proveedor con ese nombre");
    case Kind::overReceived:
        return QStringLiteral("se recibe más de lo que falta de la orden de compra");
    case Kind::accountExists:
        return QStringLiteral("Ya existe una cuenta con ese nombre");
    case Kind::accountMissing:
        return QStringLiteral("Esa cuenta no existe");
    case Kind::ownAccount:
        return QStringLiteral("No puedes desactivar tu propia cuenta ni quitarte el rol de administrador");
    case Kind::lastAdmin:
        return QStringLiteral("Es el último administrador activo de %1").arg(subject);
    case Kind::notConnected:
        return QStringLiteral("no hay conexión con el servidor de datos");
    case Kind::connectionLost:
        return QStringLiteral("no hay conexión con el servidor de datos (%1)").arg(detail);
    // No answer leaves the outcome of a write unknown, so the text must not say that it failed.
    // StoreContents::storedAfterAll counts such writes when a later reading finds them committed.
    case Kind::notAnswering:
        return QStringLiteral("el servidor de datos no responde (si el cambio llegó a guardarse, "
                              "se verá cuando vuelva la conexión)");
    case Kind::cannotConnect:
        return QStringLiteral("no se pudo conectar con el servidor de datos: %1").arg(detail);
    case Kind::missingDriver:
        // Passing both values in one arg() call fills the places in a single pass, so a percent
        // sign followed by a digit inside the subject is not taken for a place.
        return QStringLiteral("falta el controlador de %1 de Qt (paquete %2)").arg(subject, detail);
    case Kind::noFileGiven:
        return QStringLiteral("no se indicó el archivo");
    case Kind::notARegularFile:
        return QStringLiteral("%1 no es un archivo común").arg(subject);
    case Kind::emptyFile:
        return QStringLiteral("%1: el archivo está vacío; elige uno nuevo o bórralo").arg(subject);
    case Kind::brokenLink:
        return QStringLiteral("%1 es un enlace a algo que no existe (¿falta conectar un disco?)").arg(subject);
    case Kind::linkLoop:
        return QStringLiteral("%1 es un enlace que vuelve sobre sí mismo").arg(subject);
    case Kind::heldByAnother:
        return QStringLiteral("otra ventana de Fogarel está usando %1").arg(subject);
    case Kind::fileGone:
        return QStringLiteral("el archivo de datos ya no está en %1").arg(subject);
    case Kind::folderMissing:
        return QStringLiteral("la carpeta no existe");
    case Kind::invalidPath:
        return QStringLiteral("la ruta no es válida");
    case Kind::noPermission:
        return QStringLiteral("no hay permiso para usar el archivo");
    case Kind::readOnlyDisk:
        return QStringLiteral("el disco es de solo lectura");
    case Kind::readOnlyFile:
        return QStringLiteral("el archivo es de solo lectura");
    case Kind::diskFull:
        return QStringLiteral("el disco está lleno");
    case Kind::ioError:
        return QStringLiteral("error de lectura o escritura en el disco");
    case Kind::locked:
        return QStringLiteral("otro programa tiene el archivo bloqueado");
    case Kind::corrupt:
        return QStringLiteral("el archivo está dañado o no es una base de datos");
    case Kind::cannotOpen:
        return QStringLiteral("no se puede abrir el archivo");
    case Kind::cannotWrite:
        return QStringLiteral("no se puede escribir en %1").arg(subject);
    case Kind::notADataFile:
        return QStringLiteral("%1 no es un archivo de datos de Fogarel (%2)").arg(subject, detail);
    case Kind::foreignData:
        return QStringLiteral("%1 contiene otros datos, no los de Fogarel").arg(subject);
    // Here the detail is the schema number found in the store, shown beside the highest one this
    // program reads.
    case Kind::newerSchema:
        return QStringLiteral("%1 es de una versión más nueva de Fogarel (esquema %2; esta "
                              "versión lee hasta el %3)")
            .arg(subject)
            .arg(detail)
            .arg(StoreSchema::kVersion);
    case Kind::incompleteSchema:
        return QStringLiteral("%1: el archivo no tiene el esquema completo (falta la tabla %2)")
            .arg(subject, detail);
    case Kind::walDropped:
        return QStringLiteral("el registro de escrituras de %1 estaba cortado o dañado: las "
                              "últimas escrituras que guardaba se descartaron; revisa los "
                              "últimos conteos")
            .arg(subject);
    case Kind::upgradeFailed:
        return QStringLiteral("no se pudo preparar %1: %2").arg(subject, detail);
    case Kind::badRow:
        return QStringLiteral("dato no válido en la tabla %1").arg(subject);
    case Kind::badAddress:
        // What is wrong with it, when the reading of the address could say.
        return detail.isEmpty() ? QStringLiteral("la dirección del servidor no es válida") : detail;
    // As with the other address kinds that test the detail, a specific explanation replaces the
    // general sentence entirely.
    case Kind::passwordInAddress:
        return detail.isEmpty() ? QStringLiteral("la contraseña no va en la dirección: guárdala en ~/.pgpass") : detail;
    case Kind::unknownAddressSetting:
        return QStringLiteral("la dirección lleva un ajuste desconocido: %1").arg(detail);
    case Kind::badAddressSetting:
        return QStringLiteral("el ajuste %1 de la dirección no es válido").arg(detail);
    case Kind::badAddressPort:
        return detail.isEmpty() ? QStringLiteral("el puerto de la dirección no es válido") : detail;
    case Kind::addressWithoutBase:
        return detail.isEmpty() ? QStringLiteral("la dirección no indica la base de datos") : detail;
    // These two have no sentence of their own: the user sees the system's or the driver's text as
    // it came.
    case Kind::system:
    case Kind::database:
        return detail;
    }
    // The switch has no default label, so a compiler that warns of unhandled enumerators can point
    // out a new kind without a sentence; until it has one, its bare detail is returned here.
    return detail;
}
