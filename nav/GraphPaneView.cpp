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
    if (graph_.Picture().size() != size() || graph_.IsStale())
        graph_.Resize(0, 0, width(), height());
    QPainter painter(this);
    painter.drawImage(0, 0, graph_.Picture());
}
