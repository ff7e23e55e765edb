#pragma once

#include "ui/ModalWindow.h"

class QLineEdit;
class QProgressBar;

namespace qh {

class DM_Data;

// "数据备份": the day's copy of the archive into the chosen folder.
class TfrmBackup : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmBackup(DM_Data &data, QWidget *parent = nullptr);

    void chooseFolder();
    // 备份(&S); false when no copy was written.
    bool backUp();

private:
    DM_Data &m_data;
    QLineEdit *m_path;
    QProgressBar *m_progress;
};

// "数据恢复": replaces the archive with a checked backup copy; the program then ends.
class TfrmRestore : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmRestore(DM_Data &data, QWidget *parent = nullptr);

    void chooseFile();
    // 恢复(&R); false when nothing was restored.
    bool restore();

private:
    DM_Data &m_data;
    QLineEdit *m_path;
    QProgressBar *m_progress;
};

// "数据库密钥设置": the system administrator gives the archive a key of its own.
class TfrmRekey : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmRekey(DM_Data &data, QWidget *parent = nullptr);
    // 确定(&O); false when the key stays as it was.
    bool changeKey();

private:
    DM_Data &m_data;
    QLineEdit *m_key;
    QLineEdit *m_again;
};

// 数据压缩和修复 and 数据初始化 (after the permission): the question, the work, the message.
void compactCommand(DM_Data &data, QWidget *parent);
// True when the tables were emptied (the caller refreshes what shows them).
bool initialiseCommand(DM_Data &data, QWidget *parent);

} // namespace qh
