#!/usr/bin/python3
"""Writes the delivered report templates (deliver/report/*.rmf) in the archive's XML template format.

Lists are titled tables of their window's columns; baseinfo.rmf is the personnel record card.
Run it again after changing a layout here; the designer may also edit the files directly.
"""
import os
import sys
from xml.sax.saxutils import escape, quoteattr

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "deliver", "report")

# template: (title, landscape, [(field, caption, weight, memo name or None)], summary memo text or None)
LISTS = {
    "ldht": ("劳动合同一览表", True, [
        ("BID", "编号", 1.0, None), ("Name", "姓名", 1.0, None), ("EmployDate", "入本单位时间", 1.4, "Meo_Indate"),
        ("StartDate", "签订劳动合同时间", 1.5, None), ("EndDate", "劳动合同终止时间", 1.5, None),
        ("Start1", "第一次续签时间", 1.4, None), ("End1", "第一次续签终止时间", 1.75, None),
        ("Start2", "第二次续签时间", 1.4, None), ("End2", "第二次续签终止时间", 1.75, None),
        ("Start3", "第三次续签时间", 1.4, None), ("End3", "第三次续签终止时间", 1.75, None),
        ("Start4", "第四次续签时间", 1.4, None), ("End4", "第四次续签终止时间", 1.75, None),
        ("Start5", "第五次续签时间", 1.4, None), ("End5", "第五次续签终止时间", 1.75, None),
        ("Cizhi", "辞职说明", 1.3, None)], None),
    "peixun": ("日常培训一览表", True, [
        ("BID", "编号", 1.0, None), ("Name", "姓名", 1.0, None), ("Department", "部门", 1.8, "Meo_Dept1"),
        ("EmployDate", "入本单位时间", 1.3, "Meo_rbdwsj"), ("Px_Name", "培训名称", 1.8, None),
        ("Px_StartDate", "起始时间", 1.2, None), ("Px_EndDate", "结束时间", 1.2, None),
        ("Px_Score", "培训成绩", 1.0, None), ("Px_Money#0.00", "培训费用", 1.0, None), ("Px_Memo", "备注", 1.4, None)], None),
    "zhengjian": ("证件资料一览表", True, [
        ("BID", "编号", 1.0, None), ("Name", "姓名", 1.0, None), ("Z_Name", "证件名称", 1.6, None),
        ("Z_ID", "证件编号", 1.6, None), ("Z_Limit", "有效期", 1.0, None), ("Z_Fa", "发放部门", 1.6, None),
        ("Z_Fu1", "第一次复审时间", 1.3, None), ("Z_Fu2", "第二次复审时间", 1.3, None),
        ("Z_Fu3", "第三次复审时间", 1.3, None), ("Z_Fu4", "第四次复审时间", 1.3, None),
        ("Z_GL", "复审说明", 1.5, None)], None),
    "gangwei": ("岗位情况一览表", False, [
        ("BID", "编号", 1.0, None), ("Name", "姓名", 1.0, None), ("EmployDate", "入本单位时间", 1.3, "Meo_Indate"),
        ("G_XinZhi", "岗位性质", 1.4, None), ("G_Date", "从事本岗位时间", 1.3, None),
        ("G_Shuming", "岗位说明", 1.8, None), ("G_Memo", "备注", 1.2, None)], None),
    "gongzi": ("工资收入一览表", True, [
        ("BID", "编号", 1.0, None), ("Name", "姓名", 1.0, None), ("Department", "部门", 1.8, "Meo_Dept1"),
        ("EmployDate", "入本单位时间", 1.3, "Meo_Indate")] + [
        ("Gz%d#0.00" % m, "%d月" % m, 0.8, None) for m in range(1, 13)], None),
    "gongshang": ("工伤情况一览表", True, [
        ("BID", "编号", 1.0, None), ("Name", "姓名", 1.0, None), ("Department", "部门", 1.8, "Meo_Dept1"),
        ("EmployDate", "入本单位时间", 1.3, "Meo_Indate"), ("Shang_Date", "受伤时间", 1.2, None),
        ("Shang_Degree", "受伤程度", 1.2, None), ("Xiuyang_Date", "休养时间", 1.2, None),
        ("Hui_Degree", "恢复程度", 1.2, None), ("SG_Date", "上岗时间", 1.2, None)], None),
    "qingjia": ("请销假一览表", True, [
        ("BID", "编号", 1.0, None), ("Name", "姓名", 1.0, None), ("Department", "部门", 1.8, "Meo_Dept1"),
        ("EmployDate", "入本单位时间", 1.3, "Meo_Rbdwsj"), ("Qjrq", "请假日期", 1.2, None), ("Qjts", "请假天数", 0.9, None),
        ("Yuanyin", "请假原因", 1.6, None), ("Pizhunren", "批准领导", 1.0, None), ("Xjrq", "销假日期", 1.2, None),
        ("Zt", "是否销假", 1.0, None)], None),
    "dangfei": ("党费缴纳一览表", True, [
        ("BID", "编号", 1.0, None), ("Name", "姓名", 1.0, None), ("Department", "部门", 1.8, "Meo_Dept1"),
        ("EmployDate", "入本单位时间", 1.3, "Meo_Indate"), ("JF_StartDate", "缴费起始时间", 1.3, None),
        ("JF_EndDate", "缴费截止时间", 1.3, None), ("JF_Money#0.00", "缴费金额", 1.0, None),
        ("Pre_Jfsj", "上次缴费时间", 1.3, None), ("Ljjfcs", "累计缴费次数", 1.1, None), ("Bz", "备注", 1.3, None)], None),
    "diaodong": ("员工调动一览表", True, [
        ("BID", "编号", 1.0, None), ("Name", "姓名", 1.0, None), ("ChangDate", "调动日期", 1.2, None),
        ("OldDeaPart", "原部门", 1.8, None), ("NewDeaPart", "现部门", 1.8, None), ("OldWorkType", "原工种", 1.0, None),
        ("NewWorkType", "现工种", 1.0, None), ("OldTech", "原职称", 1.0, None), ("NewTech", "现职称", 1.0, None),
        ("OldBuss", "原职务", 1.0, None), ("NewBuss", "现职务", 1.0, None), ("Operator", "登记人", 0.9, None),
        ("Memo", "说明", 1.4, None)], None),
    "lizhi": ("员工离职一览表", True, [
        ("BID", "编号", 1.0, None), ("Name", "姓名", 1.0, None), ("LZ_Date", "离职日期", 1.2, None),
        ("LZ_Dept1", "离职前部门", 1.8, None), ("LZ_GZ", "离职前工种", 1.1, None), ("LZ_ZW", "离职前职务", 1.1, None),
        ("LZ_ZC", "离职前职称", 1.1, None), ("LZ_YY", "离职原因", 1.4, None), ("LZ_Reg", "登记人", 0.9, None)], None),
    "fuzhi": ("员工复职一览表", True, [
        ("BID", "编号", 1.0, None), ("Name", "姓名", 1.0, None), ("Lz_Date", "离职日期", 1.2, None),
        ("Lz_Dept1", "离职前部门", 1.6, None), ("Fz_Date", "复职日期", 1.2, None), ("Fz_Dept1", "复职后部门", 1.6, None),
        ("Fz_WorkType", "复职后工种", 1.1, None), ("Fz_Zw", "复职后职务", 1.1, None), ("Fz_Reson", "复职原因", 1.4, None),
        ("Fz_Reg", "登记人", 0.9, None)], None),
    "txl": ("人员通讯录", True, [
        ("name", "姓名", 1.0, None), ("sex", "性别", 0.6, None), ("OfficePhone", "办公电话", 1.3, None),
        ("HomePhone", "住宅电话", 1.3, None), ("MobilePhone", "手机号码", 1.3, None), ("OICQ", "QQ号码", 1.1, None),
        ("Email", "电子邮箱", 1.6, None), ("Memo", "备注", 1.6, None)], "Meo_hj"),
    "rcjs": ("日常记事", False, [
        ("DailyDate", "记事日期", 1.0, None), ("DailyType", "类别", 0.9, None), ("DailyTitle", "标题", 1.6, None),
        ("Memo", "内容", 3.0, None)], "Meo_hj"),
    "birthalert": ("员工生日提醒", False, [
        ("BID", "编号", 1.0, None), ("Name", "姓名", 1.0, None), ("Sex", "性别", 0.6, None),
        ("BirthDate", "出生日期", 1.2, None), ("Department", "部门", 2.5, None)],
        "Meo_hj"),
}

