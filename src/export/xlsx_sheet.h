#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class QDate;
class QIODevice;
class QTime;
struct lxw_format;
struct lxw_workbook;
struct lxw_worksheet;

// Writes an .xlsx workbook of one worksheet row by row, for the exports a spreadsheet opens
// with its figures as numbers and its times as dates: a bold header row that stays in view
// (frozen) while the rows scroll, then rows of cells of three kinds:
// - text: always a text cell, also when it starts with "=" (a spreadsheet never takes it for a
//   formula). Longer than a cell holds (32 767 characters) it is cut there.
// - number: a number cell; an absent number (no price) or one that is not finite is left empty.
// - date and time: a real date cell shown as "dd/mm/yyyy hh:mm", of the wall time it is given
//   (the caller gives local time). One the spreadsheet cannot hold as a date (before 1900 or
//   after 9999) is written as text.
// Columns are as wide as their longest cell (within bounds). The rows go to a temporary file
// as they come (libxlsxwriter's constant-memory mode), so a sheet of any length never lives in
// memory whole; finish() puts the finished workbook on a device.
class XlsxSheet
{
public:
    // The worksheet `sheetName` (at most 31 characters, none of []:*?/\) with its header row.
    XlsxSheet(const QString &sheetName, const QStringList &header);
    ~XlsxSheet();
    XlsxSheet(const XlsxSheet &) = delete;
    XlsxSheet &operator=(const XlsxSheet &) = delete;

    void text(const QString &value);
    void number(double value);
    void number(std::optional<double> value);
    void dateTime(const QDate &date, const QTime &time);
    // Ends the current row.
    void endRow();

    // Closes the workbook and copies it onto the device; false when a cell, the workbook or the
    // device failed. Nothing can be added afterwards.
    bool finish(QIODevice &device);
    [[nodiscard]] bool failed() const { return m_failed; }
    // The rows a worksheet holds, the header's included.
    static constexpr qint64 kMaxRows = 1048576;
    // The characters a cell holds.
    static constexpr qsizetype kMaxCellText = 32767;

private:
    void fit(qsizetype characters);
    void check(int error);

    QTemporaryDir m_dir;
    QByteArray m_tmpdir;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_bold = nullptr;
    lxw_format *m_date = nullptr;
    qint64 m_row = 0;
    int m_column = 0;
    // The longest cell of each column so far, in characters.
    QList<qsizetype> m_widths;
    bool m_failed = false;
};
