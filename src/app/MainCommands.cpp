/*
 * Builds the table of what the main window can do and answers lookups in it. Rows are either
 * written out in full or made by small builders that take id, permission and window data from a
 * kind's own table, so a code table, side record or statistic needs little more than its place in
 * the menus here. The first call of mainCommands() builds the list and keeps it; findMainCommand()
 * searches it, and the tool bar refers to it by id. A handler gets a CommandContext, typically
 * runs a modal window from its own stack, and then refreshes the tree or grid where needed.
 */
#include "MainCommands.h"

#include "AppInfo.h"
#include "HelpKey.h"
#include "LoginWindows.h"
#include "TfrmAbout.h"
#include "admin/TfrmCzy.h"
#include "admin/TfrmQuanxian.h"
#include "admin/TfrmUnitSettings.h"
#include "changes/ChangeRules.h"
#include "changes/Tfrmdiaodong.h"
#include "changes/Tfrmfuzhi.h"
#include "changes/Tfrmlizhi.h"
#include "changes/Tfrmlizhi_history.h"
#include "codes/CodeTables.h"
#include "codes/TfrmCodeSet.h"
#include "codes/TfrmDepartSet.h"
#include "data/ListModel.h"
#include "documents/TfrmAttachments.h"
#include "documents/TfrmDocumentExpiry.h"
#include "history/TfrmChangeLog.h"
#include "maintenance/Maintenance.h"
#include "maintenance/TfrmBackup.h"
#include "personnel/PersonnelCommands.h"
#include "personnel/RecordCardPrint.h"
#include "personnel/TfrmAddInfo.h"
#include "personnel/TfrmEditInfo.h"
#include "personnel/TfrmExportInfo.h"
#include "personnel/TfrmImport.h"
#include "personnel/TfrmUpdateImport.h"
#include "personnel/TfrmSearchInfo.h"
#include "records/RecordKinds.h"
#include "records/TfrmRecordList.h"
#include "stats/Statistics.h"
#include "stats/TfrmDB_Chart.h"
#include "tools/NoteBooks.h"
#include "tools/TfrmNoteBook.h"
#include "tools/TfrmSfzcx.h"
#include "tools/TfrmWNL.h"
#include "tools/TfrmYbqh.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"

#include <QDate>
#include <QTableView>
#include <QUrl>

#include <stdexcept>

