#pragma once
// The position list: the vehicle's recent positions with their record times, newest on top, at
// most 50 rows (the 51st record starts the list afresh), in the coordinate format the operator
// chooses; "CLEAR ALL" empties it.

#include "nav/NavRecordLog.h"
#include "platform/Dialog.h"

#include <cstdint>

class CConfigFile;
class CListCtrl;

class CPositionDlg : public CDialog {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 50;

    static DialogTemplate WindowTemplate();

    explicit CPositionDlg(CConfigFile& settings, QWidget* parent = nullptr);

    // One Blue Fin navigation record: the time block (payload offset 32) and the navigation block
    // (offset 64).
    void UpdateNav(const std::uint8_t* timeBlock, const std::uint8_t* navBlock);

    const NavRecordLog& Received() const { return received_; }
    CListCtrl* List() const;

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnNotify(int id, unsigned code) override;

private:
    CConfigFile& settings_;
    NavRecordLog received_;
};
