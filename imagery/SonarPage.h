#pragma once
// What the three sonar pages of the console's panel share: a stepped first value (range or
// receive gain) and a stepped transmit power, each with up and down buttons and a read-out, a
// ping on/off toggle, the sorted list of pulse files the PLC reports, and "UPDATE", which sends
// the page's settings to the PLC through the console. The stepped values persist in the settings
// record; the ping toggle starts "ENABLED" on every start.
//
// The power buttons step by 10 while Ctrl is held at the press, as long as the result stays in
// 0..100, and by 1 otherwise (so 95 goes to 96, 90 to 100). The second click of a double-click on
// a step button is not a step.

#include "platform/Dialog.h"

#include <QByteArray>

#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>
#include <span>

class CComboBox;
class CConfigFile;
class IConsole;
struct VedAruConfig;

class CSonarPage : public CDialog {
    Q_OBJECT
public:
    static constexpr int IDC_PULSE_FILES = 1077;
    static constexpr int kMaxPowerIndex = 100;

    // Control ids that differ between the pages' templates.
    struct Controls {
        int valueText, valueUp, valueDown;
        int powerText, powerUp, powerDown;
        int ping, update;
    };
    // Where the pages' templates differ; every page is 327 x 190 dialog units without a caption.
    struct Layout {
        int templateId;
        QString frameText;
        QString hiddenButtonText;
        QPoint hiddenButtonAt;
        QString valueLabel;
        QRect valueLabelRect;
        QPoint powerLabelAt;
        int settingsGroupHeight;
        Controls ids;
    };
    static DialogTemplate PageTemplate(const Layout& layout);

    ~CSonarPage() override;

    // The power index after one press of up (direction +1) or down (-1).
    static int StepPower(int index, int direction, bool ctrl);

    // The sonar's device number as the system report names it; asks the PLC for its pulse files.
    void SetDevice(int device);
    // Adds one reported pulse file in its sorted place; names reported again are added again.
    void AddPulseFile(const QString& name);

    // What the last "UPDATE" (and on the profiler page "Accept") of this run sent, sent again: a
    // PLC that restarted runs at its own defaults. Nothing before the first press.
    virtual void ResendToPlc();

    int Device() const { return device_; }
    bool IsPingEnabled() const { return pingEnabled_; }
    int ValueIndex() const { return valueIndex_; }
    int Value() const { return values_[static_cast<std::size_t>(valueIndex_)]; }
    int PowerIndex() const { return powerIndex_; }
    CComboBox* PulseFiles() const;

protected:
    // values: the first value's table (range in metres, or gain); the console outlives the page.
    CSonarPage(DialogTemplate dialogTemplate, IConsole& console, int device, Controls controls,
               std::span<const int> values, bool savesWhenDestroyed, QWidget* parent);

    // The page's persisted fields, from and into the settings record; read by value.
    virtual void LoadFields(const VedAruConfig& record) = 0;
    virtual void StoreFields(VedAruConfig& record) const = 0;
    // What one "UPDATE" sends: the page's values at the press.
    struct Sent {
        bool ping = true;
        int value = 0; // the first table's value: range in metres, or gain
        int powerIndex = 0;
        QByteArray pulse; // empty: none chosen
    };
    Sent Current() const;
    // The requests of one "UPDATE", in the page's order; this one is the side-scan order: ping,
    // range, power, pulse file.
    virtual void SendUpdate(const Sent& sent);
    // "UPDATE": the requests, then the save.
    virtual void OnUpdate();
    // The press of "UPDATE" is remembered for ResendToPlc.
    void Updated(const Sent& sent) { updated_ = sent; }

    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Clamped into the tables, so a damaged settings file cannot index past them.
    void SetIndices(int valueIndex, int powerIndex);
    // Writes the page's fields into the record and saves the settings file.
    void SaveSettings();
    // SetPulse with the pulse file chosen at the press; nothing when none was.
    void SendPulse(const Sent& sent);
    // Once, when the page ends (DestroyWindow or deletion), for pages made to save then.
    void SaveAtEnd();
    IConsole& Console() const { return console_; }

private:
    void Step(int id);
    void ShowValues();
    void TogglePing();

    IConsole& console_;
    CConfigFile& settings_;
    const Controls controls_;
    std::optional<Sent> updated_;
    const std::span<const int> values_;
    const bool savesWhenDestroyed_;
    int device_;
    bool pingEnabled_ = true;
    int valueIndex_ = 0;
    int powerIndex_ = 0; // the power table is the identity: entry i is i percent
    bool ctrlAtPress_ = false;
    bool savedAtEnd_ = false;
};
