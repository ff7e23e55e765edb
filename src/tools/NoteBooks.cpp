/*
 * Describes the address book and the daily notes as data: each make function fills one RecordKind
 * with its table, list columns, messages, entry fields and search criteria. The public functions
 * hand out these descriptions by constant reference. The database column names tie the parts
 * together, since the same name appears in the list columns, the entry fields and the criteria, so
 * renaming a column means changing it in all of them.
 */
#include "NoteBooks.h"

#include "data/Database.h"
#include "data/ListModel.h"
#include "data/Transaction.h"

namespace qh {

namespace {

RecordKind makeAddressBook()
{
    RecordKind k{"address", "addressbook", "tongxunlu", "人员通讯录", "txl.rmf",
                 {{"name", "姓名", nullptr, 80}, {"sex", "性别", nullptr, 50},
                  {"OfficePhone", "办公电话", nullptr, 110}, {"HomePhone", "住宅电话", nullptr, 110},
                  {"MobilePhone", "手机号码", nullptr, 110}, {"OICQ", "QQ号码", nullptr, 100},
                  {"Email", "电子邮箱", nullptr, 160}, {"Memo", "备注", nullptr, 180, ColumnKind::Memo}}};
    k.listStatement = "select * from address";
    k.listOrder = "order by id";
    k.keyColumn = "id";
    k.permissionsInside = false;
    k.standalone = true;
    k.printCaption = "打印";
    k.designable = false;
    k.listHint = "双击修改，单击列表头进行排序";
    k.footerLabel = "合计：";
    k.countMemo = "Meo_hj";
    k.countPrefix = "人员数：";
    k.nothingToEdit = "表格内没有要修改的人员通讯录数据！";
    k.nothingToDelete = "表格内没有要删除的人员通讯录数据！";
    k.deleteQuestion = "确实要删除选中的这条通讯录数据吗？";
    k.exportQuestion = "确实要导出通讯录信息到EXCEL文件吗？";
    k.entryCaptionAdd = "新增人员通讯录";
    k.entryCaptionEdit = "修改人员通讯录";
    k.addedMessage = "保存成功！";
    k.changedMessage = "修改成功！";
    k.pickerCaller = PickerCaller::AddressBook;
    // Built apart from the list below because it needs messages beyond the braces; they have to be
    // set before it is put into k.fields.
    RecordField name{"name", "姓        名", "NameEdt"};
    name.requiredMessage = "请填写姓名！";
    name.quoteMessage = "姓名中不能出现引号！";
    RecordField sex{"sex", "性        别", "SexCmb", EntryKind::EditableChoice};
    sex.choices = {QStringLiteral("男"), QStringLiteral("女")};
    // The entry order differs from the order of the list columns. The third strings do not follow
    // the column names either (HomePhone goes with HousePhoneEdt), so neither can be derived from
    // the other.
    k.fields = {name,
                sex,
                {"OICQ", "QQ  号码", "QQEdt"},
                {"Email", "电子邮箱", "EmailEdt"},
                {"HomePhone", "住宅电话", "HousePhoneEdt"},
                {"OfficePhone", "办公电话", "BussPhoneEdt"},
                {"MobilePhone", "手机号码", "MoblePhoneEdt"},
                {"Memo", "备        注", "MemoEdt"}};
    k.searchCaption = "查找";
    k.searchGroup = "通讯录信息查询";
    k.criteria = {{"姓名", "name"},           {"性别", "sex"},            {"QQ号码", "OICQ"},
                  {"电子邮箱", "Email"},      {"住宅电话", "HomePhone"},  {"办公电话", "OfficePhone"},
                  {"手机号码", "MobilePhone"}, {"备注", "Memo"}};
    return k;
}

RecordKind makeDailyNotes()
{
    RecordKind k{"daily", "notes", "richangjishi", "日常记事", "rcjs.rmf",
                 {{"DailyDate", "记事日期", nullptr, 90, ColumnKind::Date}, {"DailyType", "类别", nullptr, 90},
                  {"DailyTitle", "标题", nullptr, 180}, {"Memo", "内容", nullptr, 360, ColumnKind::Memo}}};
    k.listStatement = "select * from daily";
    k.listOrder = "order by id";
    k.keyColumn = "id";
    k.permissionsInside = false;
    k.standalone = true;
    k.printCaption = "打印";
    k.designable = false;
    k.listHint = "";
    k.footerLabel = "合计：";
    k.countMemo = "Meo_hj";
    k.countPrefix = "记录数：";
    k.nothingToEdit = "表格内没有要修改的日常记事数据！";
    k.nothingToDelete = "表格内没有要删除的日常记事数据！";
    k.deleteQuestion = "确实要删除选中的这条日常记事数据吗？";
    k.exportQuestion = "确实要导出日常记事信息到EXCEL文件吗？";
    k.entryCaptionAdd = "新增日常记事";
    k.entryCaptionEdit = "修改日常记事";
    k.addedMessage = "保存成功！";
    k.changedMessage = "修改成功！";
    RecordField title{"DailyTitle", "标        题", "Edtbiaoti"};
    title.requiredMessage = "请填写标题！";
    // Unlike the address book, the Memo column is given a Memo entry kind here, and the date gets
    // a date picker.
    k.fields = {{"DailyDate", "记事日期", "DTjsrq", EntryKind::DatePicker},
                {"DailyType", "类        别", "Edtleibie"},
                title,
                {"Memo", "内        容", "Edtnerong", EntryKind::Memo}};
    // Has to name a column that is among the fields above.
    k.keptAfterAdd = {QStringLiteral("DailyDate")};
    k.searchCaption = "查找";
    k.searchGroup = "日常记事信息查询";
    // The date criterion states its kind; the other three leave it at the default.
    k.criteria = {{"记事日期", "DailyDate", CriterionKind::Date},
                  {"类别", "DailyType"},
                  {"标题", "DailyTitle"},
                  {"内容", "Memo"}};
    return k;
}

} // namespace

const RecordKind &addressBook()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. Later calls return the same object.
    static const RecordKind kind = makeAddressBook();
    return kind;
}

const RecordKind &dailyNotes()
{
    static const RecordKind kind = makeDailyNotes();
    return kind;
}

} // namespace qh
