/*
 * Holds the table that ties each permission column to its place in the permission tree, together
 * with the lookup by column and the group list derived from it. The table is built on first use
 * and does not change afterwards, so the references and pointers handed out stay valid while the
 * program runs. Its row order is what the user sees: groups appear in the order of their first
 * row, and items in the order of the rows within their group.
 */
#include "PermissionCatalog.h"

namespace qh {

// Column of table operator, group and item of the permission tree, in tree order.
const std::vector<Permission> &permissionCatalog()
{
    // Column names are plain ASCII and are read elsewhere as Latin-1, while group and item texts
    // must be converted from UTF-8. A column may occur only once, because the lookups stop at the
    // first match. The rows do not depend on each other: "hetong" and "hetong_add" are two
    // separate permissions, and the dashes in the item text are only wording. The permission
    // window builds its tree from this table, so a new row shows up there without further code.
    static const std::vector<Permission> catalog = {
    {"likai", "系统管理", "暂时离开"},
    {"relogin", "系统管理", "重新登陆"},
    {"modifypass", "系统管理", "修改口令"},
    {"addordeloper", "系统管理", "添加或删除操作员"},
    {"quanxianset", "系统管理", "设置操作员权限"},
    {"infoset", "系统管理", "单位信息修改"},
    {"zidingyiset", "系统管理", "自定义项目名称"},
    {"qitaset", "系统管理", "其它参数设置"},
    {"birthalert", "系统管理", "生日提醒"},
    {"grid_set", "系统管理", "设置主表格列显示"},
    {"grid_save", "系统管理", "保存主表格属性"},
    {"biangengjilu", "系统管理", "变更记录"},
    {"nationset", "基本设置", "民族类型设置"},
    {"marrset", "基本设置", "婚姻状况设置"},
    {"zhengset", "基本设置", "政治面貌设置"},
    {"wengset", "基本设置", "文化程度设置"},
    {"zhuanyeset", "基本设置", "所学专业设置"},
    {"lizhiset", "基本设置", "离职原因设置"},
    {"techset", "基本设置", "职称类型设置"},
    {"bussset", "基本设置", "职务类型设置"},
    {"workset", "基本设置", "工种类型设置"},
    {"depaset", "基本设置", "部门类型设置"},
    {"fujianset", "基本设置", "附件类别设置"},
    {"addnew", "档案管理", "档案登记"},
    {"modify", "档案管理", "修改"},
    {"modify_edit_report", "档案管理", "修改--报表修改"},
    {"isdelete", "档案管理", "删除"},
    {"printinfo", "档案管理", "打印"},
    {"searchinfo", "档案管理", "查询"},
    {"export", "档案管理", "导出Excel"},
    {"fromexcel", "档案管理", "Excel导入"},
    {"jisuangl", "档案管理", "重新计算工龄"},
    {"hetong", "档案管理", "劳动合同"},
    {"hetong_add", "档案管理", "劳动合同--新增"},
    {"hetong_edit", "档案管理", "劳动合同--修改"},
    {"hetong_delete", "档案管理", "劳动合同--删除"},
    {"hetong_edit_report", "档案管理", "劳动合同--报表设计"},
    {"pexun", "档案管理", "日常培训"},
    {"pexun_add", "档案管理", "日常培训--新增"},
    {"pexun_edit", "档案管理", "日常培训--修改"},
    {"pexun_delete", "档案管理", "日常培训--删除"},
    {"pexun_edit_report", "档案管理", "日常培训--报表设计"},
    {"zhengjian", "档案管理", "证件资料"},
    {"zhengjian_add", "档案管理", "证件资料--新增"},
    {"zhengjian_edit", "档案管理", "证件资料--修改"},
    {"zhengjian_delete", "档案管理", "证件资料--删除"},
    {"zhengjian_edit_report", "档案管理", "证件资料--报表设计"},
    {"gangwei", "档案管理", "岗位情况"},
    {"gangwei_add", "档案管理", "岗位情况--新增"},
    {"gangwei_edit", "档案管理", "岗位情况--修改"},
    {"gangwei_delete", "档案管理", "岗位情况--删除"},
    {"gangwei_edit_report", "档案管理", "岗位情况--报表设计"},
    {"gongzi", "档案管理", "工资收入"},
    {"gongzi_add", "档案管理", "工资收入--新增"},
    {"gongzi_edit", "档案管理", "工资收入--修改"},
    {"gongzi_delete", "档案管理", "工资收入--删除"},
    {"gongzi_edit_report", "档案管理", "工资收入--报表设计"},
    {"gongshang", "档案管理", "工伤情况"},
    {"gongshang_add", "档案管理", "工伤情况--新增"},
    {"gongshang_edit", "档案管理", "工伤情况--修改"},
    {"gongshang_delete", "档案管理", "工伤情况--删除"},
    {"gongshang_edit_report", "档案管理", "工伤情况--报表设计"},
    {"qingjia", "档案管理", "请销假情况"},
    {"qingjia_add", "档案管理", "请销假情况--请假"},
    {"qingjia_edit", "档案管理", "请销假情况--修改"},
    {"qingjia_delete", "档案管理", "请销假情况--删除"},
    {"qingjia_xiaojia", "档案管理", "请销假情况--销假"},
    {"qingjia_edit_report", "档案管理", "请销假情况--报表设计"},
    {"dangfei", "档案管理", "党费管理"},
    {"dangfei_add", "档案管理", "党费管理--新增"},
    {"dangfei_edit", "档案管理", "党费管理--修改"},
    {"dangfei_delete", "档案管理", "党费管理--删除"},
    {"dangfei_edit_report", "档案管理", "党费管理--报表设计"},
    {"fujian", "档案管理", "档案附件"},
    {"fujian_add", "档案管理", "档案附件--添加和修改"},
    {"fujian_delete", "档案管理", "档案附件--删除"},
    {"diaodong", "档案变动", "员工调动"},
    {"diaodongsearch", "档案变动", "员工调动查询"},
    {"diaodongsearch_delete", "档案变动", "员工调动查询--删除"},
    {"diaodongsearch_edit_report", "档案变动", "员工调动查询--报表设计"},
    {"lizhi", "档案变动", "员工离职"},
    {"lizhisearch", "档案变动", "员工离职查询"},
    {"lizhisearch_delete", "档案变动", "员工离职查询--删除"},
    {"lizhisearch_edit_report", "档案变动", "员工离职查询--报表设计"},
    {"lizhihistory", "档案变动", "离职员工历史档案"},
    {"lizhihistory_delete", "档案变动", "离职员工历史档案--删除"},
    {"lizhihistory_edit_report", "档案变动", "离职员工历史档案--报表设计"},
    {"fuzhi", "档案变动", "员工复职"},
    {"fuzhisearch", "档案变动", "员工复职查询"},
    {"fuzhisearch_delete", "档案变动", "员工复职查询--删除"},
    {"fuzhisearch_edit_report", "档案变动", "员工复职查询--报表设计"},
    {"depatong", "数据统计", "按部门类型统计"},
    {"techtong", "数据统计", "按职称类型统计"},
    {"busstong", "数据统计", "按职务类型统计"},
    {"worktong", "数据统计", "按工种类型统计"},
    {"zhengtong", "数据统计", "按政治面貌统计"},
    {"marrtong", "数据统计", "按婚姻状况统计"},
    {"wengtong", "数据统计", "按文化程度统计"},
    {"zhuanyetong", "数据统计", "按所学专业统计"},
    {"sextong", "数据统计", "按性别类型统计"},
    {"nationtong", "数据统计", "按民族类型统计"},
    {"agetong", "数据统计", "按员工年龄统计"},
    {"gonglintong", "数据统计", "按本单位工龄统计"},
    {"zonggonglintong", "数据统计", "按总工龄统计"},
    {"databuckup", "数据维护", "数据备份"},
    {"datarestore", "数据维护", "数据恢复"},
    {"datacomp", "数据维护", "数据压缩和修复"},
    {"datastart", "数据维护", "数据初始化"},
    {"tongxunlu", "常用工具", "通讯录"},
    {"richangjishi", "常用工具", "日常记事"},
    };
    return catalog;
}

// Compares the whole name, case included, row by row. An unknown column gives null, which a caller
// must test before using the result. The pointer leads into the static table, so the caller does
// not own it.
const Permission *findPermission(const QString &column)
{
    for (const Permission &p : permissionCatalog()) {
        if (column == QLatin1String(p.column))
            return &p;
    }
    return nullptr;
}

// Derives the groups from the rows instead of keeping a second list that could drift from the
// table. The first twelve rows all carry 系统管理: row one adds it, the next eleven are skipped, and
// row thirteen adds 基本设置.
QStringList permissionGroups()
{
    QStringList groups;
    for (const Permission &p : permissionCatalog()) {
        const QString g = QString::fromUtf8(p.group);
        // Testing the whole list, not just the last entry, keeps a group single even if its rows
        // are not adjacent; it then stands where its first row is.
        if (!groups.contains(g))
            groups << g;
    }
    return groups;
}

} // namespace qh
