#pragma once

#include "UnitSettings.h"

#include "ui/ModalWindow.h"

#include <QImage>
#include <QLabel>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

namespace qh {

class DM_Data;
class DataGrid;
class ListModel;

// "单位信息修改": the unit's own information in the settings row. The name is
// shown read-only, except while none is stored, so that one can be entered.
class TfrmDwxx : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmDwxx(DM_Data &data, QWidget *parent = nullptr);
    // 确定(&O); false after a message.
    bool save();

private:
    BaseSettings entered() const;

    DM_Data &m_data;
    ShownSettings m_before;
    QLineEdit *m_title;
    QHash<QString, QWidget *> m_boxes; // column → box
};

// "自定义项目名称": the captions of the personnel items.
class TfrmZdyxm : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmZdyxm(DM_Data &data, QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }
    // 修改(&E): the edit window for the current row, after the checks.
    void editClicked();
    // " 恢复默认值 ".
    void restoreClicked();

private:
    DM_Data &m_data;
    ListModel &m_list;
    DataGrid *m_grid;
};

// "修改项目名称": one item's new caption.
class TfrmXgxm : public QDialog {
    Q_OBJECT
public:
    TfrmXgxm(DM_Data &data, const QString &key, const QString &defaultCaption, const QString &caption,
             QWidget *parent = nullptr);
    // 确定(&O); false after a message.
    bool save();

private:
    DM_Data &m_data;
    QString m_key; // zd of the row, not shown
    QString m_shownName;
    QLineEdit *m_name;
};

// The preview of the parameters window: the picture stretched over the box;
// a double click asks for the large view.
class PicturePreview : public QLabel {
    Q_OBJECT
public:
    explicit PicturePreview(QWidget *parent = nullptr);
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *) override;

private:
    QImage m_picture;
};

// "其它参数设置": the background picture and the other unit-wide parameters.
class TfrmQtcs : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmQtcs(DM_Data &data, QWidget *parent = nullptr);

    void choosePicture();
    void showLargePicture();
    // "保存" of the picture tab; false when nothing was saved.
    bool savePicture();
    void chooseFolder();
    // "保存" of the other tab; false after a message.
    bool saveParameters();

private:
    QWidget *buildPictureTab();
    QWidget *buildParametersTab();
    QSpinBox *numberBox(const char *objectName);
    void load();
    BaseSettings enteredParameters() const;

    DM_Data &m_data;
    ShownSettings m_before;
    QTabWidget *m_tabs;
    QLineEdit *m_picturePath;
    PicturePreview *m_preview;
    QLineEdit *m_backPath;
    QCheckBox *m_onExit;
    QCheckBox *m_contract;
    QCheckBox *m_certificate;
    QCheckBox *m_leave;
    QCheckBox *m_autoNumber;
    QSpinBox *m_contractDays;
    QSpinBox *m_certificateDays;
    QSpinBox *m_leaveDays;
    QSpinBox *m_digits;
};

} // namespace qh
