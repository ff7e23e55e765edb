/*
 * Answers whether the session's operator holds a permission and tells the user when not; without a
 * connected database the answer is no.
 */
#include "CheckPermission.h"

#include "OperatorRules.h"
#include "Session.h"
#include "data/DM_Data.h"
#include "ui/Msg.h"

namespace qh {

bool CheckPermission(const QString &column)
{
    DM_Data *dm = DM_Data::instance();
    if (dm && dm->isConnected() && hasPermission(dm->UniCon1(), session().currentOperator, column))
        return true;
    Msg::info(QStringLiteral("对不起，您没有这个权限！"));
    return false;
}

} // namespace qh
