#pragma once
// A sunken edge around a self-drawn read-out: a frame just outside the control, behind it, so the
// control keeps painting its whole rectangle and the edge shows around it.

#include <QFrame>

inline void AddSunkenEdge(QWidget* control) {
    if (control == nullptr || control->parentWidget() == nullptr)
        return;
    auto* edge = new QFrame(control->parentWidget());
    edge->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    edge->setLineWidth(1);
    edge->setGeometry(control->geometry().adjusted(-1, -1, 1, 1));
    edge->show();
    edge->stackUnder(control);
}
