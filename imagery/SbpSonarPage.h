#pragma once
// The sub-bottom profiler page of the console's panel: receive gain and transmit power, ping
// on/off and pulse file, sent by "UPDATE", and the ping period, sent by its own "Accept" (see
// CSonarPage). Both retitle the profiler window with the values in force. Gain, power and ping
// period persist in sbpGainIndex, sbpPowerIndex and sbpPingPeriod, saved by "UPDATE", "Accept"
// and when the page ends.
//
// The ping-period box takes typing (whole milliseconds, at most 6 digits): it is what "Accept"
// sends. A period that reads as 0, or text that is no number, becomes 1 ms.

#include "imagery/SonarPage.h"

#include <optional>

#include <array>

class CSbpSonarPage : public CSonarPage {
    Q_OBJECT
public:
    // Control ids of template IDD_SBP_SONAR.
    static constexpr int IDC_GAIN = 1085;
    static constexpr int IDC_GAIN_UP = 1011;
    static constexpr int IDC_GAIN_DOWN = 1012;
    static constexpr int IDC_POWER = 1084;
    static constexpr int IDC_POWER_UP = 1009;
    static constexpr int IDC_POWER_DOWN = 1010;
    static constexpr int IDC_PING = 1097;
    static constexpr int IDC_UPDATE = 1114;
    static constexpr int IDC_PING_PERIOD = 1083;
    static constexpr int IDC_ACCEPT = 1001;

    static constexpr int kDefaultDevice = 0;
    // Receive gain by gain index: 2 to the power of the index.
    static constexpr std::array<int, 12> kGains{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048};

    static DialogTemplate PageTemplate();

    explicit CSbpSonarPage(IConsole& console, QWidget* parent = nullptr);
    ~CSbpSonarPage() override;

    float PingPeriod() const { return pingPeriod_; }
    // Also the ping period of the last "Accept".
    void ResendToPlc() override;

    // The ping period as the box shows it: up to 6 significant digits ("100", "0.5").
    static QString FormatPingPeriod(float milliseconds);
    // Text read as a decimal number: leading blanks skipped, reading stops at the first
    // character that is not part of the number, no number gives 0.
    static float ReadDecimal(const QString& text);

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;
    // Save, ping, gain, power, pulse file, then the profiler window's caption.
    void OnUpdate() override;
    // Ping, gain, power, pulse file.
    void SendUpdate(const Sent& sent) override;
    void LoadFields(const VedAruConfig& record) override;
    void StoreFields(VedAruConfig& record) const override;

private:
    void OnAccept();
    void Retitle();

    float pingPeriod_ = 0.0f;
    std::optional<float> acceptedPeriod_; // the last "Accept" of this run
};
