#pragma once
// The "Displays" page of the console's panel: which sensor streams the PLC sends. ADD and REMOVE
// subscribe or unsubscribe the stream picked under "Available Sensors:" and keep the "Requested
// Display Data" list in step. The page remembers what was requested, so the console can drop
// every subscription on a disconnect or in playback (UnsubscribeAll) and bring them back on a
// connect or back in data collection (ResubscribeAll). It also carries the switches and Reset
// buttons of the side-scan gain normalisers.

#include "platform/Dialog.h"

#include <array>
#include <cstdint>

class IConsole;

class CDisplaySetupPage : public CDialog {
    Q_OBJECT
public:
    // Control ids of template IDD_DISPLAY_SETUP.
    static constexpr int IDC_SENSORS = 1021;
    static constexpr int IDC_ADD = 1070;
    static constexpr int IDC_REMOVE = 1002;
    static constexpr int IDC_REQUESTED = 1017;
    static constexpr int IDC_SCALE_HF = 1087;
    static constexpr int IDC_SCALE_LF = 1088;
    static constexpr int IDC_SCALE_SBP = 1089;
    static constexpr int IDC_RESET_HF = 1093;
    static constexpr int IDC_RESET_LF = 1094;
    static constexpr int IDC_RESET_SBP = 1095;

    // One stream the page can request: combo entry index + 1, in this order.
    struct Stream {
        const char* comboText;
        const char* listText; // exact, trailing blank included
        const char* keyword;  // how a list item is recognised as this stream
        int device;
        std::uint32_t recordType;
    };
    static constexpr int kStreamCount = 4;
    static const std::array<Stream, kStreamCount> kStreams;

    static DialogTemplate PageTemplate();

    explicit CDisplaySetupPage(IConsole& console, QWidget* parent = nullptr);

    // Empties the list and unsubscribes every requested stream, in table order (results are
    // ignored); ADD and REMOVE do nothing until the next ResubscribeAll. The requested streams
    // are kept.
    void UnsubscribeAll();
    // Runs ADD for every requested stream in table order, then selects "Select All" again.
    void ResubscribeAll();

    bool IsRequested(int stream) const { return requested_.at(static_cast<std::size_t>(stream)); }
    bool AllDropped() const { return allDropped_; }

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;

private:
    void OnAdd();
    void OnRemove();
    // The combo's entry for ADD and REMOVE: -1 when they do nothing.
    int PickedEntry() const;
    // The first list item that shows the stream, or -1.
    int FindListed(int stream) const;
    void ShowRequestError();
    void ToggleScaling(bool& flag, int channel);

    IConsole& console_;
    std::array<bool, kStreamCount> requested_{};
    std::array<bool, kStreamCount> asked_{}; // Subscribe sent, its answer not yet here
    bool allDropped_ = false;
    bool scalingHf_ = false;
    bool scalingLf_ = false;
    bool scalingSbp_ = false;
};