MARGIN = 12.0


def memo(name, x, y, w, h, text, size=9, bold=False, align="left", frame=None, wrap=False):
    attrs = []
    if name:
        attrs.append("name=%s" % quoteattr(name))
    attrs += ['x="%g"' % x, 'y="%g"' % y, 'w="%g"' % w, 'h="%g"' % h, 'font="宋体"', 'size="%g"' % size]
    if bold:
        attrs.append('bold="1"')
    attrs.append('align="%s"' % align)
    if wrap:
        attrs.append('wrap="1"')
    if frame:
        attrs.append('frame="%s"' % frame)
    return "    <memo %s>%s</memo>\n" % (" ".join(attrs), escape(text))


def band(kind, height, objects):
    return '  <band kind="%s" height="%g">\n%s  </band>\n' % (kind, height, "".join(objects))


def page(landscape):
    return '  <page size="A4" orientation="%s" left="%g" top="%g" right="%g" bottom="%g"/>\n' % (
        "landscape" if landscape else "portrait", MARGIN, MARGIN, MARGIN, MARGIN)


def list_template(title, landscape, columns, summary):
    width = (297.0 if landscape else 210.0) - 2 * MARGIN
    total = sum(c[2] for c in columns)
    xs, x = [], 0.0
    for c in columns:
        w = round(width * c[2] / total, 2)
        xs.append((x, w))
        x += w
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n<report version="1">\n', page(landscape)]
    out.append(band("reportTitle", 18, [
        memo("Meo_Title", 0, 0, width, 8, "", size=12, align="center"),
        memo(None, 0, 8, width, 9, title, size=16, bold=True, align="center")]))
    # Wide lists (all five contract renewals) print smaller so that a date fits its column.
    size = 9 if len(columns) <= 12 else 7
    out.append(band("columnHeader", 8, [
        memo(c[3], xs[i][0], 0, xs[i][1], 8, c[1], size=size, bold=True, align="center", frame="all", wrap=True)
        for i, c in enumerate(columns)]))
    out.append(band("masterData", 7, [
        memo(None, xs[i][0], 0, xs[i][1], 7, "[%s]" % c[0], size=size, align="center", frame="all")
        for i, c in enumerate(columns)]))
    if summary:
        out.append(band("reportSummary", 8, [memo(summary, 0, 1, width, 7, "", bold=True)]))
    out.append(band("pageFooter", 8, [
        memo(None, 0, 1, width / 2, 6, "打印日期：[DATE]", size=8),
        memo(None, width / 2, 1, width / 2, 6, "第[PAGE#]页 共[TOTALPAGES]页", size=8, align="right")]))
    out.append("</report>\n")
    return "".join(out)


