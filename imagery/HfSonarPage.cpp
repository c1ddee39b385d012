#include "imagery/HfSonarPage.h"

#include "settings/VedAruConfig.h"
#include "resources/ResourceIds.h"

namespace {

constexpr CSonarPage::Controls kControls{
    CHfSonarPage::IDC_RANGE, CHfSonarPage::IDC_RANGE_UP, CHfSonarPage::IDC_RANGE_DOWN,
    CHfSonarPage::IDC_POWER, CHfSonarPage::IDC_POWER_UP, CHfSonarPage::IDC_POWER_DOWN,
    CHfSonarPage::IDC_PING,  CHfSonarPage::IDC_UPDATE,
};

} // namespace

DialogTemplate CHfSonarPage::PageTemplate() {
    return CSonarPage::PageTemplate({
        .templateId = IDD_HF_SONAR,
        .frameText = QStringLiteral("High Frequency Side Scan"),
        .hiddenButtonText = QStringLiteral("OK - Disabled"),
        .hiddenButtonAt = {277, 0},
        .valueLabel = QStringLiteral("Range"),
        .valueLabelRect = {48, 44, 22, 8},
        .powerLabelAt = {48, 85},
        .settingsGroupHeight = 101,
        .ids = kControls,
    });
}

CHfSonarPage::CHfSonarPage(IConsole& console, QWidget* parent)
    : CSonarPage(PageTemplate(), console, kDefaultDevice, kControls, kRanges, true, parent) {}

CHfSonarPage::~CHfSonarPage() {
    SaveAtEnd();
}

void CHfSonarPage::LoadFields(const VedAruConfig& record) {
    SetIndices(record.hfRangeIndex, record.hfPowerIndex);
}

void CHfSonarPage::StoreFields(VedAruConfig& record) const {
    record.hfRangeIndex = ValueIndex();
    record.hfPowerIndex = PowerIndex();
}
