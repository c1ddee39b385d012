#pragma once
// The position list: the vehicle's recent positions with their record times, newest on top.
//
// A shell: the window's own drawing comes later. For now it is created, shown, hidden, placed and
// destroyed like the finished window and keeps what the data record router hands it, so routing
// and lifecycle can be checked.

#include "nav/NavRecordLog.h"
#include "platform/Dialog.h"

#include <cstdint>

class CPositionDlg : public CDialog {
    Q_OBJECT
public:
    static DialogTemplate WindowTemplate();

    explicit CPositionDlg(QWidget* parent = nullptr);

    // One Blue Fin navigation record from the router (views as in NavRecordLog).
    void UpdateNav(const std::uint8_t* timeBlock, const std::uint8_t* navBlock);

    const NavRecordLog& Received() const { return received_; }

private:
    NavRecordLog received_;
};
