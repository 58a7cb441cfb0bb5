#include "export/xlsx_sheet.h"

#include "export/csv_writer.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QTime>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kMinWidth = 8;
constexpr double kMaxWidth = 60;
// "dd/mm/yyyy hh:mm"
constexpr qsizetype kDateWidth = 16;

// Characters as a spreadsheet counts them: a surrogate pair is one.
qsizetype characters(const QString &text)
{
    qsizetype count = text.size();
    for (const QChar c : text)
        count -= c.isLowSurrogate() ? 1 : 0;
    return count;
}

// The text cut to the characters a cell holds, without splitting a surrogate pair.
QString fitted(const QString &text)
{
    if (text.size() <= XlsxSheet::kMaxCellText)
        return text;
    qsizetype kept = 0;
    qsizetype at = 0;
    while (at < text.size() && kept < XlsxSheet::kMaxCellText) {
        at += text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        ++kept;
    }
    return text.left(at);
}

// The file format writes a character XML cannot hold as "_xHHHH_" (libxlsxwriter does so for
// control characters), so a spreadsheet reads any "_xHHHH_" in a text as that character; one
// typed as such is kept by escaping its "_" as "_x005F_".
QString escapedLikeCharacters(const QString &text)
{
    static const QRegularExpression escape(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out = text;
    return out.replace(escape, QStringLiteral("_x005F_\\1"));
}

} // namespace

XlsxSheet::XlsxSheet(const QString &sheetName, const QStringList &header)
{
    if (!m_dir.isValid()) {
        m_failed = true;
        return;
    }
    // libxlsxwriter's own temporary files go in the same folder, removed with it.
    m_tmpdir = QFile::encodeName(m_dir.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_tmpdir.data();
    options.use_zip64 = LXW_TRUE;
    m_workbook = workbook_new_opt(QFile::encodeName(m_dir.filePath(QStringLiteral("libro.xlsx"))).constData(),
                                  &options);
    if (m_workbook)
        m_sheet = workbook_add_worksheet(m_workbook, sheetName.toUtf8().constData());
    if (!m_sheet) {
        m_failed = true;
        return;
    }
    m_bold = workbook_add_format(m_workbook);
    format_set_bold(m_bold);
    m_date = workbook_add_format(m_workbook);
    format_set_num_format(m_date, "dd/mm/yyyy hh:mm");
    worksheet_freeze_panes(m_sheet, 1, 0);
    for (const QString &name : header) {
        check(worksheet_write_string(m_sheet, 0, lxw_col_t(m_column), escapedLikeCharacters(fitted(name)).toUtf8().constData(), m_bold));
        fit(characters(name));
    }
    endRow();
}

XlsxSheet::~XlsxSheet()
{
    // An unfinished workbook is closed all the same (that frees it); its file goes with the
    // temporary folder.
    if (m_workbook)
        workbook_close(m_workbook);
}

void XlsxSheet::check(int error)
{
    if (error != LXW_NO_ERROR)
        m_failed = true;
}

void XlsxSheet::fit(qsizetype characters)
{
    // Past the last row a worksheet holds a cell would be lost (an empty one silently): the
    // sheet fails instead.
    if (m_row >= kMaxRows)
        m_failed = true;
    if (m_widths.size() <= m_column)
        m_widths.resize(m_column + 1, 0);
    m_widths[m_column] = std::max(m_widths.at(m_column), characters);
    ++m_column;
}

void XlsxSheet::text(const QString &value)
{
    if (m_failed)
        return;
    if (!value.isEmpty()) {
        const QString cell = escapedLikeCharacters(fitted(value));
        check(worksheet_write_string(m_sheet, lxw_row_t(m_row), lxw_col_t(m_column), cell.toUtf8().constData(),
                                     nullptr));
    }
    fit(characters(value));
}

void XlsxSheet::number(double value)
{
    number(std::optional<double>(value));
}

void XlsxSheet::number(std::optional<double> value)
{
    if (m_failed)
        return;
    if (value && std::isfinite(*value)) {
        // -0 is written as 0, as the CSV writes it.
        check(worksheet_write_number(m_sheet, lxw_row_t(m_row), lxw_col_t(m_column), *value + 0.0, nullptr));
        fit(CsvWriter::numberField(*value).size());
    } else {
        fit(0);
    }
}

void XlsxSheet::dateTime(const QDate &date, const QTime &time)
{
    if (m_failed)
        return;
    if (!date.isValid() || !time.isValid() || date.year() < 1900 || date.year() > 9999) {
        text(QDateTime(date, time).toString(Qt::ISODate));
        return;
    }
    lxw_datetime when{};
    when.year = date.year();
    when.month = date.month();
    when.day = date.day();
    when.hour = time.hour();
    when.min = time.minute();
    when.sec = time.second();
    check(worksheet_write_datetime(m_sheet, lxw_row_t(m_row), lxw_col_t(m_column), &when, m_date));
    fit(kDateWidth);
}

void XlsxSheet::endRow()
{
    m_column = 0;
    ++m_row;
}

bool XlsxSheet::finish(QIODevice &device)
{
    if (!m_workbook)
        return false;
    if (!m_failed) {
        for (qsizetype column = 0; column < m_widths.size(); ++column) {
            // A little room for the cell's margins and the header's bold.
            const double width = std::clamp(double(m_widths.at(column)) + 2, kMinWidth, kMaxWidth);
            check(worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr));
        }
    }
    // libxlsxwriter does not look at how its writes of the rows' temporary file went: on a full
    // disk it would close a workbook cut short and call it written.
    if (std::FILE *rows = m_sheet->optimize_tmpfile; rows && (std::fflush(rows) != 0 || std::ferror(rows)))
        m_failed = true;
    const lxw_error closed = workbook_close(m_workbook);
    m_workbook = nullptr;
    m_sheet = nullptr;
    if (m_failed || closed != LXW_NO_ERROR) {
        m_failed = true;
        return false;
    }
    QFile file(m_dir.filePath(QStringLiteral("libro.xlsx")));
    if (!file.open(QIODevice::ReadOnly)) {
        m_failed = true;
        return false;
    }
    constexpr qint64 kChunk = 64 * 1024;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty() || device.write(chunk) != chunk.size()) {
            m_failed = true;
            return false;
        }
    }
    return true;
}
