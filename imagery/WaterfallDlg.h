#pragma once
// The side-scan waterfall window, one for each frequency: lines scroll downward, newest at the
// top, the first side's samples on the left. Its menu picks the palette and how lines longer than
// the window is wide are reduced; placement, palette, brightness and contrast are kept in the
// high- or low-frequency group of the settings record, as SetKind says.
//
//     auto* hf = new CWaterfallDlg(settings);
//     hf->SetKind(CWaterfallDlg::KIND_HIGH_FREQUENCY); // before Create
//     hf->Create(nullptr);                             // hidden, placed from the settings
//     hf->SetWindowText("High Frequency Side Scan Display");
//     hf->Update(line, count);
//     hf->ReleaseImage();
//     delete hf;                                       // stores its group and saves the file

#include "imagery/WaterfallWindow.h"

class CWaterfallDlg : public CWaterfallWindow {
    Q_OBJECT
public:
    static constexpr int KIND_HIGH_FREQUENCY = 0;
    static constexpr int KIND_LOW_FREQUENCY = 1;

    static DialogTemplate WindowTemplate();
    static const MenuTemplate& Menu();

    explicit CWaterfallDlg(CConfigFile& settings, QWidget* parent = nullptr);

    // 0 high frequency, 1 low frequency; before Create, later calls change nothing.
    void SetKind(int kind);
    int Kind() const { return kind_; }

private:
    static Traits TraitsOf(int kind);

    int kind_ = KIND_HIGH_FREQUENCY;
};
