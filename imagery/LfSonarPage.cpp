#include "imagery/LfSonarPage.h"

#include "settings/VedAruConfig.h"
#include "resources/ResourceIds.h"

namespace {

constexpr CSonarPage::Controls kControls{
    CLfSonarPage::IDC_RANGE, CLfSonarPage::IDC_RANGE_UP, CLfSonarPage::IDC_RANGE_DOWN,
    CLfSonarPage::IDC_POWER, CLfSonarPage::IDC_POWER_UP, CLfSonarPage::IDC_POWER_DOWN,
    CLfSonarPage::IDC_PING,  CLfSonarPage::IDC_UPDATE,
};

} // namespace

DialogTemplate CLfSonarPage::PageTemplate() {
    return CSonarPage::PageTemplate({
        .templateId = IDD_LF_SONAR,
        .frameText = QStringLiteral("Low Frequency Side Scan"),
        .hiddenButtonText = QStringLiteral("OK - Disabled"),
        .hiddenButtonAt = {270, 7},
        .valueLabel = QStringLiteral("Range"),
        .valueLabelRect = {48, 44, 22, 8},
        .powerLabelAt = {48, 85},
        .settingsGroupHeight = 101,
        .ids = kControls,
    });
}

CLfSonarPage::CLfSonarPage(IConsole& console, QWidget* parent)
    : CSonarPage(PageTemplate(), console, kDefaultDevice, kControls, kRanges, false, parent) {}

void CLfSonarPage::LoadFields(const VedAruConfig& record) {
    SetIndices(record.lfRangeIndex, record.lfPowerIndex);
}

void CLfSonarPage::StoreFields(VedAruConfig& record) const {
    record.lfRangeIndex = ValueIndex();
    record.lfPowerIndex = PowerIndex();
}
