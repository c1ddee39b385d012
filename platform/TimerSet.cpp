#include "platform/TimerSet.h"

#include <QTimer>

CTimerSet::CTimerSet(QObject* owner, TickHandler onTick) : owner_(owner), onTick_(std::move(onTick)) {}

CTimerSet::~CTimerSet() { KillAll(); }

unsigned CTimerSet::Set(unsigned id, unsigned intervalMs) {
    QTimer*& timer = timers_[id];
    if (timer == nullptr) {
        timer = new QTimer(owner_);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, owner_, [this, id] { onTick_(id); });
    }
    timer->start(static_cast<int>(intervalMs));
    return id;
}

bool CTimerSet::Kill(unsigned id) {
    const auto it = timers_.find(id);
    if (it == timers_.end())
        return false;
    // Kill may run inside this timer's own tick, so the timer is stopped now and deleted later.
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
    return true;
}

void CTimerSet::KillAll() {
    for (auto& [id, timer] : timers_) {
        timer->stop();
        timer->deleteLater();
    }
    timers_.clear();
}

bool CTimerSet::IsRunning(unsigned id) const { return timers_.count(id) != 0; }

unsigned CTimerSet::Interval(unsigned id) const {
    const auto it = timers_.find(id);
    return it == timers_.end() ? 0u : static_cast<unsigned>(it->second->interval());
}
