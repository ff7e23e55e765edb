#!/usr/bin/python3
"""Reads a workbook back with openpyxl (an independent reader) and prints what the tests check, as JSON."""
import json
import sys

import openpyxl


def full(ws):
    rows = list(ws.iter_rows())
    return {
        "rows": [[c.value for c in r] for r in rows],
        "formats": [[c.number_format for c in r] for r in rows],
        "fonts": [[[c.font.name, c.font.sz, bool(c.font.b)] for c in r] for r in rows],
        "borders": [[c.border.left.style if c.border and c.border.left else None for c in r] for r in rows],
        "merged": sorted(str(m) for m in ws.merged_cells.ranges),
        "widths": {k: v.width for k, v in ws.column_dimensions.items()},
        "types": [[type(c.value).__name__ for c in r] for r in rows],
        "freeze": ws.freeze_panes,
        "filter": ws.auto_filter.ref,
    }


def summary(ws):
    rows = list(ws.iter_rows(values_only=True))
    return {"count": len(rows), "first": list(rows[0]), "second": list(rows[1]), "last": list(rows[-1])}


def main(path, mode):
    book = openpyxl.load_workbook(path, read_only=(mode == "summary"))
    sheets = []
    for ws in book.worksheets:
        sheet = {"name": ws.title}
        sheet.update(full(ws) if mode == "full" else summary(ws))
        sheets.append(sheet)
    print(json.dumps(sheets, ensure_ascii=False, default=str))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
