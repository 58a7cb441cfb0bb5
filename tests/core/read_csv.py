#!/usr/bin/python3
"""Reads a CSV file with Python's own csv module, as a spreadsheet user's script would, and
prints its rows as JSON (one list of cells per row) for the export suites to compare.

The file must start with the UTF-8 byte-order mark; it is read with the 'utf-8-sig' codec and
newline='' as the csv module asks, so line breaks inside quoted cells come back as written."""
import csv
import json
import sys

with open(sys.argv[1], "rb") as raw:
    if raw.read(3) != b"\xef\xbb\xbf":
        sys.exit("no UTF-8 byte-order mark")
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f, strict=True))
json.dump(rows, sys.stdout, ensure_ascii=True)
