#pragma once
// The upper pane of the attitude window: roll, pitch and their rates (the first chart).

#include "nav/GraphPaneView.h"

class CRollView : public CGraphPaneView {
    Q_OBJECT
public:
    using CGraphPaneView::CGraphPaneView;
};
