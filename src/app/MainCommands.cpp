/*
 * Describes the commands of the main window as constant tables and looks them up, without running
 * any of them. The command table is the base: a row ties an id to its menu, caption, permission
 * and icon. The tool bar table names its commands by the same id strings, and findMainCommand()
 * turns such an id back into its row. mainMenus() supplies the order of the top-level menus, whose
 * captions also serve as the grouping key in the rows. The tables are constant once built, so
 * callers may share them freely.
 */
#include "MainCommands.h"

namespace qh {

namespace {
// These captions do double duty: they are the text of a menu and the value in a row's menu field
// that assigns the row to it. Because the rows and mainMenus() use the same constants, the two
// match both by pointer and by text; a caption typed out again in a row would group correctly only
// as long as the text stayed identical. The ampersand marks the Qt mnemonic, so (&S) makes S the
// access key. The eight top-level letters S, B, M, C, T, D, L and H are distinct, which a new menu
// has to respect.
constexpr const char *kSystem = "系统管理(&S)";
constexpr const char *kBasic = "基本设置(&B)";
constexpr const char *kArchive = "档案管理(&M)";
constexpr const char *kChanges = "档案变动(&C)";
constexpr const char *kStats = "数据统计(&T)";
constexpr const char *kMaintenance = "数据维护(&D)";
constexpr const char *kTools = "常用工具(&L)";
constexpr const char *kHelp = "帮助(&H)";
// A submenu caption, used in the submenu field of rows whose menu is kSystem. Its mnemonic M is
// the same as that of kArchive, but the two do not clash because they are shown at different
// levels: one in the menu bar, the other inside a menu.
constexpr const char *kOperators = "操作员管理(&M)";
} // namespace

// The table is a function-local static, built on the first call, so it is ready even when the
// caller is itself initialising a static object. The vector is const and never grows, so
// references and pointers to its rows stay valid until the program shuts down, and
// findMainCommand() depends on that.
const std::vector<MainCommand> &mainCommands()
{
    // Ids must stay unique, since lookup stops at the first match. Permissions need not be:
    // documents and docexpiry both use fujian, so a permission does not identify a row. Permission
    // names can also differ from the id, as with databuckup for backup, and have to be kept
    // exactly as spelt. The first row of each menu has no separator before it, which avoids a line
    // at the top. Rows that leave out the ninth value get permissionCheckedByHandler = false;
    // delete and print set it to true.
    static const std::vector<MainCommand> commands = {
        // id, menu, submenu, caption, permission, icon, shortcut, separator before
        {"lock", kSystem, nullptr, "暂时离开(&L)", "likai", "system-lock-screen", nullptr, false},
        {"relogin", kSystem, nullptr, "重新登陆(&G)", "relogin", "system-users", nullptr, false},
        {"modifypass", kSystem, nullptr, "修改口令(&P)", "modifypass", "emblem-readonly", nullptr, false},
        {"operators", kSystem, kOperators, "添加或删除操作员", "addordeloper", "config-users", nullptr, true},
        {"permissions", kSystem, kOperators, "设置操作员权限", "quanxianset", "preferences-system", nullptr, false},
        {"unitinfo", kSystem, nullptr, "单位信息修改(&D)", "infoset", "go-home", nullptr, true},
        {"itemnames", kSystem, nullptr, "自定义项目名称(&Z)", "zidingyiset", "format-text-bold", nullptr, false},
        {"parameters", kSystem, nullptr, "其它参数设置(&Q)", "qitaset", "preferences-desktop", nullptr, false},
        {"changelog", kSystem, nullptr, "变更记录(&H)", "biangengjilu", "edit-find-replace", nullptr, true},
        {"birthdays", kSystem, nullptr, "生日提醒(&B)", "birthalert", "x-office-calendar", nullptr, false},
        {"exit", kSystem, nullptr, "退出系统(&X)", nullptr, "system-log-out", nullptr, true},

        {"nationset", kBasic, nullptr, "民族类型设置(&N)", "nationset", "x-office-spreadsheet", nullptr, false},
        {"marrset", kBasic, nullptr, "婚姻状况设置(&M)", "marrset", "x-office-spreadsheet", nullptr, false},
        {"zhengset", kBasic, nullptr, "政治面貌设置(&P)", "zhengset", "x-office-spreadsheet", nullptr, false},
        {"wengset", kBasic, nullptr, "文化程度设置(&L)", "wengset", "x-office-spreadsheet", nullptr, false},
        {"zhuanyeset", kBasic, nullptr, "所学专业设置(&S)", "zhuanyeset", "x-office-spreadsheet", nullptr, false},
        {"lizhiset", kBasic, nullptr, "离职原因设置(&R)", "lizhiset", "x-office-spreadsheet", nullptr, false},
        {"techset", kBasic, nullptr, "职称类型设置(&T)", "techset", "x-office-spreadsheet", nullptr, true},
        {"bussset", kBasic, nullptr, "职务类型设置(&B)", "bussset", "x-office-spreadsheet", nullptr, false},
        {"workset", kBasic, nullptr, "工种类型设置(&W)", "workset", "x-office-spreadsheet", nullptr, false},
        {"depaset", kBasic, nullptr, "部门类型设置(&D)", "depaset", "folder", nullptr, true},
        {"fujianset", kBasic, nullptr, "附件类别设置(&F)", "fujianset", "x-office-spreadsheet", nullptr, false},

        {"addnew", kArchive, nullptr, "档案登记(&N)", "addnew", "document-new", nullptr, false},
        {"modify", kArchive, nullptr, "修改(&M)", "modify", "document-properties", nullptr, false},
        {"delete", kArchive, nullptr, "删除(&D)", "isdelete", "edit-delete", nullptr, false, true},
        {"print", kArchive, nullptr, "打印(&P)", "printinfo", "document-print", nullptr, false, true},
        {"search", kArchive, nullptr, "查询(&S)", "searchinfo", "system-search", nullptr, true},
        {"export", kArchive, nullptr, "导出EXCEL(&E)", "export", "x-office-spreadsheet", nullptr, true},
        {"import", kArchive, nullptr, "EXCEL导入(&I)", "fromexcel", "document-open", nullptr, false},
        {"seniority", kArchive, nullptr, "重新计算工龄", "jisuangl", "view-refresh", nullptr, false},
        {"hetong", kArchive, nullptr, "劳动合同(&H)", "hetong", "x-office-document", nullptr, true},
        {"peixun", kArchive, nullptr, "日常培训(&X)", "pexun", "x-office-presentation", nullptr, false},
        {"zhengjian", kArchive, nullptr, "证件资料(&Z)", "zhengjian", "application-certificate", nullptr, false},
        {"gangwei", kArchive, nullptr, "岗位情况(&G)", "gangwei", "system-users", nullptr, false},
        {"gongzi", kArchive, nullptr, "工资收入(&R)", "gongzi", "x-office-spreadsheet", nullptr, false},
        {"gongshang", kArchive, nullptr, "工伤情况(&K)", "gongshang", "dialog-warning", nullptr, false},
        {"qingjia", kArchive, nullptr, "请销假情况(&J)", "qingjia", "x-office-calendar", nullptr, false},
        {"dangfei", kArchive, nullptr, "党费管理(&F)", "dangfei", "emblem-favorite", nullptr, false},
        {"documents", kArchive, nullptr, "档案附件(&A)", "fujian", "mail-attachment", nullptr, true},
        {"docexpiry", kArchive, nullptr, "证件到期提醒(&Q)", "fujian", "appointment-soon", nullptr, false},

        {"transfer", kChanges, nullptr, "员工调动(&D)", "diaodong", "go-jump", nullptr, false},
        {"transfers", kChanges, nullptr, "员工调动查询(&S)", "diaodongsearch", "edit-find", nullptr, false},
        {"resign", kChanges, nullptr, "员工离职(&L)", "lizhi", "go-previous", nullptr, true},
        {"resignations", kChanges, nullptr, "员工离职查询(&X)", "lizhisearch", "edit-find", nullptr, false},
        {"former", kChanges, nullptr, "离职员工历史档案(&B)", "lizhihistory", "folder", nullptr, false},
        {"reinstate", kChanges, nullptr, "员工复职(&F)", "fuzhi", "go-next", nullptr, true},
        {"reinstatements", kChanges, nullptr, "员工复职查询(&Y)", "fuzhisearch", "edit-find", nullptr, false},

        {"stat_department", kStats, nullptr, "按部门类型统计(&D)", "depatong", "x-office-presentation", nullptr, false},
        {"stat_technical", kStats, nullptr, "按职称类型统计(&T)", "techtong", "x-office-presentation", nullptr, false},
        {"stat_business", kStats, nullptr, "按职务类型统计(&B)", "busstong", "x-office-presentation", nullptr, false},
        {"stat_worktype", kStats, nullptr, "按工种类型统计(&W)", "worktong", "x-office-presentation", nullptr, false},
        {"stat_polity", kStats, nullptr, "按政治面貌统计(&P)", "zhengtong", "x-office-presentation", nullptr, false},
        {"stat_marriage", kStats, nullptr, "按婚姻状况统计(&M)", "marrtong", "x-office-presentation", nullptr, false},
        {"stat_literacy", kStats, nullptr, "按文化程度统计(&L)", "wengtong", "x-office-presentation", nullptr, false},
        {"stat_specialty", kStats, nullptr, "按所学专业统计(&Z)", "zhuanyetong", "x-office-presentation", nullptr, false},
        {"stat_sex", kStats, nullptr, "按性别类型统计(&S)", "sextong", "x-office-presentation", nullptr, true},
        {"stat_nation", kStats, nullptr, "按民族类型统计(&N)", "nationtong", "x-office-presentation", nullptr, false},
        {"stat_age", kStats, nullptr, "按人员年龄统计(&A)", "agetong", "x-office-presentation", nullptr, true},
        {"stat_seniority", kStats, nullptr, "按本单位工龄统计(&J)", "gonglintong", "x-office-presentation", nullptr, false},
        {"stat_total", kStats, nullptr, "按总工龄统计(&G)", "zonggonglintong", "x-office-presentation", nullptr, false},

        {"backup", kMaintenance, nullptr, "数据备份(&B)", "databuckup", "media-floppy", nullptr, false},
        {"restore", kMaintenance, nullptr, "数据恢复(&R)", "datarestore", "edit-undo", nullptr, false},
        {"compact", kMaintenance, nullptr, "数据压缩和修复(&C)", "datacomp", "package-x-generic", nullptr, true},
        {"initialise", kMaintenance, nullptr, "数据初始化(&D)", "datastart", "edit-clear", nullptr, false},
        {"rekey", kMaintenance, nullptr, "数据库密钥设置(&K)", nullptr, "dialog-password", nullptr, true},

        {"addressbook", kTools, nullptr, "通讯录(&A)", "tongxunlu", "x-office-address-book", nullptr, false},
        {"notes", kTools, nullptr, "日常记事(&D)", "richangjishi", "accessories-text-editor", nullptr, false},
        {"postcodes", kTools, nullptr, "邮编区号查询(&P)", nullptr, "internet-mail", nullptr, true},
        {"idcard", kTools, nullptr, "身份证号查询(&S)", nullptr, "contact-new", nullptr, false},
        {"calendar", kTools, nullptr, "万年历(&W)", nullptr, "office-calendar", nullptr, false},
        {"calculator", kTools, nullptr, "计算器(&C)", nullptr, "accessories-calculator", nullptr, true},
        {"editor", kTools, nullptr, "记事本(&N)", nullptr, "text-editor", nullptr, false},

        {"help", kHelp, nullptr, "使用说明", nullptr, "help-browser", "F1", false},
        {"website", kHelp, nullptr, "访问我们网站", nullptr, "internet-web-browser", nullptr, false},
        {"about", kHelp, nullptr, "关于(&A)", nullptr, "dialog-information", nullptr, true},

        // Tool bar only.
        {"showall", nullptr, nullptr, "全部", nullptr, "view-refresh", nullptr, false},
        {"picture", nullptr, nullptr, "图片背景", nullptr, "image-x-generic", nullptr, false},
    };
    return commands;
}

// The buttons and their separators, in order from first to last. Captions and hints are kept apart
// from the command table because a button needs a shorter text without a mnemonic: addnew reads
// 档案登记(&N) in the menu but 新增 here. Icon and permission are not repeated, so they have to come
// from the command row with the same id.
const std::vector<ToolButtonSpec> &mainToolBar()
{
    // A row of three null pointers is a separator, so commandId must be tested before any of the
    // texts is used. Every other id here has a row in mainCommands(); a new button needs one too,
    // with a null menu if it is to appear on the tool bar alone, as showall and picture do.
    static const std::vector<ToolButtonSpec> buttons = {
        {"lock", "暂时离开", "暂时离开系统"},
        {nullptr, nullptr, nullptr},
        {"addnew", "新增", "新档案登记"},
        {"modify", "修改", "修改档案资料"},
        {"delete", "删除", "删除当前选定档案资料"},
        {"print", "打印", "打印档案信息资料"},
        {"export", "导出", "档案资料导出"},
        {"import", "导入", "档案资料Excel导入"},
        {nullptr, nullptr, nullptr},
        {"search", "查询", "按条件查询"},
        {"showall", "全部", "显示所有档案资料"},
        {nullptr, nullptr, nullptr},
        {"backup", "数据备份", "数据备份"},
        {nullptr, nullptr, nullptr},
        {"addressbook", "通讯录", "通讯录"},
        {"notes", "日常记事", "日常记事"},
        {nullptr, nullptr, nullptr},
        {"picture", "图片背景", "显示精美图片背景"},
        {nullptr, nullptr, nullptr},
        {"exit", "退出", "退出系统"},
    };
    return buttons;
}

// Searches the table from the start, which is cheap enough for about eighty rows. The result
// points into the static table, so the caller must not delete it and may keep it. An unknown or
// empty id gives nullptr, which callers have to check.
const MainCommand *findMainCommand(const QString &id)
{
    for (const MainCommand &c : mainCommands()) {
        // The comparison is exact and case-sensitive: "Lock" does not find lock. Reading the id as
        // Latin-1 is enough because the ids are plain ASCII; the captions are not, and need
        // decoding as UTF-8.
        if (id == QLatin1String(c.id))
            return &c;
    }
    return nullptr;
}

// Returns a new vector on each call, but its pointers refer to string literals and outlive it. The
// order is written out here and not derived from the command table, so a new top-level menu must
// be added in both places. The operators submenu is left out because it belongs inside the first
// menu.
std::vector<const char *> mainMenus()
{
    return {kSystem, kBasic, kArchive, kChanges, kStats, kMaintenance, kTools, kHelp};
}

} // namespace qh
