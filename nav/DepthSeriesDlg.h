#pragma once
// The depth time-series window: the vehicle's depth and altitude as a side view with its trail.
//
// A shell: the window's own drawing comes later. For now it is created, shown, hidden, placed and
// destroyed like the finished window and keeps what the data record router hands it, so routing
// and lifecycle can be checked.

#include "nav/NavRecordLog.h"
#include "platform/Dialog.h"

#include <cstdint>

class CDepthSeriesDlg : public CDialog {
    Q_OBJECT
public:
    static DialogTemplate WindowTemplate();

    explicit CDepthSeriesDlg(QWidget* parent = nullptr);

    // One Blue Fin navigation record from the router (views as in NavRecordLog).
    void UpdateNav(const std::uint8_t* navBlock);

    const NavRecordLog& Received() const { return received_; }

private:
    NavRecordLog received_;
};
