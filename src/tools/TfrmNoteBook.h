#pragma once

#include "records/TfrmRecordList.h"

#include <QHash>

class QPushButton;

namespace qh {

// The entry form of a note book ("新增人员通讯录", "新增日常记事", ...): the
// kind's fields in order, 保存(&S) and 退出(&X). Adding keeps the form open
// for the next entry; changing closes it.
class TfrmNoteEntry : public ModalWindow {
    Q_OBJECT
public:
    TfrmNoteEntry(DM_Data &data, const RecordKind &kind, TfrmRecordEntry::Mode mode, QWidget *parent = nullptr);

    QWidget *field(const QString &column) const { return m_widgets.value(column); }
    QString fieldText(const QString &column) const;
    void setFieldText(const QString &column, const QString &value);
    // 保存(&S); false when nothing was saved.
    bool save();
    // The picker button beside the first field.
    void pickEmployee();

private:
    void clearForNext();

    DM_Data &m_data;
    const RecordKind &m_kind;
    TfrmRecordEntry::Mode m_mode;
    ListModel &m_list;
    const qint64 m_noteId; // the note an edit writes: the current one when the form opened
    QHash<QString, QWidget *> m_widgets;
};

// The list window of a note book: the side-record list window with the note
// book's entry form.
class TfrmNoteBook : public TfrmRecordList {
    Q_OBJECT
public:
    TfrmNoteBook(DM_Data &data, const RecordKind &kind, QWidget *parent = nullptr);

protected:
    void runEntry(TfrmRecordEntry::Mode mode) override;
};

} // namespace qh
