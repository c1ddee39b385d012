#pragma once
// The heading window: a compass tape with the vehicle's heading and its heading rate.
//
// A shell: the window's own drawing comes later. For now it is created, shown, hidden, placed and
// destroyed like the finished window and keeps what the data record router hands it, so routing
// and lifecycle can be checked.

#include "nav/NavRecordLog.h"
#include "platform/Dialog.h"

#include <cstdint>

class CHeadingDlg : public CDialog {
    Q_OBJECT
public:
    static DialogTemplate WindowTemplate();

    explicit CHeadingDlg(QWidget* parent = nullptr);

    // One Blue Fin navigation record from the router (views as in NavRecordLog).
    void UpdateNav(const std::uint8_t* navBlock);

    const NavRecordLog& Received() const { return received_; }

private:
    NavRecordLog received_;
};
