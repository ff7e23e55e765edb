#pragma once

#include "records/TfrmRecordList.h"

namespace qh {

// "离职员工历史档案信息": the personnel records of former employees, laid out as
// the personnel grid's settings lay out the main grid; search on any personnel
// item, delete for good, export, print on the record-card template, and
// open the record's scanned documents.
class Tfrmlizhi_history : public TfrmRecordList {
    Q_OBJECT
public:
    explicit Tfrmlizhi_history(DM_Data &data, QWidget *parent = nullptr);

    void loadList() override;
    void deleteRecord() override;
    // 档案附件: the highlighted former employee's documents.
    void showDocuments();

protected:
    bool loadTemplate() override;

private:
    void applyGridSettings();
};

} // namespace qh
