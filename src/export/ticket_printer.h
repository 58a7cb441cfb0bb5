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

    // The `lp` to run (a path; empty for "not installed"), instead of the one on the PATH.
    static void setLpForTesting(std::optional<QString> program);
    // What opens a file instead of the desktop's handler; answers whether it could.
    static void setOpenerForTesting(std::function<bool(const QUrl &)> opener);

    // How long `lp` may take to accept the job.
    static constexpr int kLpTimeoutMs = 15000;

Q_SIGNALS:
    // The outcome, as a message for the person at the screen.
    void finished(const QString &message);

private:
    void lpDone(bool ok, const QString &why);
    void openInstead(const QString &why);

    QPointer<QProcess> m_process;
    QString m_path;
};