# The record card: (caption memo, caption, field) in reading order; "wide" rows span the card.
CARD = [
    (None, "编号", "BID"), (None, "姓名", "Name"), ("Meo_Cym", "曾用名", "Cym"), (None, "性别", "Sex"),
    ("Meo_Nation", "民族", "Nation"), ("Meo_Csny", "出生日期", "BirthDate"),
    ("Meo_NativePlace", "籍贯", "NativePlace"), ("Meo_Marriage", "婚姻状况", "Marriage"),
    ("Meo_Polity", "政治面貌", "Polity"), ("Meo_PolityDate", "入党团时间", "PolityDate"),
    ("Meo_Literacy", "文化程度", "Literacy"), ("Meo_Specialty", "所学专业", "Specialty"),
    ("Meo_School", "毕业学校", "School"), ("Meo_Bysj", "毕业时间", "Bysj"),
    ("Meo_CodeID", "身份证号码", "CodeID"), ("Meo_Dah", "档案号", "dah"),
    ("Meo_Phone", "联系电话", "Phone1"), ("Meo_Mobile", "手机号码", "Mobile"),
    ("Meo_Email", "电子邮件", "Email"), ("Meo_Interest", "兴趣爱好", "Interest"),
    ("Meo_JobDate", "参加工作时间", "JobDate"), ("Meo_EmployDate", "入本单位时间", "EmployDate"),
    ("Meo_Department", "部门", "Department"), ("Meo_WorkType", "工种", "WorkType"),
    ("Meo_Technical", "职称", "Technical"), ("Meo_TechnicalDate", "职称聘任时间", "TechnicalDate"),
    ("Meo_Business", "职务", "Business"), ("Meo_BusinessDate", "职务任职时间", "BusinessDate"),
    ("Meo_Hkgk", "户口是否挂靠", "Hkgk"), ("Meo_Hukou", "户口所在地", "Hukou"),
    ("Meo_Hkgksj", "户口挂靠时间", "hkgksj"), ("Meo_Hkqcsj", "户口迁出时间", "hkqcsj"),
    ("Meo_Gongzi", "工资银行账号", "Gongzi"), ("Meo_Yiliao", "医疗保险账号", "Yiliao"),
    ("Meo_Yanglao", "养老保险账号", "Yanglao"), ("Meo_Zhufang", "住房公积金账号", "Zhufang"),
    ("Meo_Zzdjqk", "转正定级情况", "zzdjqk"), ("Meo_Jhsyqk", "计划生育情况", "jhsyqk"),
]
CARD_WIDE = [("Meo_Address", "家庭住址", "Address", 8), ("Meo_Ndkhqk", "年度考核情况", "ndkhqk", 8),
             ("Meo_grjl", "个人简历", "grjl", 22), ("Meo_jtcy", "家庭成员", "jtcy", 16),
             ("Meo_xljy", "学历教育", "xljy", 16), ("Meo_jckh", "奖惩考核", "jckh", 16),
             ("Meo_gzjl", "工作经历", "gzjl", 22)]


