#pragma once
// The About box of the console: the program icon, its name and version, and an "OK" button. Opened
// modally from the console's context menu.

#include "platform/Dialog.h"

class CAboutDlg : public CDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
