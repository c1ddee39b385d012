#include "nav/PositionDlg.h"

#include "resources/ResourceIds.h"

DialogTemplate CPositionDlg::WindowTemplate() {
    return DialogTemplate{
        .id = IDD_POSITION, .caption = {}, .size = {293, 168}, .style = WS_POPUP, .controls = {}};
}

CPositionDlg::CPositionDlg(QWidget* parent) : CDialog(WindowTemplate(), parent) {}

void CPositionDlg::UpdateNav(const std::uint8_t* timeBlock, const std::uint8_t* navBlock) {
    received_.Record(navBlock, timeBlock);
}
