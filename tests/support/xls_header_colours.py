#!/usr/bin/python3
"""Prints each header cell of an .xls workbook's first sheet with its font colour, one per line: TEXT<TAB>COLOUR.

COLOUR is the font's colour as #rrggbb from the workbook's palette, or "auto".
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
        print("%s\t%s" % (cell.value, colour))


if __name__ == "__main__":
    main(sys.argv[1])
