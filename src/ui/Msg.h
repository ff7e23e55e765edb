#pragma once

#include "UiBackend.h"

#include <QString>

class QWidget;


// Message boxes with the captions and icons the archive uses everywhere:
// "提示" for notices, "提醒" for reminders, "错误" for refusals, and Yes/No questions.
namespace qh::Msg {

void show(MsgIcon icon, const QString &caption, const QString &text, QWidget *parent = nullptr);
void info(const QString &text, const QString &caption = QStringLiteral("提示"), QWidget *parent = nullptr);
void remind(const QString &text, const QString &caption = QStringLiteral("提醒"), QWidget *parent = nullptr);
void warning(const QString &text, const QString &caption = QStringLiteral("提示"), QWidget *parent = nullptr);
void error(const QString &text, const QString &caption = QStringLiteral("错误"), QWidget *parent = nullptr);
// True for Yes.
bool ask(const QString &text, const QString &caption = QStringLiteral("提示"), QWidget *parent = nullptr);

} // namespace qh::Msg
