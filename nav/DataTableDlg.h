#pragma once
// The data table: the latest values of twelve navigation quantities, each under its name.

#include "nav/NavReadouts.h"
#include "nav/NavRecordLog.h"
#include "platform/Dialog.h"

#include <array>
#include <cstdint>

class CColorLabel;

class CDataTableDlg : public CDialog {
    Q_OBJECT
public:
    static DialogTemplate WindowTemplate();

    explicit CDataTableDlg(QWidget* parent = nullptr);

    // One Blue Fin navigation record (the block from payload offset 64).
    void UpdateNav(const std::uint8_t* navBlock);

    const NavRecordLog& Received() const { return received_; }
    // Field i in the order of CNavReadouts::Names().
    CColorLabel* Field(int i) const;

protected:
    void OnInitDialog() override;

private:
    NavRecordLog received_;
};
