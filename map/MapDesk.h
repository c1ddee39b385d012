#pragma once
// What the console wires of the map: the Map window (made hidden at the start, kept for the whole
// run so that it gathers the survey while closed) and the sink that hands it the high-frequency
// side-scan lines with their facts.

#include "link/DisplayRouting.h"
#include "map/MapDlg.h"

#include <memory>

class CExtraSettings;

class CMapDesk : public ISonarLineSink {
public:
    // The side-scan channel the mosaic is built from.
    static constexpr int kMosaicChannel = 0;

    // The settings and the history outlive the desk; parent owns the window.
    CMapDesk(CExtraSettings& extras, const geo::NavHistory& navigation, QWidget* parent = nullptr);
    ~CMapDesk() override;

    // Makes the window, hidden, at its place; true when it was open when the console last ended.
    bool Start();
    void ShowWindow(bool show);
    bool IsWindowShown() const;
    // The window's place and view into the settings (the caller saves them).
    void StoreSettings();

    CMapDlg* Window() const { return window_.get(); }

    void OnSonarLine(int channel, const std::uint8_t* bytes, std::uint32_t count,
                     const geo::LineFacts& facts) override;

private:
    CExtraSettings& extras_;
    const geo::NavHistory& navigation_;
    QWidget* parent_;
    std::unique_ptr<CMapDlg> window_;
};
