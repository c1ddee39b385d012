#include "imagery/SbpSonarPage.h"

#include "controls/ColorRef.h"
#include "controls/ShadeButton.h"
#include "link/Console.h"
#include "link/DisplayRouting.h"
#include "resources/ResourceIds.h"
#include "settings/UsableValues.h"
#include "settings/VedAruConfig.h"

#include <QLineEdit>
#include <charconv>

namespace {

constexpr CSonarPage::Controls kControls{
    CSbpSonarPage::IDC_GAIN,  CSbpSonarPage::IDC_GAIN_UP,  CSbpSonarPage::IDC_GAIN_DOWN,
    CSbpSonarPage::IDC_POWER, CSbpSonarPage::IDC_POWER_UP, CSbpSonarPage::IDC_POWER_DOWN,
    CSbpSonarPage::IDC_PING,  CSbpSonarPage::IDC_UPDATE,
};

constexpr int kPeriodChars = 6;

} // namespace

DialogTemplate CSbpSonarPage::PageTemplate() {
    DialogTemplate page = CSonarPage::PageTemplate({
        .templateId = IDD_SBP_SONAR,
        .frameText = QStringLiteral("Sub-Bottom Profiler Settings"),
        .hiddenButtonText = QStringLiteral("OK - disabled"),
        .hiddenButtonAt = {277, 0},
        .valueLabel = QStringLiteral("Rx Gain"),
        .valueLabelRect = {49, 45, 26, 8},
        .powerLabelAt = {49, 85},
        .settingsGroupHeight = 149,
        .ids = kControls,
    });
    page.controls.push_back(dlg::LText("Ping Period (ms)", IDC_STATIC, {39, 127, 52, 8}));
    page.controls.push_back(
        dlg::EditText(IDC_PING_PERIOD, {38, 137, 56, 22}, ES_CENTER | ES_NUMBER).Limit(kPeriodChars));
    page.controls.push_back(dlg::PushButton("Accept", IDC_ACCEPT, {94, 137, 50, 22}));
    return page;
}

CSbpSonarPage::CSbpSonarPage(IConsole& console, QWidget* parent)
    : CSonarPage(PageTemplate(), console, kDefaultDevice, kControls, kGains, true, parent) {
    Builder().CreateAs<CShadeButton>(IDC_ACCEPT);
}

CSbpSonarPage::~CSbpSonarPage() {
    SaveAtEnd();
}

QString CSbpSonarPage::FormatPingPeriod(float milliseconds) {
    return QString::number(static_cast<double>(milliseconds), 'g', 6);
}

float CSbpSonarPage::ReadDecimal(const QString& text) {
    const std::string bytes = text.toStdString();
    const char* first = bytes.data();
    const char* const last = first + bytes.size();
    while (first != last && (*first == ' ' || (*first >= '\t' && *first <= '\r')))
        ++first;
    // from_chars takes a minus but no plus; it reads no locale, so "0.5" is a half everywhere.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    float value = 0.0f;
    if (std::from_chars(first, last, value).ec != std::errc{})
        return 0.0f;
    return value;
}

void CSbpSonarPage::LoadFields(const VedAruConfig& record) {
    SetIndices(record.sbpGainIndex, record.sbpPowerIndex);
    pingPeriod_ = usable::PingPeriodMs(record.sbpPingPeriod);
}

void CSbpSonarPage::StoreFields(VedAruConfig& record) const {
    record.sbpGainIndex = ValueIndex();
    record.sbpPowerIndex = PowerIndex();
    record.sbpPingPeriod = pingPeriod_;
}

void CSbpSonarPage::OnInitDialog() {
    CSonarPage::OnInitDialog();
    if (auto* period = Item<QLineEdit>(IDC_PING_PERIOD)) {
        period->setMaxLength(kPeriodChars);
        period->setText(FormatPingPeriod(pingPeriod_));
    }
    if (auto* accept = Item<CShadeButton>(IDC_ACCEPT))
        accept->SetShade(CShadeButton::SHS_METAL, 8, 20, 4, RGB(180, 180, 0));
}

void CSbpSonarPage::OnCommand(int id) {
    if (id == IDC_ACCEPT)
        OnAccept();
    else
        CSonarPage::OnCommand(id);
}

void CSbpSonarPage::OnUpdate() {
    // The ping period is Accept's to send.
    SaveSettings();
    const Sent sent = Current();
    Updated(sent);
    SendUpdate(sent);
    Retitle();
}

void CSbpSonarPage::SendUpdate(const Sent& sent) {
    Console().PingEnable(Device(), sent.ping);
    Console().RxGain(Device(), sent.value);
    Console().TxPower(Device(), static_cast<float>(sent.powerIndex));
    SendPulse(sent);
}

void CSbpSonarPage::ResendToPlc() {
    CSonarPage::ResendToPlc();
    if (acceptedPeriod_.has_value())
        Console().SetDuration(Device(), *acceptedPeriod_);
}

void CSbpSonarPage::OnAccept() {
    pingPeriod_ = ReadDecimal(GetDlgItemText(IDC_PING_PERIOD));
    if (pingPeriod_ == 0.0f) {
        // Nothing shorter than 1 ms goes to the profiler.
        pingPeriod_ = 1.0f;
        SetDlgItemText(IDC_PING_PERIOD, QStringLiteral("1"));
    }
    Retitle();
    Console().SetDuration(Device(), pingPeriod_);
    acceptedPeriod_ = pingPeriod_;
    SaveSettings();
}

void CSbpSonarPage::Retitle() {
    SonarCaptionInfo info;
    info.power = PowerIndex();
    info.gain = Value();
    info.pingPeriod = pingPeriod_;
    Console().SetSonarCaption(kSonarChannelSubBottom, info);
}
