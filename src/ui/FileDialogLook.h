#pragma once

class QFileDialog;

namespace qh::ui {

// The program's own file dialogs speak Chinese whatever the machine's locale:
// folders are "文件夹", sizes in 字节/KB/MB, dates as 2026-12-14 09:30 (the
// dialog's own model follows the system locale, English under the C locale),
// and the columns are as wide as their texts. Used for every file and folder
// chooser; the dialog is the program's own, not the desktop's.
void prepareFileDialog(QFileDialog &dialog);

} // namespace qh::ui
