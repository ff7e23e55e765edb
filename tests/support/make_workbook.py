#!/usr/bin/python3
"""Writes a small workbook for the import tests.

Usage: make_workbook.py OUT.xls|OUT.xlsx  (JSON on standard input)
The JSON is {"rows": [[cell, ...], ...], "first": "name", "other": [[...]]}:
rows fill the first sheet from A1; "other" fills a second sheet, which the
.xlsx writer creates first and then moves behind, so that the sheet file
order and the workbook's order differ. A cell is null (left out), a string
(text), a number, true/false, {"date": "yyyy-mm-dd"} (a date cell) or
{"datetime": "yyyy-mm-ddThh:mm:ss"} (a cell formatted "yyyy-mm-dd hh:mm:ss").
"""
import datetime
import json
import sys


def value_of(cell):
    if isinstance(cell, dict) and "date" in cell:
        return datetime.date.fromisoformat(cell["date"])
    if isinstance(cell, dict) and "datetime" in cell:
        return datetime.datetime.fromisoformat(cell["datetime"])
    return cell


def format_of(cell):
    return "yyyy-mm-dd hh:mm:ss" if "datetime" in cell else "yyyy-mm-dd"


def write_xlsx(target, spec):
    import openpyxl
    book = openpyxl.Workbook()
    other = book.active
    other.title = "其它"
    for row in spec.get("other", []):
        other.append([value_of(c) for c in row])
    sheet = book.create_sheet(spec.get("first", "人事资料"))
    for r, row in enumerate(spec["rows"], start=1):
        for c, cell in enumerate(row, start=1):
            if cell is None:
                continue
            target_cell = sheet.cell(row=r, column=c, value=value_of(cell))
            if isinstance(cell, dict):
                target_cell.number_format = format_of(cell)
    book.move_sheet(sheet, offset=-1)
    if not spec.get("other"):
        book.remove(other)
    book.save(target)


def write_xls(target, spec):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet(spec.get("first", "人事资料"))
    styles = {f: xlwt.easyxf(num_format_str=f) for f in ("yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss")}
    for r, row in enumerate(spec["rows"]):
        for c, cell in enumerate(row):
            if cell is None:
                continue
            if isinstance(cell, dict):
                sheet.write(r, c, value_of(cell), styles[format_of(cell)])
            else:
                sheet.write(r, c, cell)
    if spec.get("other"):
        other = book.add_sheet("其它")
        for r, row in enumerate(spec["other"]):
            for c, cell in enumerate(row):
                other.write(r, c, value_of(cell))
    book.save(target)
    check_xls(target, spec["rows"])


def check_xls(target, rows):
    """Reads the texts back with xlrd: the file holds exactly what was asked."""
    import xlrd
    sheet = xlrd.open_workbook(target).sheet_by_index(0)
    for r, row in enumerate(rows):
        for c, cell in enumerate(row):
            if isinstance(cell, str) and sheet.cell_value(r, c) != cell:
                sys.exit("xlrd reads cell (%d, %d) otherwise than written" % (r, c))


def main(target):
    spec = json.load(sys.stdin)
    (write_xlsx if target.endswith(".xlsx") else write_xls)(target, spec)


if __name__ == "__main__":
    main(sys.argv[1])
