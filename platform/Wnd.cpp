#include "platform/Wnd.h"

CWnd::CWnd(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), timers_(this, [this](unsigned id) { OnTimer(id); }) {}

bool CWnd::event(QEvent* event) { return DispatchMessageEvent(event, *this) || QWidget::event(event); }