def record_card():
    width = 210.0 - 2 * MARGIN
    photo_w = 32.0
    cap_w, row_h = 24.0, 7.0
    objects = [memo("Meo_Title", 0, 0, width, 8, "", size=12, align="center"),
               memo(None, 0, 8, width, 10, "人事档案卡片", size=18, bold=True, align="center")]
    y0 = 20.0
    objects.append('    <picture name="Pic_Photo" field="photo" x="%g" y="%g" w="%g" h="%g" frame="all"/>\n'
                   % (width - photo_w, y0, photo_w, 6 * row_h))
    grid_w = width - photo_w
    val_w = grid_w / 2 - cap_w
    y = y0
    for i, (name, caption, field) in enumerate(CARD):
        col = i % 2
        row = i // 2
        # beside the photo the rows are narrower; below it they use the whole width
        inner = grid_w if row < 6 else width
        vw = inner / 2 - cap_w
        x = col * (cap_w + vw)
        y = y0 + row * row_h
        objects.append(memo(name, x, y, cap_w, row_h, caption, bold=True, align="center", frame="all"))
        objects.append(memo(None, x + cap_w, y, vw, row_h, "[%s]" % field, frame="all"))
    y = y0 + ((len(CARD) + 1) // 2) * row_h
    for name, caption, field, height in CARD_WIDE:
        objects.append(memo(name, 0, y, cap_w, height, caption, bold=True, align="center", frame="all", wrap=True))
        objects.append(memo(None, cap_w, y, width - cap_w, height, "[%s]" % field, frame="all", wrap=True))
        y += height
    objects.append(memo(None, 0, y + 2, width, 6, "打印日期：[DATE]", size=8, align="right"))
    body = band("masterData", 297.0 - 2 * MARGIN, objects)
    return '<?xml version="1.0" encoding="UTF-8"?>\n<report version="1">\n' + page(False) + body + "</report>\n"


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "baseinfo.rmf"), "w", encoding="utf-8") as f:
        f.write(record_card())
    for name, (title, landscape, columns, summary) in LISTS.items():
        with open(os.path.join(OUT, name + ".rmf"), "w", encoding="utf-8") as f:
            f.write(list_template(title, landscape, columns, summary))


if __name__ == "__main__":
    main()
