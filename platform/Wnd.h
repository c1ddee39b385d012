#pragma once
// A self-drawn window or control: posted messages reach OnMessage, timers by id reach OnTimer.

#include "platform/TimerSet.h"
#include "platform/WindowMessage.h"

#include <QWidget>

class CWnd : public QWidget, public IMessageHandler {
    Q_OBJECT
public:
    explicit CWnd(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    unsigned SetTimer(unsigned id, unsigned intervalMs) { return timers_.Set(id, intervalMs); }
    bool KillTimer(unsigned id) { return timers_.Kill(id); }
    bool IsTimerRunning(unsigned id) const { return timers_.IsRunning(id); }
    // The period timer id runs at, 0 when it is not running.
    unsigned TimerInterval(unsigned id) const { return timers_.Interval(id); }

    void OnMessage(unsigned, WPARAM, LPARAM) override {}
    virtual void OnTimer(unsigned) {}

protected:
    bool event(QEvent* event) override;

private:
    CTimerSet timers_;
};
