#include "nav/HeadingDlg.h"

#include "controls/ColorLabel.h"
#include "nav/HeadingDial.h"
#include "nav/NavControlIds.h"
#include "nav/NavFields.h"
#include "nav/SunkenEdge.h"
#include "resources/ResourceIds.h"

#include <cmath>

DialogTemplate CHeadingDlg::WindowTemplate() {
    return DialogTemplate{
        .id = IDD_HEADING,
        .caption = {},
        .size = {269, 54},
        .style = WS_POPUP,
        .controls = {
            dlg::LText(QStringLiteral("Heading Value (Degrees)"), IDC_STATIC, {6, 3, 80, 8}),
            dlg::Static({}, IDC_HEADING_TAPE, {4, 13, 214, 37}, SS_BLACKFRAME | SS_SUNKEN | WS_BORDER),
            dlg::CText(QStringLiteral("Heading Rate"), IDC_STATIC, {219, 3, 47, 8}),
            dlg::CText(QStringLiteral("0 deg/s"), IDC_HEADING_RATE, {220, 14, 47, 35}, SS_SUNKEN | WS_BORDER),
            dlg::DefPushButton(QStringLiteral("OK"), IDC_NAV_HIDDEN, {0, 0, 10, 10})
                .Without(WS_VISIBLE)
                .With(WS_DISABLED),
        }};
}

CHeadingDlg::CHeadingDlg(QWidget* parent) : CDialog(WindowTemplate(), parent) {
    Builder().SetFactory(IDC_HEADING_TAPE, [](const ControlTemplate&, QWidget* host) -> QWidget* {
        return new CHeadingDial(host);
    });
    Builder().CreateAs<CColorLabel>({IDC_HEADING_RATE});
}

CHeadingDial* CHeadingDlg::Dial() const {
    return Item<CHeadingDial>(IDC_HEADING_TAPE);
}

CColorLabel* CHeadingDlg::RateLabel() const {
    return Item<CColorLabel>(IDC_HEADING_RATE);
}

void CHeadingDlg::OnInitDialog() {
    if (CColorLabel* rate = RateLabel()) {
        rate->SetBkColor(RGB(0, 0, 0));
        rate->SetTextColor(RGB(0, 235, 55));
        rate->setAlignment(Qt::AlignCenter);
        rate->SetWindowText(QStringLiteral("0 deg/s"));
        AddSunkenEdge(rate);
    }
    if (CHeadingDial* dial = Dial()) {
        AddSunkenEdge(dial);
        dial->SetStyle(2);
    }
}

std::optional<int> CHeadingDlg::TapeDegrees(float headingRadians) {
    if (!std::isfinite(headingRadians))
        return std::nullopt;
    double degrees = static_cast<double>(headingRadians) * navfields::kDegreesPerRadian;
    if (std::abs(degrees) >= 1.0e6)
        degrees = std::fmod(degrees, 360.0);
    return static_cast<int>(std::floor(degrees));
}

void CHeadingDlg::UpdateNav(const std::uint8_t* navBlock) {
    received_.Record(navBlock);
    if (const std::optional<int> degrees = TapeDegrees(navfields::Read<float>(navBlock, navfields::kHeading)))
        if (CHeadingDial* dial = Dial())
            dial->SetHeading(*degrees);
    if (CColorLabel* rate = RateLabel())
        rate->SetWindowText(QString::asprintf(
            "%.2f", static_cast<double>(navfields::Read<float>(navBlock, navfields::kHeadingRate))));
}
