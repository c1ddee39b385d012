#pragma once
// The high-frequency side-scan page of the console's panel: range, transmit power, ping on/off
// and pulse file, sent to the PLC by "UPDATE" (see CSonarPage). Range and power persist in
// hfRangeIndex and hfPowerIndex, saved by "UPDATE" and when the page ends.
//
//     auto* page = new CHfSonarPage(console, panel);
//     page->Create();                  // loads the settings file, fills the page
//     page->SetDevice(2);              // from the system report: asks for the pulse files
//     page->AddPulseFile("hf_chirp.spf");

#include "imagery/SonarPage.h"

#include <array>

class CHfSonarPage : public CSonarPage {
    Q_OBJECT
public:
    // Control ids of template IDD_HF_SONAR.
    static constexpr int IDC_RANGE = 1103;
    static constexpr int IDC_RANGE_UP = 1090;
    static constexpr int IDC_RANGE_DOWN = 1091;
    static constexpr int IDC_POWER = 1105;
    static constexpr int IDC_POWER_UP = 1101;
    static constexpr int IDC_POWER_DOWN = 1102;
    static constexpr int IDC_PING = 1096;
    static constexpr int IDC_UPDATE = 1113;

    static constexpr int kDefaultDevice = 2;
    // Metres, by range index.
    static constexpr std::array<int, 7> kRanges{25, 50, 75, 150, 200, 300, 400};

    static DialogTemplate PageTemplate();

    explicit CHfSonarPage(IConsole& console, QWidget* parent = nullptr);
    ~CHfSonarPage() override;

protected:
    void LoadFields(const VedAruConfig& record) override;
    void StoreFields(VedAruConfig& record) const override;
};
