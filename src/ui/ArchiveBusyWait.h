#pragma once

#include <QString>

class QWidget;

namespace qh {

// The window program's way of waiting for an archive another program holds
// (a scheduled backup, a compaction run from the command line): the first
// seconds pass under the busy cursor the command already shows; after that a
// window says what is waited for and offers 取消, which gives the command up
// with the usual "busy" message. The window closes by itself once the archive
// is free again.
void installArchiveBusyWait();

inline constexpr int kQuietBusyWaitMs = 5000;
inline constexpr const char *kArchiveBusyText = "档案正被其他程序使用（例如正在备份或压缩），正在等待它完成……";
// The wait window's text: on a server, naming who writes ("操作员“张三”（hr-pc2）").
QString archiveBusyText(const QString &holder);

// A window that goes by itself at any moment (the waiting window) carries this
// property; messages, choosers and further windows are owned by the window under it.
inline constexpr const char *kPassingWindowProperty = "qhPassingWindow";
// The window itself, or the first window under it that does not go by itself.
QWidget *lastingWindow(QWidget *window);

} // namespace qh
