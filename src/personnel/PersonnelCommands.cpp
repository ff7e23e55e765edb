/*
 * Runs the delete and seniority commands of the personnel list, from confirmation to the closing
 * message. Both return true only when the work was done, so the caller knows whether its list is
 * out of date. The database work runs inside runCommand or runLongWork, which receive the error
 * caption and the parent window.
 */
#include "PersonnelCommands.h"

#include "data/ChangeLog.h"
#include "admin/CheckPermission.h"
#include "personnel/PersonnelRemoval.h"
#include "data/DM_Data.h"
#include "data/DbError.h"
#include "data/ListModel.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"

namespace qh {

bool deletePersons(DM_Data &data, const QList<int> &rows, QWidget *parent)
{
    ListModel &personnel = data.UniQuery1();
    Database &db = data.UniCon1();
    if (!personnel.isOpen() || personnel.isEmpty() || rows.isEmpty()) {
        Msg::info(QStringLiteral("没有要删除的员工档案数据！"), QStringLiteral("提示"), parent);
        return false;
    }
    if (!CheckPermission(QStringLiteral("isdelete")))
        return false;
    const bool several = rows.size() > 1;
    // The ids and numbers are copied before the question is shown, so the check and the removal
    // work on the same persons the operator was asked about.
    QList<PersonRow> picked;
    for (int row : rows)
        picked.append({personnel.integer(row, QStringLiteral("id")), personnel.text(row, QStringLiteral("BID"))});
    const QString question = several
        ? QStringLiteral("确实要删除这些选择的员工数据吗？  (共选择：%1人)\n\n系统会同时删除所有与该员工相关联的数据！")
              .arg(rows.size())
        : QStringLiteral("删除员工档案数据，会同时删除所有与该员工相关联的数据！\n\n确实要删除编号为〖%1〗，姓名为《%2》的档案数据记录？")
              .arg(picked.first().number, personnel.text(rows.first(), QStringLiteral("Name")));
    if (!Msg::ask(question, QStringLiteral("提示"), parent))
        return false;

    std::optional<PersonRow> missing;
    const bool ran = runCommand([&] {
        // Tested after the confirmation, since another client may delete a person while the
        // question is open. One missing person stops the whole batch: of five picked with one
        // gone, none is removed.
        missing = firstMissingPerson(db, picked);
        if (!missing) {
            // The scope must be alive while removePersons runs, so it is opened just before it and
            // ends with this block.
            changelog::CommandScope command(QStringLiteral("档案删除"));
            removePersons(db, picked);
        }
    }, {QStringLiteral("错误"), {}, parent});
    if (!ran)
        return false;
    // Reached when the work ran without error but removed nothing; the batch message names the
    // first missing number.
    if (missing) {
        if (several)
            Msg::warning(QStringLiteral("所选择编号为：%1 的员工不存在，可能已被其它客户端删除！").arg(missing->number),
                         QStringLiteral("批量删除错误"), parent);
        else
            Msg::warning(QStringLiteral("准备删除的这个员工记录不存在，可能已经被其它客户端删除！"), QStringLiteral("提醒"),
                         parent);
        return false;
    }
    return true;
}

bool recomputeSeniorityCommand(DM_Data &data, QWidget *parent)
{
    Database &db = data.UniCon1();
    if (!Msg::ask(QStringLiteral("确实要重新计算人员的工龄吗？"), QStringLiteral("提示"), parent))
        return false;
    // One transaction over every employee: once begun it runs to its end.
    if (!runLongWork({parent, QStringLiteral("正在重新计算人员的工龄……"), 0, false}, [&](LongTask &) { recomputeSeniority(db); },
                     {QStringLiteral("错误"), {}, parent}))
        return false;
    Msg::info(QStringLiteral("已重新计算了各人员的工龄！"), QStringLiteral("提示"), parent);
    return true;
}

} // namespace qh
