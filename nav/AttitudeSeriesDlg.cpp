#include "nav/AttitudeSeriesDlg.h"

#include "resources/ResourceIds.h"

DialogTemplate CAttitudeSeriesDlg::WindowTemplate() {
    return DialogTemplate{.id = IDD_ATTITUDE_SERIES,
                          .caption = QStringLiteral("Attitude Timeseries"),
                          .size = {301, 202},
                          .style = WS_POPUP | WS_CAPTION | WS_THICKFRAME,
                          .controls = {}};
}

CAttitudeSeriesDlg::CAttitudeSeriesDlg(QWidget* parent) : CDialog(WindowTemplate(), parent) {}

void CAttitudeSeriesDlg::UpdateNav(const std::uint8_t* navBlock) {
    received_.Record(navBlock);
}
