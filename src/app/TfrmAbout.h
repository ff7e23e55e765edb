#pragma once

#include "ui/ModalWindow.h"

namespace qh {

// "关于...": the system's name, its picture and a link to the maker's web site.
class TfrmAbout : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
};

} // namespace qh
