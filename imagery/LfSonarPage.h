#pragma once
// The low-frequency side-scan page of the console's panel: the high-frequency page's design with
// its own ids (see CSonarPage). Range and power persist in lfRangeIndex and lfPowerIndex, saved
// by "UPDATE" only: unlike the other two pages it does not save when it ends, so a step the
// operator never sent is not kept either.

#include "imagery/SonarPage.h"

#include <array>

class CLfSonarPage : public CSonarPage {
    Q_OBJECT
public:
    // Control ids of template IDD_LF_SONAR.
    static constexpr int IDC_RANGE = 1082;
    static constexpr int IDC_RANGE_UP = 1108;
    static constexpr int IDC_RANGE_DOWN = 1002;
    static constexpr int IDC_POWER = 1107;
    static constexpr int IDC_POWER_UP = 1109;
    static constexpr int IDC_POWER_DOWN = 1110;
    static constexpr int IDC_PING = 1092;
    static constexpr int IDC_UPDATE = 1112;

    static constexpr int kDefaultDevice = 1;
    // Metres, by range index.
    static constexpr std::array<int, 7> kRanges{25, 50, 75, 150, 200, 300, 400};

    static DialogTemplate PageTemplate();

    explicit CLfSonarPage(IConsole& console, QWidget* parent = nullptr);

protected:
    void LoadFields(const VedAruConfig& record) override;
    void StoreFields(VedAruConfig& record) const override;
};
