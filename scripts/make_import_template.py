#!/usr/bin/python3
"""Writes the Excel import template: one sheet whose first row holds the 49 column headers.

Every column that holds a text is text-formatted for all its rows, not only the
sample's: a clerk's ID card number typed below it would otherwise become a
number of 15 digits in E notation, and "0902" would become 902."""
import sys

import xlwt

HEADERS = [
    "档案号", "编号", "姓名", "曾用名", "性别", "民族", "出生日期", "政治面貌", "入党团时间", "婚姻状况",
    "籍贯", "家族住址", "兴趣爱好", "文化程度", "所学专业", "毕业学校", "毕业时间", "身份证号码", "工种",
    "职称", "职务", "部门", "参加工作时间", "工龄", "入本单位时间", "本单位工龄", "养老保险帐号", "医疗保险帐号",
    "住房公积金帐号", "联系电话", "手机号码", "电子邮件", "转正定级情况", "计划生育情况", "年度考核情况",
    "个人简历", "家庭成员", "学历教育", "奖惩考核", "工作经历", "户口所在地", "户口是否挂靠", "户口挂靠时间",
    "户口迁出时间", "职务任职时间", "职称聘任时间", "工资银行帐号", "登记日期", "登记人",
]
assert len(HEADERS) == 49 and len(set(HEADERS)) == 49
REQUIRED = {"编号", "姓名", "工龄", "登记日期", "本单位工龄", "户口是否挂靠"}
assert REQUIRED <= set(HEADERS)
# The columns the import reads as dates or whole numbers; the sheet may keep those as it likes.
DATES = {"出生日期", "入党团时间", "毕业时间", "参加工作时间", "入本单位时间", "户口挂靠时间", "户口迁出时间",
         "职务任职时间", "职称聘任时间", "登记日期"}
INTEGERS = {"工龄", "本单位工龄"}
assert (DATES | INTEGERS) <= set(HEADERS)

EXAMPLE = {
    "档案号": "DA0001", "编号": "0001", "姓名": "张三", "性别": "男", "民族": "汉族", "出生日期": "1990-05-12",
    "政治面貌": "群众", "婚姻状况": "已婚", "文化程度": "大学本科", "身份证号码": "110101199005120019",
    "部门": "技术部/软件组", "参加工作时间": "2012-07-01", "工龄": "14", "入本单位时间": "2018-03-01",
    "本单位工龄": "8", "户口是否挂靠": "否", "登记日期": "2026-01-05", "登记人": "管理员",
}


def main(target):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("人事资料")
    bold = xlwt.easyxf("font: name 宋体, height 180, bold on; align: horiz centre")
    # Required columns: a row with a number must fill these.
    red = xlwt.easyxf("font: name 宋体, height 180, bold on, colour red; align: horiz centre")
    plain = xlwt.easyxf("font: name 宋体, height 180", num_format_str="@")
    for col, header in enumerate(HEADERS):
        sheet.write(0, col, header, red if header in REQUIRED else bold)
        sheet.write(1, col, EXAMPLE.get(header, ""), plain)
        sheet.col(col).width = 256 * max(10, 2 * len(header) + 4)
        if header not in DATES | INTEGERS:
            sheet.col(col).set_style(plain)
    book.save(target)


if __name__ == "__main__":
    main(sys.argv[1])
