#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its data: in memory (nothing chosen), or the store named by
// `--datos` on the command line or, failing that, by the `datos` key of the setting file. The
// choice is made once per process, before the first window; every repository made afterwards
// uses it.
namespace StoreSetting {

struct Choice
{
    // The store's location; empty for in memory.
    QString location;
    // Why the choice cannot be used (an unreadable or malformed setting); empty when it can.
    QString problem;

    [[nodiscard]] bool inMemory() const { return location.isEmpty() && problem.isEmpty(); }
    // Whether the location names a base on a server (else a file, or nothing).
    [[nodiscard]] bool onServer() const;
};

// The setting file: fogarel.conf in the application's configuration folder, beside
// credentials.json.
[[nodiscard]] QString settingFilePath();

// The choice from a `--datos` value (when given, it wins) and the setting file at `settingFile`.
[[nodiscard]] Choice resolve(const QString &commandLineValue, bool commandLineGiven,
                             const QString &settingFile);

// The process's choice (in memory until set).
[[nodiscard]] const Choice &current();
void setCurrent(const Choice &choice);

// The window's title for the process's choice: the program's name, and the store's name when
// there is one ("Fogarel · Inventario — cocina.db").
[[nodiscard]] QString windowTitle();

} // namespace StoreSetting
