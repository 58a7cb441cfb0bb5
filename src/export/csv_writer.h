#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QIODevice;

// Writes a CSV file row by row onto a device, as RFC 4180 reads it: fields separated by ",",
// rows ended by CRLF, a field holding a comma, a double quote, CR or LF written between double
// quotes with its quotes doubled. The file starts with the UTF-8 byte-order mark, so spreadsheet
// programs read the accents. Rows are gathered in a small buffer and handed to the device in
// pieces: a file of any length never lives in memory whole.
//
// Two kinds of cells:
// - text: written as stored, except that a text starting with "=", "+", "-", "@", a tab or a
//   carriage return gets a single quote in front. Spreadsheets would otherwise take such a
//   cell for a formula (a note typed as "=HYPERLINK(…)" would become a live link); the quote
//   makes them show it as text, and the rest of the text is kept byte for byte.
// - number: the shortest plain decimal that reads back as the same double, with "." as the
//   decimal separator and no thousands separator or exponent ("12.5", "-3", "0.0001"). Never
//   quoted, so a negative figure stays a number. An absent number (no price) or one that is not
//   finite is an empty cell.
class CsvWriter
{
public:
    // Writes the byte-order mark at once.
    explicit CsvWriter(QIODevice &device);

    void text(const QString &value);
    void number(double value);
    void number(std::optional<double> value);
    // Ends the current row.
    void endRow();
    // Hands what is buffered to the device; false when the device refused any of it (since the
    // last flush or before).
    bool flush();
    [[nodiscard]] bool failed() const { return m_failed; }

    // A text cell's field as written: made inert for spreadsheets, then quoted when needed.
    [[nodiscard]] static QString textField(const QString &value);
    // A number's field as written.
    [[nodiscard]] static QString numberField(double value);

private:
    void separate();
    void append(const QString &field);

    QIODevice &m_device;
    QByteArray m_buffer;
    bool m_rowStarted = false;
    bool m_failed = false;
};
