#pragma once
// The sub-bottom profiler waterfall window: each line is a column, the newest at the right edge,
// range zero at the top. Its menu picks the palette; placement, palette, brightness and contrast
// are kept in the profiler group of the settings record. Unlike the side-scan windows it takes
// the record as the application loaded it, and keeps a brightness or contrast the operator is
// only previewing out of its settings until OK.
//
//     auto* sbp = new CSbpDisplayDlg(settings);
//     sbp->Create(nullptr);
//     sbp->SetWindowText("Sub Bottom Profiler Display");

#include "imagery/WaterfallWindow.h"

class CSbpDisplayDlg : public CWaterfallWindow {
    Q_OBJECT
public:
    static DialogTemplate WindowTemplate();
    static const MenuTemplate& Menu();

    explicit CSbpDisplayDlg(CConfigFile& settings, QWidget* parent = nullptr);

private:
    static Traits ProfilerTraits();
};
