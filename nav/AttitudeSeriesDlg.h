#pragma once
// The attitude time-series window: two strip charts one above the other, roll, pitch and their
// rates in the upper one and the east, north and depth rates in the lower one, fed with every
// navigation record. Check boxes choose the series shown, the update-rate list how often the
// charts redraw, the menu their colours and scales; all of it is kept in the settings record.
//
// The two charts belong to the application and outlive the window: it binds them to its panes
// and releases only their drawing resources when it goes.

#include "nav/NavRecordLog.h"
#include "nav/TimeSeriesGraph.h"
#include "platform/Dialog.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class CConfigFile;
class CPaneSplitter;
class CRollView;
class CPitchView;

class CAttitudeSeriesDlg : public CDialog {
    Q_OBJECT
public:
    // The seven series, in the order of the check boxes.
    enum Series { Roll, Pitch, RollRate, PitchRate, EastRate, NorthRate, DepthRate, kSeriesCount };

    static DialogTemplate WindowTemplate();
    static MenuTemplate WindowMenu();
    // "1 record" .. "13 records": the redraw interval is the item's index.
    static QStringList UpdateRateItems();

    CAttitudeSeriesDlg(CConfigFile& settings, CTimeSeriesGraph& chart1, CTimeSeriesGraph& chart2,
                       QWidget* parent = nullptr);

    // One Blue Fin navigation record (the block from payload offset 64).
    void UpdateNav(const std::uint8_t* navBlock);

    const NavRecordLog& Received() const { return received_; }
    CTimeSeriesGraph& Chart(int index) const { return index == 0 ? chart1_ : chart2_; }
    CPaneSplitter* Splitter() const { return splitter_; }
    bool IsShown(Series s) const { return shown_[s]; }
    COLORREF SeriesColour(Series s) const { return colours_[s]; }
    int ChartScale(int index) const { return scale_[index]; }
    // The lamp rectangle of a series, in window coordinates.
    QRect LampRect(Series s) const;

    // Asks for a free scale value; the default runs the custom value dialog. For tests.
    void SetCustomScalePrompt(std::function<std::optional<int>()> prompt) { prompt_ = std::move(prompt); }

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnNotify(int id, unsigned code) override;
    void OnDestroy() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LoadSettings();
    void SaveSettings();
    void PickColour(COLORREF& field, const std::function<void(COLORREF)>& apply);
    void ApplyScale(int chart, int scale);
    static int ChartOf(Series s) { return s <= PitchRate ? 0 : 1; }
    static int SeriesNumber(Series s) { return s <= PitchRate ? s + 1 : s - EastRate + 1; }

    CConfigFile& settings_;
    CTimeSeriesGraph& chart1_;
    CTimeSeriesGraph& chart2_;
    CPaneSplitter* splitter_ = nullptr;
    CRollView* upper_ = nullptr;
    CPitchView* lower_ = nullptr;
    std::array<bool, kSeriesCount> shown_{};
    std::array<COLORREF, kSeriesCount> colours_{};
    std::array<COLORREF, 2> background_{};
    std::array<COLORREF, 2> axes_{};
    std::array<COLORREF, 2> text_{};
    std::array<int, 2> scale_{15, 15};
    QSize initialClient_;
    QRect chartRect_;
    std::function<std::optional<int>()> prompt_;
    NavRecordLog received_;
};
