#include "imagery/SonarPage.h"

#include "platform/StepButton.h"

#include "controls/ColorLabel.h"
#include "controls/ColorRef.h"
#include "controls/ShadeButton.h"
#include "link/Console.h"
#include "platform/ComboBox.h"
#include "resources/ResourceIds.h"
#include "settings/ConfigFile.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace {

constexpr int kCtrlStep = 10;
constexpr COLORREF kReadoutBack = RGB(0, 35, 0);
constexpr COLORREF kReadoutText = RGB(0, 255, 0);
constexpr COLORREF kStepShade = RGB(0, 55, 0);
constexpr COLORREF kUpdateShade = RGB(55, 0, 0);

const QString kEnabled = QStringLiteral("ENABLED");
const QString kDisabled = QStringLiteral("DISABLED");

} // namespace

int CSonarPage::StepPower(int index, int direction, bool ctrl) {
    if (direction > 0 && index < kMaxPowerIndex)
        return ctrl && index + kCtrlStep <= kMaxPowerIndex ? index + kCtrlStep : index + 1;
    if (direction < 0 && index > 0)
        return ctrl && index - kCtrlStep >= 0 ? index - kCtrlStep : index - 1;
    return index;
}

DialogTemplate CSonarPage::PageTemplate(const Layout& layout) {
    const Controls& ids = layout.ids;
    const QPoint hidden = layout.hiddenButtonAt;
    const QPoint power = layout.powerLabelAt;
    return DialogTemplate{
        .id = layout.templateId,
        .caption = {},
        .size = {327, 190},
        .style = WS_CHILD,
        .controls = {
            dlg::DefPushButton(layout.hiddenButtonText, IDOK, {hidden.x(), hidden.y(), 50, 14})
                .Without(WS_VISIBLE)
                .With(WS_DISABLED),
            dlg::GroupBox(layout.frameText, IDC_STATIC, {7, 7, 313, 176}),
            dlg::GroupBox("Settings", IDC_STATIC, {23, 27, 133, layout.settingsGroupHeight}),
            dlg::LText(layout.valueLabel, IDC_STATIC, layout.valueLabelRect),
            dlg::CText({}, ids.valueText, {48, 54, 56, 22}),
            dlg::PushButton({}, ids.valueUp, {104, 53, 23, 11}),
            dlg::PushButton({}, ids.valueDown, {104, 64, 23, 11}),
            dlg::LText("Tx Power", IDC_STATIC, {power.x(), power.y(), 31, 8}),
            dlg::CText({}, ids.powerText, {48, 94, 56, 22}),
            dlg::PushButton({}, ids.powerUp, {104, 93, 23, 11}),
            dlg::PushButton({}, ids.powerDown, {104, 104, 23, 11}),
            dlg::GroupBox("Ping", IDC_STATIC, {186, 26, 107, 50}),
            dlg::AutoCheckBox(kEnabled, ids.ping, {213, 42, 54, 22}, BS_PUSHLIKE),
            dlg::GroupBox("Pulse Files", IDC_STATIC, {187, 83, 105, 48}),
            dlg::ComboBox(IDC_PULSE_FILES, {196, 104, 88, 42}, CBS_DROPDOWNLIST | CBS_SORT),
            dlg::PushButton("UPDATE", ids.update, {197, 150, 87, 16}),
        }};
}

CSonarPage::CSonarPage(DialogTemplate dialogTemplate, IConsole& console, int device, Controls controls,
                       std::span<const int> values, bool savesWhenDestroyed, QWidget* parent)
    : CDialog(std::move(dialogTemplate), parent), console_(console), settings_(console.Settings()),
      controls_(controls), values_(values), savesWhenDestroyed_(savesWhenDestroyed), device_(device) {
    Builder().CreateAs<CColorLabel>({controls_.valueText, controls_.powerText});
    Builder().CreateAs<CShadeButton>({controls_.valueUp, controls_.valueDown, controls_.powerUp,
                                      controls_.powerDown, controls_.ping, controls_.update});
}

// Derived pages call SaveAtEnd from their own destructors: the fields are theirs and are gone by
// the time this one runs.
CSonarPage::~CSonarPage() = default;

CComboBox* CSonarPage::PulseFiles() const {
    return Item<CComboBox>(IDC_PULSE_FILES);
}

void CSonarPage::SetIndices(int valueIndex, int powerIndex) {
    valueIndex_ = std::clamp(valueIndex, 0, static_cast<int>(values_.size()) - 1);
    powerIndex_ = std::clamp(powerIndex, 0, kMaxPowerIndex);
}

