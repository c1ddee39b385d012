#pragma once
// A timer that belongs to no window: the playback engine paces its records with it. It ticks on
// the thread that made it (the UI thread). Start while running replaces the interval and the
// handler; Stop, Start or destroying the timer inside its own tick is safe.

#include <functional>
#include <memory>

class QTimer;

class CThreadTimer {
public:
    CThreadTimer();
    ~CThreadTimer();
    CThreadTimer(const CThreadTimer&) = delete;
    CThreadTimer& operator=(const CThreadTimer&) = delete;

    // An interval of 0 ticks each time the event loop has nothing else to do.
    void Start(unsigned intervalMs, std::function<void()> onTick);
    void Stop();
    bool IsRunning() const;
    unsigned Interval() const; // 0 when not running

private:
    std::unique_ptr<QTimer> timer_;
    // Held by the tick in progress as well, so replacing it inside a tick does not destroy the
    // handler that is running.
    std::shared_ptr<std::function<void()>> onTick_;
    // Set by the destructor; a tick in progress keeps its own share to see it.
    std::shared_ptr<bool> destroyed_;
    int tickDepth_ = 0;
};
