#include "nav/PaneSplitter.h"

#include <QApplication>

CPaneSplitter::CPaneSplitter(QWidget* parent) : QSplitter(Qt::Vertical, parent) {
    setChildrenCollapsible(false);
    setOpaqueResize(true);
}

void CPaneSplitter::CreateView(int row, QWidget* pane, int initialHeight) {
    insertWidget(row, pane);
    pane->setMinimumHeight(10);
    QList<int> heights = sizes();
    if (row < heights.size())
        heights[row] = initialHeight;
    setSizes(heights);
    setStretchFactor(row, 1);
}

QWidget* CPaneSplitter::GetActivePane() const {
    QWidget* focus = QApplication::focusWidget();
    for (int i = 0; i < count(); ++i)
        if (focus != nullptr && (focus == widget(i) || widget(i)->isAncestorOf(focus)))
            return widget(i);
    return nullptr;
}

void CPaneSplitter::SetActivePane(int row, QWidget* pane) {
    QWidget* target = pane != nullptr ? pane : widget(row);
    if (target != nullptr)
        target->setFocus();
}
