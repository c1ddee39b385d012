#include "platform/WindowMessage.h"

#include <QCoreApplication>

// ThreadSanitizer does not see the lock inside Qt's event queue (Qt is not built with it), so
// the hand-over of a posted message from its thread to the UI thread is declared to it here.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#define VESK_TSAN_ACQUIRE(p) __tsan_acquire(p)
#define VESK_TSAN_RELEASE(p) __tsan_release(p)
#else
#define VESK_TSAN_ACQUIRE(p) ((void)(p))
#define VESK_TSAN_RELEASE(p) ((void)(p))
#endif

QEvent::Type CMessageEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool PostMessage(QObject* target, unsigned message, WPARAM wParam, LPARAM lParam) {
    if (target == nullptr)
        return false;
    // All posted messages share one priority, so Qt keeps them in posting order per receiver.
    auto* event = new CMessageEvent(message, wParam, lParam);
    VESK_TSAN_RELEASE(event);
    QCoreApplication::postEvent(target, event, Qt::NormalEventPriority);
    return true;
}

bool DispatchMessageEvent(QEvent* event, IMessageHandler& handler) {
    VESK_TSAN_ACQUIRE(event);
    if (event->type() != CMessageEvent::EventType())
        return false;
    const auto* m = static_cast<CMessageEvent*>(event);
    handler.OnMessage(m->message, m->wParam, m->lParam);
    return true;
}
