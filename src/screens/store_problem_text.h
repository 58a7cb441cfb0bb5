#pragma once

#include <QString>

// Why the data could not be opened, as the sign-in page says it: a Spanish sentence, and under
// it the server's own words when they came from the PostgreSQL client library (libpq), whose
// messages are English ("Connection refused", "fe_sendauth: no password supplied"). The common
// ones are said in Spanish here; any other keeps a general sentence, and its words below.
namespace StoreProblemText {

struct Text {
    QString headline; // "No se pudo abrir los datos: el servidor de datos no acepta conexiones…"
    QString detail; // libpq's words on one line, or empty
};

// `openProblem` as the repository gives it; `onServer`: the data were to be on a PostgreSQL
// server (a file's problems are the program's own sentences, kept as they are).
[[nodiscard]] Text describe(const QString &openProblem, bool onServer);

} // namespace StoreProblemText
