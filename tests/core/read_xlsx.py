#!/usr/bin/python3
"""Reads an .xlsx workbook with openpyxl, as a spreadsheet user's script would, and prints its
first worksheet as JSON for the export suites to compare:

  {"sheet": title, "freeze": the top-left cell of the scrolling part ("A2"), "formulas": how
   many cells of the sheet's XML hold a formula, "widths": [width of column A, B, ...],
   "rows": [[cell, ...], ...]}

where each cell is {"type": "text" | "number" | "date" | "empty", "value": ..., "bold": bool,
"format": its number format}; a date's value is "YYYY-MM-DD HH:MM:SS", a number's a float."""
import datetime
import json
import re
import sys
import zipfile

import openpyxl
from openpyxl.utils import get_column_letter

path = sys.argv[1]
book = openpyxl.load_workbook(path)
sheet = book.worksheets[0]


def unescaped(text):
    """The text as Excel shows it: the file format writes characters XML cannot hold (a carriage
    return) as "_xHHHH_", and a literal "_x" that looks like one as "_x005F_x"; openpyxl leaves
    both as they are in the file."""
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)


def cell_of(cell):
    value = cell.value
    out = {"bold": bool(cell.font and cell.font.b), "format": cell.number_format}
    if value is None:
        out.update(type="empty", value=None)
    elif isinstance(value, datetime.datetime):
        out.update(type="date", value=value.strftime("%Y-%m-%d %H:%M:%S"))
    elif isinstance(value, bool):
        out.update(type="bool", value=value)
    elif isinstance(value, (int, float)):
        out.update(type="number", value=float(value))
    elif isinstance(value, str):
        out.update(type="text" if cell.data_type == "s" else "formula", value=unescaped(value))
    else:
        out.update(type=type(value).__name__, value=str(value))
    return out


rows = [[cell_of(c) for c in row] for row in sheet.iter_rows()]
widths = []
for index in range(1, sheet.max_column + 1):
    dimension = sheet.column_dimensions.get(get_column_letter(index))
    widths.append(dimension.width if dimension is not None else None)

# Formulas as the file holds them: an <f> element in the worksheet's XML.
with zipfile.ZipFile(path) as archive:
    names = [n for n in archive.namelist() if re.fullmatch(r"xl/worksheets/sheet\d+\.xml", n)]
    formulas = sum(len(re.findall(rb"<f[ >/]", archive.read(n))) for n in names)

json.dump({"sheet": sheet.title, "freeze": sheet.freeze_panes, "formulas": formulas,
           "widths": widths, "rows": rows}, sys.stdout, ensure_ascii=True)
