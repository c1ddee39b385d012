#pragma once
// The lower pane of the attitude window: the east, north and depth rates (the second chart).

#include "nav/GraphPaneView.h"

class CPitchView : public CGraphPaneView {
    Q_OBJECT
public:
    using CGraphPaneView::CGraphPaneView;
};
