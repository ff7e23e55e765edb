#pragma once

#include "ascidnum.h"
#include "ui/ModalWindow.h"

class QLineEdit;

namespace qh {

// "身份证号码查询": decodes a resident ID card number.
class TfrmSfzcx : public ModalWindow {
    Q_OBJECT
public:
    // `regionFile` defaults to regioncode.dat beside the executable.
    explicit TfrmSfzcx(QWidget *parent = nullptr, const QString &regionFile = {});

private:
    void searchClicked();
    void clearResults();

    TRegionCodeTransArray m_regions;
    QLineEdit *m_number;
    QLineEdit *m_code, *m_name, *m_birth, *m_sex, *m_type, *m_check;
};

} // namespace qh
