#pragma once
// The depth time-series window: the vehicle's depth and altitude as a side view with its trail,
// drawn by a CDepthGraph over the whole client area. Six colours from the menu, kept in the
// settings record.

#include "nav/DepthGraph.h"
#include "nav/NavRecordLog.h"
#include "platform/Dialog.h"

#include <array>
#include <cstdint>

class CConfigFile;

class CDepthSeriesDlg : public CDialog {
    Q_OBJECT
public:
    // The six colours, in the order of the settings record.
    enum Colour { Background, Vessel, DepthAxis, Text, CrossLines, HistoryLine, kColourCount };

    static DialogTemplate WindowTemplate();
    static MenuTemplate WindowMenu();

    explicit CDepthSeriesDlg(CConfigFile& settings, QWidget* parent = nullptr);

    // One Blue Fin navigation record (the block from payload offset 64).
    void UpdateNav(const std::uint8_t* navBlock);

    const NavRecordLog& Received() const { return received_; }
    CDepthGraph& Graph() { return graph_; }
    COLORREF ColourOf(Colour c) const { return colours_[c]; }

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnTimer(unsigned id) override;
    void OnDestroy() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LoadSettings();
    void SaveSettings();
    void Apply(Colour c);

    CConfigFile& settings_;
    CDepthGraph graph_;
    std::array<COLORREF, kColourCount> colours_{};
    NavRecordLog received_;
};
