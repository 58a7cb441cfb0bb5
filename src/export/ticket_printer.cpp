#include "export/ticket_printer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace {

std::optional<QString> &lpOverride()
{
    static std::optional<QString> program;
    return program;
}

std::function<bool(const QUrl &)> &openerOverride()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

QString lpProgram()
{
    if (lpOverride())
        return *lpOverride();
    return QStandardPaths::findExecutable(QStringLiteral("lp"));
}


// The first line `lp` wrote about its failure, without its own name in front.
QString firstLine(const QByteArray &output)
{
    QString line = QString::fromLocal8Bit(output).trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    if (line.startsWith(QLatin1String("lp:")))
        line = line.mid(3).trimmed();
    return line;
}

} // namespace

TicketPrinter::~TicketPrinter()
{
    // A job still being handed to lp (the page was closed right after "Imprimir") is left to
    // finish on its own; only its answer is no longer awaited.
    if (QProcess *process = m_process) {
        process->disconnect(this);
        process->setParent(nullptr);
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
        connect(process, &QProcess::errorOccurred, process, &QObject::deleteLater);
        if (process->state() == QProcess::NotRunning)
            process->deleteLater();
    }
}

bool TicketPrinter::open(const QUrl &url)
{
    if (openerOverride())
        return openerOverride()(url);
    return QDesktopServices::openUrl(url);
}

void TicketPrinter::setLpForTesting(std::optional<QString> program)
{
    lpOverride() = std::move(program);
}

void TicketPrinter::setOpenerForTesting(std::function<bool(const QUrl &)> opener)
{
    openerOverride() = std::move(opener);
}

bool TicketPrinter::print(const QString &pdfPath, const QString &title)
{
    if (m_process)
        return false;
    m_path = QFileInfo(pdfPath).absoluteFilePath();
    m_unprinted.clear();
    const QString lp = lpProgram();
    if (lp.isEmpty()) {
        openInstead({});
        return true;
    }
    auto *process = new QProcess(this);
    m_process = process;
    process->setProgram(lp);
    // The file's absolute path starts with "/": lp never reads it as an option.
    process->setArguments({QStringLiteral("-t"), title, m_path});
    process->setProcessChannelMode(QProcess::SeparateChannels);
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        const bool ok = status == QProcess::NormalExit && code == 0;
        lpDone(ok, ok ? QString() : firstLine(process->readAllStandardError()));
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart || error == QProcess::Timedout)
            lpDone(false, process->errorString());
    });
    QTimer::singleShot(kLpTimeoutMs, process, [printer = QPointer<TicketPrinter>(this), process] {
        if (process->state() == QProcess::NotRunning)
            return;
        if (printer)
            printer->lpDone(false, QStringLiteral("la impresora no respondió"));
        process->kill();
    });
    process->start(QIODevice::ReadOnly);
    return true;
}

void TicketPrinter::lpDone(bool ok, const QString &why)
{
    if (!m_process)
        return;
    QProcess *process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    process->deleteLater();
    if (ok) {
        Q_EMIT finished(QStringLiteral("Comanda enviada a la impresora"));
        return;
    }
    openInstead(why.isEmpty() ? QStringLiteral("la impresora no aceptó el trabajo") : why);
}

void TicketPrinter::openInstead(const QString &why)
{
    const QString name = QFileInfo(m_path).fileName();
    if (open(QUrl::fromLocalFile(m_path))) {
        Q_EMIT finished(why.isEmpty()
                            ? QStringLiteral("Comanda abierta para imprimir: ") + name
                            : QStringLiteral("No se pudo imprimir (") + why
                                  + QStringLiteral("); comanda abierta: ") + name);
        return;
    }
    // Neither way worked: say why, and where the file is (a folder a person does not see).
    const QString noViewer = QStringLiteral("no hay ningún programa para abrir PDF");
    m_unprinted = why.isEmpty()
        ? QStringLiteral("no está instalado lp (el paquete cups-client) y ") + noViewer
        : QStringLiteral("la impresora no lo aceptó (") + why + QStringLiteral(") y ") + noViewer;
    Q_EMIT unprinted(m_unprinted, m_path);
    Q_EMIT finished(QStringLiteral("No se pudo imprimir la comanda: ") + m_unprinted
                    + QStringLiteral(". Quedó guardada en ") + m_path);
}
