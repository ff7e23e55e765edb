#!/usr/bin/python3
"""Writes a small .xlsx that inflates to a large or hostile sheet, for the import's bounds.

Usage: make_bomb.py OUT.xlsx KIND MEGABYTES < HEADERS (one caption a line, for row 1)
KIND: inline  - one inline cell whose text runs MEGABYTES without markup
      runs    - one inline cell of MEGABYTES in runs of 1,000 characters
      shared  - MEGABYTES million empty shared strings
      long    - one shared string of 40,000 characters used by cell B2
      nested  - a cell text holding MEGABYTES million nested elements
The parts are written through the compressor in pieces, so the script needs little memory.
"""
import sys
import zipfile

def cell_ref(col, row):
    letters = ""
    n = col + 1
    while n > 0:
        n, rest = divmod(n - 1, 26)
        letters = chr(ord("A") + rest) + letters
    return letters + str(row)


def main(target, kind, amount):
    headers = [line.strip() for line in sys.stdin if line.strip()]
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="xml" ContentType="application/xml"/></Types>')
        z.writestr("xl/workbook.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                   'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
                   '<sheets><sheet name="人事资料" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
                   'Target="worksheets/sheet1.xml"/></Relationships>')
        header = "".join('<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (cell_ref(i, 1), h)
                         for i, h in enumerate(headers))
        start = ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                 '<sheetData><row r="1">' + header + '</row><row r="2"><c r="A2" t="inlineStr"><is><t>0001</t></is></c>')
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as sheet:
            sheet.write(start.encode())
            chunk_chars = 1 << 20
            if kind == "inline":
                sheet.write(b'<c r="B2" t="inlineStr"><is><t>')
                for _ in range(amount):
                    sheet.write(b"A" * chunk_chars)
                sheet.write(b"</t></is></c>")
            elif kind == "runs":
                sheet.write(b'<c r="B2" t="inlineStr"><is>')
                run = b"<r><t>" + b"A" * 1000 + b"</t></r>"
                for _ in range(amount * 1000):
                    sheet.write(run)
                sheet.write(b"</is></c>")
            elif kind == "nested":
                sheet.write(b'<c r="B2" t="inlineStr"><is><t>')
                for _ in range(amount * 1000):
                    sheet.write(b"<x>a" * 1000)
            elif kind == "shared":
                sheet.write('<c r="B2" t="inlineStr"><is><t>甲</t></is></c>'.encode())
            elif kind == "long":
                sheet.write(b'<c r="B2" t="s"><v>0</v></c>')
            sheet.write(b"</row></sheetData></worksheet>")
        if kind in ("shared", "long"):
            with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as strings:
                strings.write(b'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">')
                if kind == "long":
                    strings.write(b"<si><t>" + b"B" * 40000 + b"</t></si>")
                else:
                    for _ in range(amount):
                        strings.write(b"<si/>" * 1000000)
                strings.write(b"</sst>")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