void CSonarPage::OnInitDialog() {
    // Only a file that opened gives the page its values; one too short to read gives zeros.
    if (settings_.OpenFile(1)) {
        settings_.ReadRecord();
        settings_.CloseFile();
        LoadFields(settings_.Record());
    }
    for (const int id : {controls_.valueText, controls_.powerText})
        if (auto* label = Item<CColorLabel>(id)) {
            label->SetBkColor(kReadoutBack);
            label->SetTextColor(kReadoutText);
        }
    ShowValues();

    const struct {
        int id;
        int icon;
    } steps[] = {{controls_.valueUp, IDI_SONAR_UP},
                 {controls_.valueDown, IDI_SONAR_DOWN},
                 {controls_.powerUp, IDI_SONAR_UP},
                 {controls_.powerDown, IDI_SONAR_DOWN}};
    for (const auto& step : steps)
        if (auto* button = Item<CShadeButton>(step.id)) {
            button->SetShade(CShadeButton::SHS_METAL, 8, 40, 18, kStepShade);
            button->SetIcon(step.icon, CShadeButton::ICON_CENTER, 0);
            platform::MakeStepButton(*button);
            button->installEventFilter(this);
        }
    if (auto* ping = Item<CShadeButton>(controls_.ping)) {
        ping->SetShade(CShadeButton::SHS_METAL, 8, 40, 18, kStepShade);
        ping->SetCheck(pingEnabled_ ? 1 : 0);
        ping->setText(kEnabled);
    }
    if (auto* update = Item<CShadeButton>(controls_.update))
        update->SetShade(CShadeButton::SHS_METAL, 8, 40, 6, kUpdateShade);
}

void CSonarPage::ShowValues() {
    SetDlgItemText(controls_.valueText, QString::number(Value()));
    SetDlgItemText(controls_.powerText, QStringLiteral("%1%").arg(powerIndex_));
}

void CSonarPage::OnCommand(int id) {
    // IDOK and IDCANCEL go nowhere: only the panel hides its pages.
    if (id == controls_.valueUp || id == controls_.valueDown || id == controls_.powerUp ||
        id == controls_.powerDown)
        Step(id);
    else if (id == controls_.ping)
        TogglePing();
    else if (id == controls_.update)
        OnUpdate();
}

void CSonarPage::Step(int id) {
    const bool ctrl = ctrlAtPress_;
    // A held button repeats with the Ctrl of its press; the click at the release ends it.
    if (const QAbstractButton* button = Item<QAbstractButton>(id); button == nullptr || !button->isDown())
        ctrlAtPress_ = false;
    const int last = static_cast<int>(values_.size()) - 1;
    if (id == controls_.valueUp && valueIndex_ < last)
        ++valueIndex_;
    else if (id == controls_.valueDown && valueIndex_ > 0)
        --valueIndex_;
    else if (id == controls_.powerUp)
        powerIndex_ = StepPower(powerIndex_, +1, ctrl);
    else if (id == controls_.powerDown)
        powerIndex_ = StepPower(powerIndex_, -1, ctrl);
    ShowValues();
}

// The step buttons: Ctrl is read from the press that starts a click, the second press of a double
// click included, which is a step of its own.
bool CSonarPage::eventFilter(QObject* watched, QEvent* event) {
    const int id = DlgItemId(watched);
    const bool stepButton = id == controls_.valueUp || id == controls_.valueDown || id == controls_.powerUp ||
                            id == controls_.powerDown;
    if (stepButton) {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            ctrlAtPress_ = (static_cast<QInputEvent*>(event)->modifiers() & Qt::ControlModifier) != 0;
            break;
        default:
            break;
        }
    }
    return CDialog::eventFilter(watched, event);
}

void CSonarPage::TogglePing() {
    pingEnabled_ = !pingEnabled_;
    if (auto* ping = Item<CShadeButton>(controls_.ping)) {
        ping->SetCheck(pingEnabled_ ? 1 : 0);
        ping->setText(pingEnabled_ ? kEnabled : kDisabled);
    }
}

void CSonarPage::OnUpdate() {
    const Sent sent = Current();
    Updated(sent);
    SendUpdate(sent);
    SaveSettings();
}

CSonarPage::Sent CSonarPage::Current() const {
    Sent sent;
    sent.ping = pingEnabled_;
    sent.value = Value();
    sent.powerIndex = powerIndex_;
    if (const CComboBox* files = PulseFiles(); files != nullptr && files->GetCurSel() >= 0)
        sent.pulse = files->GetLBText(files->GetCurSel()).toUtf8();
    return sent;
}

void CSonarPage::SendUpdate(const Sent& sent) {
    console_.PingEnable(device_, sent.ping);
    console_.SetRange(device_, static_cast<float>(sent.value));
    console_.TxPower(device_, static_cast<float>(sent.powerIndex));
    SendPulse(sent);
}

void CSonarPage::SendPulse(const Sent& sent) {
    if (!sent.pulse.isEmpty())
        console_.SetPulse(device_, sent.pulse.constData());
}

void CSonarPage::ResendToPlc() {
    if (updated_.has_value())
        SendUpdate(*updated_);
}

void CSonarPage::SaveSettings() {
    StoreFields(settings_.Record());
    settings_.Save();
}

void CSonarPage::SetDevice(int device) {
    device_ = device;
    console_.GetPulseFiles(device_);
}

void CSonarPage::AddPulseFile(const QString& name) {
    CComboBox* files = PulseFiles();
    if (files == nullptr)
        return;
    // A drop-down list starts with nothing chosen, and adding names does not choose one.
    const bool noneChosen = files->GetCurSel() < 0;
    files->AddString(name);
    if (noneChosen)
        files->SetCurSel(-1);
}

void CSonarPage::OnDestroy() {
    SaveAtEnd();
}

void CSonarPage::SaveAtEnd() {
    if (!savesWhenDestroyed_ || savedAtEnd_ || !IsCreated())
        return;
    savedAtEnd_ = true;
    SaveSettings();
}
