/*
 * Supplies the starting document kinds as one shared, read-only list.
 */
#include "DocumentTables.h"


namespace qh::documents {

const QStringList &defaultKinds()
{
    // Static, so the returned reference outlives the call.
    static const QStringList kinds = {QStringLiteral("身份证"), QStringLiteral("学历证书"), QStringLiteral("劳动合同"),
                                      QStringLiteral("资格证书"), QStringLiteral("其他")};
    return kinds;
}

} // namespace qh::documents
