#!/usr/bin/python3
"""Writes a large workbook quickly: .xlsx straight as XML, .xls through xlwt.

Usage: make_big_sheet.py OUT.xlsx|OUT.xls ROWS MODE  (.xls: at most 65,536 rows)
ROWS counts the sheet's rows, the header included. MODE "people": every row a
registrable employee (numbers P000001 ...); MODE "nameless": rows with a name
but no number, which the import discards.
"""
import os
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from make_import_template import HEADERS  # noqa: E402  the template's 49 headers, in its order


def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(65 + rest) + name
    return name


def text_cell(ref, text):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, text)


def person(n):
    values = {"编号": "P%06d" % n, "姓名": "员工%d" % n, "性别": "男" if n % 2 else "女", "民族": "汉族",
              "出生日期": "19%02d-%02d-%02d" % (60 + n % 40, 1 + n % 12, 1 + n % 28), "部门": "生产部/一车间",
              "工龄": str(n % 30), "本单位工龄": str(n % 10), "户口是否挂靠": "否", "登记日期": "2026-01-05",
              "家族住址": "青禾市长江路%d号" % n, "手机号码": "138%08d" % n}
    return values


def write_xls(target, rows, mode):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("人事资料")
    for c, h in enumerate(HEADERS):
        sheet.write(0, c, h)
    for r in range(1, rows):
        if mode == "people":
            values = person(r)
            for c, h in enumerate(HEADERS):
                if h in values:
                    sheet.write(r, c, values[h])
        else:
            sheet.write(r, 2, "无编号%d" % r)
    book.save(target)


def main(target, rows, mode):
    if target.endswith(".xls"):
        write_xls(target, rows, mode)
        return
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as book:
        book.writestr("[Content_Types].xml",
                      '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                      '<Default Extension="xml" ContentType="application/xml"/>'
                      '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                      '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                      '</Types>')
        book.writestr("_rels/.rels",
                      '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                      '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
                      '</Relationships>')
        book.writestr("xl/workbook.xml",
                      '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
                      '<sheet name="人事资料" sheetId="1" r:id="rId1"/></sheets></workbook>')
        book.writestr("xl/_rels/workbook.xml.rels",
                      '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                      '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
                      '</Relationships>')
        with book.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as sheet:
            sheet.write(b'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
            header = "".join(text_cell(column_name(c) + "1", h) for c, h in enumerate(HEADERS))
            sheet.write(('<row r="1">%s</row>' % header).encode())
            for r in range(2, rows + 1):
                if mode == "people":
                    values = person(r - 1)
                    cells = "".join(text_cell(column_name(c) + str(r), values[h])
                                    for c, h in enumerate(HEADERS) if h in values)
                else:
                    cells = text_cell("C%d" % r, "无编号%d" % r)
                sheet.write(('<row r="%d">%s</row>' % (r, cells)).encode())
            sheet.write(b"</sheetData></worksheet>")


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), sys.argv[3])
