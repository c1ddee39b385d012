#include "platform/ThreadTimer.h"

#include <QTimer>

CThreadTimer::CThreadTimer() : timer_(std::make_unique<QTimer>()), destroyed_(std::make_shared<bool>(false)) {
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        const auto handler = onTick_;
        const auto destroyed = destroyed_;
        if (!handler || !*handler)
            return;
        ++tickDepth_;
        (*handler)();
        if (!*destroyed) // after the destructor, this is gone: touch nothing of it
            --tickDepth_;
    });
}

CThreadTimer::~CThreadTimer() {
    *destroyed_ = true;
    timer_->stop();
    // Destroyed from inside a tick: the QTimer is still emitting, so the event loop deletes it.
    if (tickDepth_ > 0)
        timer_.release()->deleteLater();
}

void CThreadTimer::Start(unsigned intervalMs, std::function<void()> onTick) {
    onTick_ = std::make_shared<std::function<void()>>(std::move(onTick));
    timer_->start(static_cast<int>(intervalMs));
}

void CThreadTimer::Stop() {
    timer_->stop();
    onTick_.reset();
}

bool CThreadTimer::IsRunning() const {
    return timer_->isActive();
}

unsigned CThreadTimer::Interval() const {
    return IsRunning() ? static_cast<unsigned>(timer_->interval()) : 0u;
}
