#include "nav/GraphPaneView.h"

#include <QPainter>

CGraphPaneView::CGraphPaneView(CTimeSeriesGraph& graph, QWidget* parent) : QWidget(parent), graph_(graph) {
    // The chart paints every pixel: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    graph_.Create(this, this, 0);
}

void CGraphPaneView::paintEvent(QPaintEvent*) {
    if (!graph_.HasResources())
        return;
    // Every repaint shows the chart as it is now, as a full redraw would; only the repaint that
    // the chart's own redraw asked for copies the picture it has just made.
    if (graph_.Picture().size() != size() || graph_.IsStale() || !graph_.IsFresh())
        graph_.Resize(0, 0, width(), height());
    graph_.TakeFresh();
    QPainter painter(this);
    painter.drawImage(0, 0, graph_.Picture());
}
