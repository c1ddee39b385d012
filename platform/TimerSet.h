#pragma once
// Timers by id, as a window has them: Set replaces a running timer of the same id, Kill stops it,
// and every tick calls the owner's handler with the id. Runs on the owner's thread.

#include <QObject>
#include <functional>
#include <map>

class QTimer;

class CTimerSet {
public:
    using TickHandler = std::function<void(unsigned id)>;

    CTimerSet(QObject* owner, TickHandler onTick);
    ~CTimerSet();
    CTimerSet(const CTimerSet&) = delete;
    CTimerSet& operator=(const CTimerSet&) = delete;

    // Starts (or restarts with the new interval) timer id. Returns id, never 0 for id > 0.
    unsigned Set(unsigned id, unsigned intervalMs);
    // Returns true when a timer of that id was running.
    bool Kill(unsigned id);
    void KillAll();
    bool IsRunning(unsigned id) const;
    unsigned Interval(unsigned id) const; // 0 when not running

private:
    QObject* owner_;
    TickHandler onTick_;
    std::map<unsigned, QTimer*> timers_;
};
