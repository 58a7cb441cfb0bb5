/*
 * Turns cells into CSV bytes. Each cell call puts the comma due before it, then its encoded field,
 * into one UTF-8 buffer. A buffer that has grown past the limit goes to the device at the end of a
 * row, and the caller's last flush sends the rest. A refused write is remembered for good and
 * stops further writes.
 */
#include "export/csv_writer.h"

#include <QIODevice>
#include <QLocale>

#include <cmath>

namespace {

// Handed to the device whenever the buffer grows past this.
constexpr qsizetype kFlushAt = 64 * 1024;

bool startsLikeFormula(const QString &value)
{
    if (value.isEmpty())
        return false;
    switch (value.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

bool needsQuotes(const QString &value)
{
    for (const QChar c : value) {
        switch (c.unicode()) {
        case ',':
        case '"':
        case '\r':
        case '\n':
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

CsvWriter::CsvWriter(QIODevice &device)
    : m_device(device)
{
    // Room beyond the limit, because the size is checked only at a row's end and the last row may
    // run past it.
    m_buffer.reserve(kFlushAt + 4096);
    m_buffer.append("\xEF\xBB\xBF");
}

QString CsvWriter::textField(const QString &value)
{
    // The single quote goes in before the double quotes are put around, so it ends up inside them:
    // =A1,B1 becomes "'=A1,B1".
    QString field = startsLikeFormula(value) ? QLatin1Char('\'') + value : value;
    if (!needsQuotes(field))
        return field;
    field.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

QString CsvWriter::numberField(double value)
{
    if (!std::isfinite(value))
        return {};
    // -0.0 is written as 0: a spreadsheet shows no sign on zero either.
    if (value == 0)
        return QStringLiteral("0");
    // 'f' with the shortest precision: every digit the double needs to read back exactly, and
    // never an exponent (1e6 is "1000000").
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

void CsvWriter::text(const QString &value)
{
    separate();
    append(textField(value));
}

void CsvWriter::number(double value)
{
    separate();
    append(numberField(value));
}

void CsvWriter::number(std::optional<double> value)
{
    // Separated even when the number is absent, so the empty cell keeps its column.
    separate();
    if (value)
        append(numberField(*value));
}

void CsvWriter::endRow()
{
    m_buffer.append("\r\n");
    m_rowStarted = false;
    if (m_buffer.size() >= kFlushAt)
        flush();
}

bool CsvWriter::flush()
{
    if (!m_buffer.isEmpty() && !m_failed) {
        // A write that takes only part of the buffer counts as a failure too.
        if (m_device.write(m_buffer) != m_buffer.size())
            m_failed = true;
    }
    // Emptied after a failure as well, so later rows don't pile up in memory.
    m_buffer.clear();
    return !m_failed;
}

void CsvWriter::separate()
{
    if (m_rowStarted)
        m_buffer.append(',');
    m_rowStarted = true;
}

void CsvWriter::append(const QString &field)
{
    m_buffer.append(field.toUtf8());
}
