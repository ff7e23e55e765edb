#pragma once

#include "PersonFields.h"
#include "personnel/PersonRules.h"
#include "codes/TfrmDepartSet.h"
#include "data/ListModel.h"

#include <QDate>
#include <QHash>
#include <QImage>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QDateEdit;
class QLabel;
class QTabWidget;

namespace qh {

class DM_Data;

class Database;
class EnterChain;
struct EntryRefusal;

// The picture an entry window holds and where it came from (see StorePersonPhoto).
struct HeldPhoto {
    QImage picture;                 // what the photo panel shows; null for none
    std::optional<QByteArray> jpeg; // JPEG data of a chosen .jpg or of the stored photo
    QString marker;                 // "", "select.bmp" or "pz.bmp"
    QString chosenFile;             // the .bmp chosen with 选择图片
};

// The fields of a personnel record as the registration and editing windows
// show them: groups "基本信息" and "单位信息" built from the field tables, the
// photo panel with its four buttons and the five memo pages of "其它信息".
class PersonForm : public QWidget {
    Q_OBJECT
public:
    PersonForm(DM_Data &data, DepartmentCaller caller, QWidget *parent = nullptr);

    // Enter moves through the fields; the last one hands the focus to `confirm`.
    void setUpEnterChain(QAbstractButton *confirm);

    // Sex items, the code table lists and the operator names.
    void fillLists(Database &db);
    void applyCaptions(Database &db);

    QWidget *field(const QString &column) const { return m_fields.value(column); }
    QLabel *label(const QString &column) const { return m_labels.value(column); }
    QTabWidget *memoPages() const { return m_memoPages; }
    QString text(const QString &column) const;
    void setText(const QString &column, const QString &text);
    // Date pickers: the stored text, empty when the picker shows no date.
    QString dateText(const QString &column) const;
    void setDateText(const QString &column, const QString &stored);
    void setDate(const QString &column, const QDate &date);

    // Every column of the form for the row being saved, with the number given
    // (trimmed by the caller). AppError when a seniority box holds no integer.
    Record values(const QString &number) const;
    // Shows a row of a list (all columns but the photo).
    void showRow(const ListModel &list, int row);
    // Empties what a new registration starts without: the number and every
    // bound field; dates, seniority, 登记人 and the department stay.
    void clearForNextRecord();

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // Photo panel.
    const HeldPhoto &photo() const { return m_photo; }
    void choosePicture();
    void clearPicture();
    void takeCameraPicture();
    void showLargePicture();
    // The photo of a stored row by the given rule; data that is not JPEG is
    // held as JPEG so that a later save writes what the panel shows.
    void showStoredPhoto(const QString &pType, const QByteArray &data, PhotoRule rule);
    // Writes the held picture through the pic folder; the photo and p_type values of the row.
    Record storePhoto(const QString &number);

private:
    QWidget *buildGroup(const QString &title, const QVector<PersonField> &fields, int columns, QWidget *aside);
    QWidget *buildField(const PersonField &spec);
    QWidget *buildPhotoPanel();
    QWidget *buildMemoGroup();
    void pickDepartmentPath();
    // Field filling without the modified signal.
    void showFields(const ListModel &list, int row);
    void clearFields();
    void setPicture(const HeldPhoto &photo);
    void markModified();
    QWidget *memoOfFirstPage() const;

    DM_Data &m_data;
    DepartmentCaller m_caller;
    QHash<QString, QWidget *> m_fields;
    QHash<QString, QLabel *> m_labels;
    QHash<QString, const PersonField *> m_specs;
    QList<QWidget *> m_chainOrder;
    QTabWidget *m_memoPages = nullptr;
    QLabel *m_photoView = nullptr;
    EnterChain *m_chain = nullptr;
    HeldPhoto m_photo;
    bool m_modified = false;
    bool m_loading = false;
};

// Shows why a record cannot be saved and puts the focus where the fault is.
void showEntryRefusal(const EntryRefusal &refusal, PersonForm *form);
// Asks before a number a former employee held is saved; false (the number
// field focused) when the operator keeps away from it.
bool confirmFormerNumber(Database &db, const QString &number, PersonForm *form);

} // namespace qh
