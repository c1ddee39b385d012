#include "nav/DataTableDlg.h"

#include "resources/ResourceIds.h"

DialogTemplate CDataTableDlg::WindowTemplate() {
    return DialogTemplate{
        .id = IDD_DATA_TABLE, .caption = {}, .size = {153, 215}, .style = WS_POPUP, .controls = {}};
}

CDataTableDlg::CDataTableDlg(QWidget* parent) : CDialog(WindowTemplate(), parent) {}

void CDataTableDlg::UpdateNav(const std::uint8_t* navBlock) {
    received_.Record(navBlock);
}
