#include "imagery/DisplayPropsDlg.h"

#include "controls/ColorRef.h"
#include "controls/ShadeButton.h"
#include "platform/SliderCtrl.h"
#include "resources/ResourceIds.h"
#include "resources/WindowMessages.h"

namespace {

constexpr int kTickEvery = 5;
constexpr int kStep = 2; // page and line size alike

QString PercentText(int value) {
    return QStringLiteral("%1%").arg(value);
}

} // namespace

DialogTemplate CDisplayPropsDlg::PropsTemplate() {
    return DialogTemplate{.id = IDD_DISPLAY_PROPS,
                          .caption = QStringLiteral("Display Properties"),
                          .size = {204, 142},
                          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU,
                          .controls = {
                              dlg::DefPushButton("OK", IDOK, {97, 118, 50, 17}),
                              dlg::PushButton("Cancel", IDCANCEL, {147, 118, 50, 17}),
                              dlg::GroupBox("Brightness", IDC_STATIC, {7, 6, 190, 48}),
                              dlg::TrackBar(IDC_BRIGHTNESS, {13, 22, 125, 25}, TBS_AUTOTICKS | TBS_BOTH),
                              dlg::EditText(IDC_BRIGHTNESS_TEXT, {138, 24, 50, 17}, ES_READONLY | ES_CENTER),
                              dlg::GroupBox("Contrast Increase", IDC_STATIC, {7, 63, 190, 48}),
                              dlg::TrackBar(IDC_CONTRAST, {13, 78, 125, 26}, TBS_AUTOTICKS | TBS_BOTH),
                              dlg::EditText(IDC_CONTRAST_TEXT, {138, 80, 50, 17}, ES_CENTER),
                          }};
}

CDisplayPropsDlg::CDisplayPropsDlg(QWidget* owner) : CDialog(PropsTemplate(), owner), owner_(owner) {
    Builder().CreateAs<CShadeButton>({IDOK, IDCANCEL});
}

CSliderCtrl* CDisplayPropsDlg::BrightnessSlider() const {
    return Item<CSliderCtrl>(IDC_BRIGHTNESS);
}

CSliderCtrl* CDisplayPropsDlg::ContrastSlider() const {
    return Item<CSliderCtrl>(IDC_CONTRAST);
}

void CDisplayPropsDlg::OnInitDialog() {
    for (const int id : {IDOK, IDCANCEL})
        if (auto* button = Item<CShadeButton>(id))
            button->SetShade(CShadeButton::SHS_METAL, 8, 20, 18, RGB(100, 100, 100));
    for (CSliderCtrl* slider : {BrightnessSlider(), ContrastSlider()}) {
        slider->SetRange(0, 100);
        slider->SetTicFreq(kTickEvery);
        slider->SetPageSize(kStep);
        slider->SetLineSize(kStep);
    }
    SetSliders(brightness_, contrast_);
    RefreshTexts();
    SetWindowPos(position_);
}

void CDisplayPropsDlg::SetSliders(int brightness, int contrast) {
    BrightnessSlider()->SetPos(brightness);
    ContrastSlider()->SetPos(contrast);
}

// From the slider positions, not the stored values: a keyboard move shows in the slider only
// until the next refresh.
void CDisplayPropsDlg::RefreshTexts() {
    SetDlgItemText(IDC_BRIGHTNESS_TEXT, PercentText(BrightnessSlider()->GetPos()));
    SetDlgItemText(IDC_CONTRAST_TEXT, PercentText(ContrastSlider()->GetPos()));
}

// After a release: the values in force. The other slider may stand where a keyboard move left it,
// which is taken only at its own next release.
void CDisplayPropsDlg::ShowValuesInForce() {
    SetDlgItemText(IDC_BRIGHTNESS_TEXT, PercentText(brightness_));
    SetDlgItemText(IDC_CONTRAST_TEXT, PercentText(contrast_));
}

void CDisplayPropsDlg::OnNotify(int id, unsigned code) {
    if (code == NM_RELEASEDCAPTURE && id == IDC_BRIGHTNESS) {
        brightness_ = BrightnessSlider()->GetPos();
        ShowValuesInForce();
        Post(WM_PROPS_BRIGHTNESS, brightness_);
    } else if (code == NM_RELEASEDCAPTURE && id == IDC_CONTRAST) {
        contrast_ = ContrastSlider()->GetPos();
        ShowValuesInForce();
        Post(WM_PROPS_CONTRAST, contrast_);
    } else if (code == EN_SETFOCUS && (id == IDC_BRIGHTNESS_TEXT || id == IDC_CONTRAST_TEXT)) {
        // The boxes only show values. Moved once the focus change that is under way has ended,
        // as Qt does not take a focus change from inside another.
        QMetaObject::invokeMethod(
            this, [this] { setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
}

void CDisplayPropsDlg::OnShowWindow(bool show) {
    if (!show)
        return;
    savedBrightness_ = brightness_;
    savedContrast_ = contrast_;
    SetSliders(savedBrightness_, savedContrast_);
    RefreshTexts();
}

void CDisplayPropsDlg::OnOK() {
    Post(WM_PROPS_OK);
}

void CDisplayPropsDlg::OnCancel() {
    SetSliders(savedBrightness_, savedContrast_);
    RefreshTexts();
    brightness_ = savedBrightness_;
    contrast_ = savedContrast_;
    Post(WM_PROPS_CANCEL);
}

void CDisplayPropsDlg::Post(unsigned message, int value) {
    PostMessage(owner_, message, static_cast<WPARAM>(value), 0);
}
