#include "nav/DepthSeriesDlg.h"

#include "resources/ResourceIds.h"

DialogTemplate CDepthSeriesDlg::WindowTemplate() {
    return DialogTemplate{.id = IDD_DEPTH_SERIES,
                          .caption = QStringLiteral("Depth Timeseries"),
                          .size = {267, 199},
                          .style = WS_POPUP | WS_CAPTION | WS_THICKFRAME,
                          .controls = {}};
}

CDepthSeriesDlg::CDepthSeriesDlg(QWidget* parent) : CDialog(WindowTemplate(), parent) {}

void CDepthSeriesDlg::UpdateNav(const std::uint8_t* navBlock) {
    received_.Record(navBlock);
}
