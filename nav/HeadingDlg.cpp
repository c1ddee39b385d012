#include "nav/HeadingDlg.h"

#include "resources/ResourceIds.h"

DialogTemplate CHeadingDlg::WindowTemplate() {
    return DialogTemplate{
        .id = IDD_HEADING, .caption = {}, .size = {269, 54}, .style = WS_POPUP, .controls = {}};
}

CHeadingDlg::CHeadingDlg(QWidget* parent) : CDialog(WindowTemplate(), parent) {}

void CHeadingDlg::UpdateNav(const std::uint8_t* navBlock) {
    received_.Record(navBlock);
}
