#pragma once

#include "DocumentRules.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace qh {

class OptionalDateBox;

// "添加附件" / "修改附件": a document's kind (from the kinds' code table),
// title and optional expiry date. For several files added at once the title
// stays with each file's name.
class TfrmDocumentDetails : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { Add, AddSeveral, Change };
    TfrmDocumentDetails(const QStringList &kinds, Purpose purpose, const documents::Details &start,
                        QWidget *parent = nullptr);

    // What the boxes hold once the window was accepted.
    documents::Details details() const { return m_details; }

    void accept() override;

private:
    Purpose m_purpose;
    documents::Details m_details;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_title = nullptr;
    OptionalDateBox *m_expiry = nullptr;
};

} // namespace qh
