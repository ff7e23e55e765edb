#!/usr/bin/python3
"""Prints each header cell of an .xls workbook's first sheet with its font colour and its column's
number format, one per line: TEXT<TAB>COLOUR<TAB>FORMAT.

COLOUR is the font's colour as #rrggbb from the workbook's palette, or "auto"; FORMAT is the
format a cell typed anywhere in that column takes ("@" for text, "General" ...).
"""
import sys

import xlrd


def main(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    for col in range(sheet.ncols):
        cell = sheet.cell(0, col)
        font = book.font_list[book.xf_list[cell.xf_index].font_index]
        rgb = book.colour_map.get(font.colour_index)
        colour = "#%02x%02x%02x" % rgb if rgb else "auto"
        info = sheet.colinfo_map.get(col)
        column_xf = book.xf_list[info.xf_index] if info else None
        number_format = book.format_map[column_xf.format_key].format_str if column_xf else "General"
        print("%s\t%s\t%s" % (cell.value, colour, number_format))


if __name__ == "__main__":
    main(sys.argv[1])
