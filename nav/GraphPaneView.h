#pragma once
// A pane that shows one strip chart: on creation it binds the chart to itself, and every repaint
// that is not just the copy of a finished picture (the first, a resize, an expose after being
// hidden) redraws the chart in full at the pane's size.

#include "nav/TimeSeriesGraph.h"

#include <QWidget>

class CGraphPaneView : public QWidget {
    Q_OBJECT
public:
    CGraphPaneView(CTimeSeriesGraph& graph, QWidget* parent);

    CTimeSeriesGraph& Graph() const { return graph_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CTimeSeriesGraph& graph_;
};