namespace qh {

namespace {
// The rows and mainMenus() share these constants, so a row's menu caption and the menu-bar entry
// cannot drift apart. In Qt an & marks the next letter as the keyboard mnemonic: "(&S)" shows as
// "(S)" with the S underlined.
constexpr const char *kSystem = "系统管理(&S)";
constexpr const char *kBasic = "基本设置(&B)";
constexpr const char *kArchive = "档案管理(&M)";
constexpr const char *kChanges = "档案变动(&C)";
constexpr const char *kStats = "数据统计(&T)";
constexpr const char *kMaintenance = "数据维护(&D)";
constexpr const char *kTools = "常用工具(&L)";
constexpr const char *kHelp = "帮助(&H)";
// A submenu caption inside kSystem, not a top-level menu, which is why mainMenus() leaves it out.
constexpr const char *kOperators = "操作员管理(&M)";

// A window over the main window, until it closes.
template <typename Window, typename... Args>
CommandHandler opens(Args... args)
{
    // The arguments are captured by copy because the handler runs long after opens() has returned.
    // They go between the archive and the owner, so opens<TfrmDB_Chart>(3) ends up as
    // TfrmDB_Chart(data, 3, owner), and a window used here needs a constructor in that order.
    return [args...](CommandContext &c) {
        // Lives on the stack, so it is destroyed when the handler returns; a new window is built
        // at each use and keeps no state from the last one.
        Window window(c.data(), args..., c.owner());
        runModal(&window);
    };
}

// The same for the windows that work on no archive.
template <typename Window>
CommandHandler opensPlain()
{
    return [](CommandContext &c) {
        Window window(c.owner());
        runModal(&window);
    };
}

// The part of a command that its kind does not supply. It stays a plain aggregate so that the
// table can write {menu, caption, icon} and add a fourth value, true, only where a separator line
// goes above the item.
struct Place {
    const char *menu;
    const char *caption;
    const char *icon;
    bool separatorBefore = false;
};

// Reached when an id written in the table below matches no kind, which is a programming mistake
// and not a user's input. The exception leaves declareCommands(), so a single wrong id means no
// command list at all. As the function never returns, the builders can end with it without a
// return value.
[[noreturn]] void unknownKind(const char *id)
{
    throw std::logic_error(std::string("a menu command names no kind: ") + id);
}

// A code table's command: its permission and window come from the kind.
MainCommand codeTableCommand(const char *id, const Place &place)
{
    // The handler keeps this pointer and dereferences it whenever the command runs, so the kind
    // has to stay in place for as long as the command list does.
    const CodeTableKind *kind = findCodeTableKind(QLatin1String(id));
    if (!kind)
        unknownKind(id);
    // The id is taken from the kind and not from the parameter, because MainCommand stores bare
    // character pointers. The two nullptr values are the submenu and the shortcut; the false
    // before the handler leaves the permission check to the caller.
    return {kind->commandId, place.menu, nullptr, place.caption, kind->permission, place.icon, nullptr,
            place.separatorBefore, false, [kind](CommandContext &c) {
                TfrmCodeSet window(c.data(), *kind, c.owner());
                runModal(&window);
            }};
}

// A side record's (or a history's) list window, or a note book.
MainCommand recordCommand(const RecordKind &kind, const Place &place, bool noteBook = false)
{
    // The lambdas copy this pointer, not the record kind itself. A kind passed in must therefore
    // outlive the command list; a temporary or a local copy would leave the handler with a
    // dangling pointer.
    const RecordKind *k = &kind;
    // Both branches are wrapped in CommandHandler because two lambdas have different types and ?:
    // needs a common one. The choice is made once, while the table is built, not when the command
    // runs.
    CommandHandler run = noteBook ? CommandHandler([k](CommandContext &c) {
        TfrmNoteBook window(c.data(), *k, c.owner());
        runModal(&window);
    })
                                  : CommandHandler([k](CommandContext &c) {
                                        TfrmRecordList window(c.data(), *k, c.owner());
                                        runModal(&window);
                                    });
    return {kind.commandId, place.menu, nullptr, place.caption, kind.permission, place.icon, nullptr,
            place.separatorBefore, false, std::move(run)};
}

// For the side records that are named by id. The histories and note books are passed as kinds to
// the overload above instead; this one leaves noteBook at false, so its commands open a
// TfrmRecordList.
MainCommand recordCommand(const char *id, const Place &place)
{
    // The loop variable has to be a reference: the other overload keeps its address, and the
    // address of a per-iteration copy would be invalid as soon as the loop moved on.
    for (const RecordKind &kind : recordKinds()) {
        // Compares the text; == on two const char pointers would compare addresses and could miss
        // equal ids.
        if (qstrcmp(kind.commandId, id) == 0)
            return recordCommand(kind, place);
    }
    unknownKind(id);
}

// One of the thirteen statistics, presetting its category.
MainCommand statisticCommand(const char *id, const Place &place)
{
    // Counts positions instead of iterating over the elements because the position is what the
    // chart window takes as its preset. An id found at index 3 opens the chart with category 3,
    // wherever the command stands in the menu.
    for (int category = 0; category < statCategories().size(); ++category) {
        const StatCategory &stat = statCategories()[category];
        if (qstrcmp(stat.commandId, id) != 0)
            continue;
        // Only the caption and separator of the place are used: the menu and icon are the same for
        // all statistics and are set here.
        return {stat.commandId, kStats, nullptr, place.caption, stat.permission, "x-office-presentation", nullptr,
                place.separatorBefore, false, opens<TfrmDB_Chart>(category)};
    }
    unknownKind(id);
}

// Short form for the table. The icon can be nullptr because the overload above never reads it.
MainCommand statisticCommand(const char *id, const char *caption, bool separatorBefore = false)
{
    return statisticCommand(id, {kStats, caption, nullptr, separatorBefore});
}

// Rows are filled by position, so a new member in MainCommand has to be added at the same place in
// the written-out rows and in the builders' return statements. The two booleans before the handler
// are easy to swap: "delete" has false, true, meaning no separator above it and a permission check
// made by its handler, whereas "exit" has true, false.
std::vector<MainCommand> declareCommands()
{
    std::vector<MainCommand> c = {
        // id, menu, submenu, caption, permission, icon, shortcut, separator before, checked by handler, what it does
        {"lock", kSystem, nullptr, "暂时离开(&L)", "likai", "system-lock-screen", nullptr, false, false,
         [](CommandContext &c) { c.lockProgram(); }},
        {"relogin", kSystem, nullptr, "重新登陆(&G)", "relogin", "system-users", nullptr, false, false,
         [](CommandContext &c) {
             // The status bar is refreshed only after an accepted login; if the window closes in
             // another way, the name shown there is left alone.
             TfrmReLogin window(c.data(), c.owner());
             if (runModal(&window) == QDialog::Accepted)
                 c.showOperator();
         }},
        {"modifypass", kSystem, nullptr, "修改口令(&P)", "modifypass", "emblem-readonly", nullptr, false, false,
         opens<TfrmModifyPass>()},
        {"operators", kSystem, kOperators, "添加或删除操作员", "addordeloper", "config-users", nullptr, true, false,
         opens<TfrmCzy>()},
        {"permissions", kSystem, kOperators, "设置操作员权限", "quanxianset", "preferences-system", nullptr, false, false,
         opens<TfrmQuanxian>()},
        // The unit-wide settings; a first unit name and changed item captions show in the tree at once.
        {"unitinfo", kSystem, nullptr, "单位信息修改(&D)", "infoset", "go-home", nullptr, true, false,
         [](CommandContext &c) {
             TfrmDwxx window(c.data(), c.owner());
             runModal(&window);
             // Runs however the window was closed, as the result of runModal() is not looked at;
             // closing without a change costs just a rebuild.
             c.rebuildTree();
         }},
        {"itemnames", kSystem, nullptr, "自定义项目名称(&Z)", "zidingyiset", "format-text-bold", nullptr, false, false,
         [](CommandContext &c) {
             TfrmZdyxm window(c.data(), c.owner());
             runModal(&window);
             c.rebuildTree();
         }},
        {"parameters", kSystem, nullptr, "其它参数设置(&Q)", "qitaset", "preferences-desktop", nullptr, false, false,
         opens<TfrmQtcs>()},
        {"changelog", kSystem, nullptr, "变更记录(&H)", "biangengjilu", "edit-find-replace", nullptr, true, false,
         [](CommandContext &c) {
             TfrmChangeLog window(c.data(), {}, c.owner());
             runModal(&window);
         }},
        {"birthdays", kSystem, nullptr, "生日提醒(&B)", "birthalert", "x-office-calendar", nullptr, false, false,
         [](CommandContext &c) { c.openBirthdayList(); }},
        {"exit", kSystem, nullptr, "退出系统(&X)", nullptr, "system-log-out", nullptr, true, false,
         [](CommandContext &c) { c.closeProgram(); }},

        codeTableCommand("nationset", {kBasic, "民族类型设置(&N)", "x-office-spreadsheet"}),
        codeTableCommand("marrset", {kBasic, "婚姻状况设置(&M)", "x-office-spreadsheet"}),
        codeTableCommand("zhengset", {kBasic, "政治面貌设置(&P)", "x-office-spreadsheet"}),
        codeTableCommand("wengset", {kBasic, "文化程度设置(&L)", "x-office-spreadsheet"}),
        codeTableCommand("zhuanyeset", {kBasic, "所学专业设置(&S)", "x-office-spreadsheet"}),
        codeTableCommand("lizhiset", {kBasic, "离职原因设置(&R)", "x-office-spreadsheet"}),
        codeTableCommand("techset", {kBasic, "职称类型设置(&T)", "x-office-spreadsheet", true}),
        codeTableCommand("bussset", {kBasic, "职务类型设置(&B)", "x-office-spreadsheet"}),
        codeTableCommand("workset", {kBasic, "工种类型设置(&W)", "x-office-spreadsheet"}),
        {"depaset", kBasic, nullptr, "部门类型设置(&D)", "depaset", "folder", nullptr, true, false,
         [](CommandContext &c) {
             TfrmDepartSet window(c.data(), c.owner()); // maintenance mode: no caller
             runModal(&window);
         }},
        codeTableCommand("fujianset", {kBasic, "附件类别设置(&F)", "x-office-spreadsheet"}),

        {"addnew", kArchive, nullptr, "档案登记(&N)", "addnew", "document-new", nullptr, false, false,
         [](CommandContext &c) {
             // Loads all current employees if the list has not been opened yet. A list that is
             // already open stays as it is, including a filter. Both workbook imports begin the
             // same way.
             if (!c.personnelList().isOpen())
                 c.showAll();
             TfrmAddInfo window(c.data(), c.owner());
             runModal(&window);
         }},
        {"modify", kArchive, nullptr, "修改(&M)", "modify", "document-properties", nullptr, false, false,
         [](CommandContext &c) {
             // hasSelectedRow() has already shown the message when it returns false, so the
             // handler just leaves; a second message here would appear twice.
             if (!c.hasSelectedRow(QStringLiteral("没有要修改的档案数据！")))
                 return;
             // The window receives no employee key, unlike the attachments window further down,
             // which is handed the key of the current row.
             TfrmEditInfo window(c.data(), c.owner());
             runModal(&window);
         }},
        {"delete", kArchive, nullptr, "删除(&D)", "isdelete", "edit-delete", nullptr, false, true,
         [](CommandContext &c) {
             // The selection is cleared only when deletePersons() reports success; otherwise the
             // chosen rows stay highlighted.
             if (deletePersons(c.data(), c.personnelGrid().selectedRows(), c.owner()))
                 c.personnelGrid().table()->clearSelection();
         }},
        {"print", kArchive, nullptr, "打印(&P)", "printinfo", "document-print", nullptr, false, true,
         [](CommandContext &c) { printPersonnelList(c.data(), c.owner()); }},
        {"search", kArchive, nullptr, "查询(&S)", "searchinfo", "system-search", nullptr, true, false,
         [](CommandContext &c) {
             TfrmSearchInfo window(c.data(), {}, c.owner());
             runModal(&window);
         }},
        {"export", kArchive, nullptr, "导出EXCEL(&E)", "export", "x-office-spreadsheet", nullptr, true, false,
         [](CommandContext &c) {
             // The order matters: isEmpty() is asked only of a list that is open. An unopened list
             // and one without rows get the same message, and the export window is not created.
             if (!c.personnelList().isOpen() || c.personnelList().isEmpty()) {
                 Msg::info(QStringLiteral("表格内没有要导出的数据！"));
                 return;
             }
             TfrmExportInfo window(c.data(), &c.exportGrid(), c.owner());
             runModal(&window);
         }},
        {"import", kArchive, nullptr, "EXCEL导入(&I)", "fromexcel", "document-open", nullptr, false, false,
         [](CommandContext &c) {
             if (!c.personnelList().isOpen())
                 c.showAll();
             TfrmImport window(c.data(), c.owner());
             runModal(&window);
         }},
        // Corrections of current employees from a workbook: they change records, so 修改's permission.
        {"updateimport", kArchive, nullptr, "EXCEL更新导入(&U)", "modify", "document-import", nullptr, false, false,
         [](CommandContext &c) {
             if (!c.personnelList().isOpen())
                 c.showAll();
             TfrmUpdateImport window(c.data(), c.owner());
             runModal(&window);
         }},
        {"seniority", kArchive, nullptr, "重新计算工龄", "jisuangl", "view-refresh", nullptr, false, false,
         [](CommandContext &c) {
             // The new values are in the archive, so the grid has to be loaded again to show them.
             // showAll() loads all current employees, which means a filter that was active is gone
             // afterwards. On a false result the grid is not touched.
             if (recomputeSeniorityCommand(c.data(), c.owner()))
                 c.showAll();
         }},
        recordCommand("hetong", {kArchive, "劳动合同(&H)", "x-office-document", true}),
        recordCommand("peixun", {kArchive, "日常培训(&X)", "x-office-presentation"}),
        recordCommand("zhengjian", {kArchive, "证件资料(&Z)", "application-certificate"}),
        recordCommand("gangwei", {kArchive, "岗位情况(&G)", "system-users"}),
        recordCommand("gongzi", {kArchive, "工资收入(&R)", "x-office-spreadsheet"}),
        recordCommand("gongshang", {kArchive, "工伤情况(&K)", "dialog-warning"}),
        recordCommand("qingjia", {kArchive, "请销假情况(&J)", "x-office-calendar"}),
        recordCommand("dangfei", {kArchive, "党费管理(&F)", "emblem-favorite"}),
        {"documents", kArchive, nullptr, "档案附件(&A)", "fujian", "mail-attachment", nullptr, true, false,
         [](CommandContext &c) {
             if (!c.hasSelectedRow(QStringLiteral("请先在表格中选择一位员工！")))
                 return;
             // The row check above must come first: without a current row toLongLong() would have
             // no number to convert and would yield 0 as the employee key.
             TfrmAttachments window(c.data(), c.personnelList().currentKey().toLongLong(), c.owner());
             runModal(&window);
         }},
        {"docexpiry", kArchive, nullptr, "证件到期提醒(&Q)", "fujian", "appointment-soon", nullptr, false, false,
         [](CommandContext &c) {
             // The date is read when the command runs, not when the table is built, so a program
             // left open past midnight uses the new day.
             TfrmDocumentExpiry window(c.data(), QDate::currentDate(), c.owner());
             runModal(&window);
         }},

        // Personnel changes: transfer and resignation of the employee selected in the grid, and their histories.
        {"transfer", kChanges, nullptr, "员工调动(&D)", "diaodong", "go-jump", nullptr, false, false,
         [](CommandContext &c) {
             // An empty result means that nobody is highlighted and that the user has been told
             // so, hence the silent return. The resignation command below follows the same pattern
             // with its own message.
             const QString bid = c.selectedNumber(QStringLiteral("没有要调动的人员数据！"));
             if (bid.isEmpty())
                 return;
             Tfrmdiaodong window(c.data(), bid, c.owner());
             runModal(&window);
         }},
        recordCommand(transferHistory(), {kChanges, "员工调动查询(&S)", "edit-find"}),
        {"resign", kChanges, nullptr, "员工离职(&L)", "lizhi", "go-previous", nullptr, true, false,
         [](CommandContext &c) {
             const QString bid = c.selectedNumber(QStringLiteral("没有要离职的人员数据！"));
             if (bid.isEmpty())
                 return;
             Tfrmlizhi window(c.data(), bid, c.owner());
             runModal(&window);
         }},
        recordCommand(resignationHistory(), {kChanges, "员工离职查询(&X)", "edit-find"}),
        {"former", kChanges, nullptr, "离职员工历史档案(&B)", "lizhihistory", "folder", nullptr, false, false,
         opens<Tfrmlizhi_history>()},
        {"reinstate", kChanges, nullptr, "员工复职(&F)", "fuzhi", "go-next", nullptr, true, false, opens<Tfrmfuzhi>()},
        recordCommand(reinstatementHistory(), {kChanges, "员工复职查询(&Y)", "edit-find"}),

        statisticCommand("stat_department", "按部门类型统计(&D)"),
        statisticCommand("stat_technical", "按职称类型统计(&T)"),
        statisticCommand("stat_business", "按职务类型统计(&B)"),
        statisticCommand("stat_worktype", "按工种类型统计(&W)"),
        statisticCommand("stat_polity", "按政治面貌统计(&P)"),
        statisticCommand("stat_marriage", "按婚姻状况统计(&M)"),
        statisticCommand("stat_literacy", "按文化程度统计(&L)"),
        statisticCommand("stat_specialty", "按所学专业统计(&Z)"),
        statisticCommand("stat_sex", "按性别类型统计(&S)", true),
        statisticCommand("stat_nation", "按民族类型统计(&N)"),
        statisticCommand("stat_age", "按人员年龄统计(&A)", true),
        statisticCommand("stat_seniority", "按本单位工龄统计(&J)"),
        statisticCommand("stat_total", "按总工龄统计(&G)"),

        {"backup", kMaintenance, nullptr, "数据备份(&B)", "databuckup", "media-floppy", nullptr, false, false,
         opens<TfrmBackup>()},
        {"restore", kMaintenance, nullptr, "数据恢复(&R)", "datarestore", "edit-undo", nullptr, false, false,
         [](CommandContext &c) {
             // On a server the owner restores, with the command line.
             if (c.data().UniCon1().isServer() && !mayRestoreServerArchive(c.data().UniCon1())) {
                 // Shown only for a server archive that mayRestoreServerArchive() turns down. An
                 // archive that is not on a server fails the first test, so that function is not
                 // called for it and the restore window opens directly.
                 Msg::info(serverRestoreMeaning(), QStringLiteral("提示"), c.owner());
                 return;
             }
             TfrmRestore window(c.data(), c.owner());
             runModal(&window); // a restore ends the program
         }},
        {"compact", kMaintenance, nullptr, "数据压缩和修复(&C)", "datacomp", "package-x-generic", nullptr, true, false,
         [](CommandContext &c) { compactCommand(c.data(), c.owner()); }},
        {"initialise", kMaintenance, nullptr, "数据初始化(&D)", "datastart", "edit-clear", nullptr, false, false,
         [](CommandContext &c) {
             // A false result leaves the tree and grid untouched. After a true one both calls are
             // needed, since rebuildTree() renews the tree and the status bar name but does not
             // load the grid.
             if (initialiseCommand(c.data(), c.owner())) {
                 c.rebuildTree();
                 c.showAll(); // the grid is empty now, and says so
             }
         }},
        {"rekey", kMaintenance, nullptr, "数据库密钥设置(&K)", nullptr, "dialog-password", nullptr, true, false,
         [](CommandContext &c) {
             // For a server archive the command ends with an explanation; TfrmRekey is created
             // only for an archive that is not on a server.
             if (c.data().UniCon1().isServer()) {
                 Msg::info(serverKeyMeaning(), QStringLiteral("提示"), c.owner());
                 return;
             }
             TfrmRekey window(c.data(), c.owner());
             runModal(&window);
         }},

        recordCommand(addressBook(), {kTools, "通讯录(&A)", "x-office-address-book"}, true),
        recordCommand(dailyNotes(), {kTools, "日常记事(&D)", "accessories-text-editor"}, true),
        {"postcodes", kTools, nullptr, "邮编区号查询(&P)", nullptr, "internet-mail", nullptr, true, false,
         opens<TfrmYbqh>()},
        {"idcard", kTools, nullptr, "身份证号查询(&S)", nullptr, "contact-new", nullptr, false, false,
         opensPlain<TfrmSfzcx>()},
        {"calendar", kTools, nullptr, "万年历(&W)", nullptr, "office-calendar", nullptr, false, false,
         opensPlain<TfrmWNL>()},
        {"calculator", kTools, nullptr, "计算器(&C)", nullptr, "accessories-calculator", nullptr, true, false,
         [](CommandContext &c) {
             // The order is the order of preference, because the first installed program is
             // started: with only kcalc and xcalc present, kcalc opens. The last argument is the
             // message for a desktop that has none of them.
             c.startDesktopProgram({QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
                                    QStringLiteral("mate-calc"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")},
                                   QStringLiteral("没有找到计算器程序，请先安装系统的计算器（例如 gnome-calculator）。"));
         }},
        {"editor", kTools, nullptr, "记事本(&N)", nullptr, "text-editor", nullptr, false, false,
         [](CommandContext &c) {
             c.startDesktopProgram({QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("kate"),
                                    QStringLiteral("kwrite"), QStringLiteral("mousepad"), QStringLiteral("pluma"),
                                    QStringLiteral("xed"), QStringLiteral("featherpad"), QStringLiteral("leafpad")},
                                   QStringLiteral("没有找到记事本程序，请先安装系统的文本编辑器（例如 gedit）。"));
         }},

        {"help", kHelp, nullptr, "使用说明", nullptr, "help-browser", "F1", false, false,
         [](CommandContext &) { openManual(); }},
        {"website", kHelp, nullptr, "访问我们网站", nullptr, "internet-web-browser", nullptr, false, false,
         [](CommandContext &) {
             // The address is part of the message, so the user still gets it when nothing could
             // open the page.
             if (!openUrl(QUrl(makerWebsite())))
                 Msg::info(QStringLiteral("没有找到可以打开网页的程序，请先安装网页浏览器。\n网址：%1").arg(makerWebsite()));
         }},
        {"about", kHelp, nullptr, "关于(&A)", nullptr, "dialog-information", nullptr, true, false,
         opensPlain<TfrmAbout>()},

        // Tool bar only.
        {"showall", nullptr, nullptr, "全部", nullptr, "view-refresh", nullptr, false, false,
         [](CommandContext &c) { c.showAll(); }},
        {"picture", nullptr, nullptr, "图片背景", nullptr, "image-x-generic", nullptr, false, false,
         [](CommandContext &c) { c.togglePicture(); }},
    };
    return c;
}

} // namespace

// The one list that menus and lookups share. It is never changed after it is built, so references
// to it and pointers to its elements stay valid until the program ends.
const std::vector<MainCommand> &mainCommands()
{
    // Built on the first call, once, even if several threads arrive together. If declareCommands()
    // throws, the static stays uninitialised, the caller gets the exception, and the next call
    // tries again.
    static const std::vector<MainCommand> commands = declareCommands();
    return commands;
}

// Buttons in display order, with a row of three nullptr values as a separator. The captions are
// the bar's own and shorter than the menu's: "addnew" reads 新增 here and 档案登记(&N) in the menu. The
// command itself is named only by id, so an id renamed in the command table or in a record kind
// must be renamed here too, or looking it up gives nullptr.
const std::vector<ToolButtonSpec> &mainToolBar()
{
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

// Goes through the list from the start and returns the first match, or nullptr for an unknown id,
// which callers have to expect. The pointer refers into the shared list and must not be deleted.
// Commands without a menu, such as "showall", are found as well.
const MainCommand *findMainCommand(const QString &id)
{
    for (const MainCommand &c : mainCommands()) {
        // Compares exactly, including case: "Lock" does not find "lock". QLatin1String wraps the
        // stored id without building a QString for each row.
        if (id == QLatin1String(c.id))
            return &c;
    }
    return nullptr;
}

// A new top-level menu needs its constant here as well as in its rows; the order of the rows in
// the command table does not decide the order of the menus. The vector is a fresh copy for the
// caller, but the captions in it are string literals and stay valid.
std::vector<const char *> mainMenus()
{
    return {kSystem, kBasic, kArchive, kChanges, kStats, kMaintenance, kTools, kHelp};
}

} // namespace qh
