#pragma once

#include "data/PersonnelItems.h"

#include <QVector>

namespace qh {

// One field of the registration and editing windows: a personnel item.
using PersonField = PersonnelItem;

// The groups in their order on screen, which is also the tab order.
const QVector<PersonField> &basicInfoFields(); // group "基本信息"
const QVector<PersonField> &unitInfoFields();  // group "单位信息"
const QVector<PersonField> &memoFields();      // tab pages of group "其它信息"

// A field's widget name in the windows: "fld_" + column.
const char *fieldObjectPrefix();

} // namespace qh
