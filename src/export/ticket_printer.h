#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Sends a saved PDF to paper through the system: CUPS's `lp` when it is installed (the file to
// the default printer), otherwise, or when `lp` fails, the PDF opened in the desktop's viewer to
// be printed from there. No printer code of its own. The program and its arguments go to the
// process as a list, never through a shell.
class TicketPrinter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~TicketPrinter() override;

    // Prints `pdfPath` as a job named `title`; finished() tells how it went. A print still
    // running is left to end first (false then, and nothing else happens).
    bool print(const QString &pdfPath, const QString &title);
    [[nodiscard]] bool busy() const { return m_process != nullptr; }
    // Why the last ticket was neither printed nor opened ("no está instalado lp … y no hay
    // ningún programa para abrir PDF"); empty when it was one or the other. Its file stays.
    [[nodiscard]] const QString &unprintedReason() const { return m_unprinted; }

    // Opens a file or a folder with the desktop's handler (or the test's opener); false when
    // nothing could.
    static bool open(const QUrl &url);

    // The `lp` to run (a path; empty for "not installed"), instead of the one on the PATH.
    static void setLpForTesting(std::optional<QString> program);
    // What opens a file instead of the desktop's handler; answers whether it could.
    static void setOpenerForTesting(std::function<bool(const QUrl &)> opener);

    // How long `lp` may take to accept the job.
    static constexpr int kLpTimeoutMs = 15000;

Q_SIGNALS:
    // The outcome, as a message for the person at the screen.
    void finished(const QString &message);
    // The ticket at `path` could be neither printed nor opened, for `reason` (before finished()).
    void unprinted(const QString &reason, const QString &path);

private:
    void lpDone(bool ok, const QString &why);
    void openInstead(const QString &why);

    QPointer<QProcess> m_process;
    QString m_path;
    QString m_unprinted;
};
