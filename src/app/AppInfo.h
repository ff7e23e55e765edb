#pragma once

#include <QString>

namespace qh {

inline QString applicationTitle()
{
    return QStringLiteral("青禾人事档案管理系统 V4.0 正式版");
}

// The maker's web site, opened by the picture strip of the login windows.
inline QString makerWebsite()
{
    return QStringLiteral("https://www.qinghe.example/");
}

// The CJK font for every window: 宋体 where installed, else the installed CJK font.
void applyApplicationFont();

} // namespace qh
