#include "platform/WindowMessage.h"

#include <QCoreApplication>

QEvent::Type CMessageEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool PostMessage(QObject* target, unsigned message, WPARAM wParam, LPARAM lParam) {
    if (target == nullptr)
        return false;
    // All posted messages share one priority, so Qt keeps them in posting order per receiver.
    QCoreApplication::postEvent(target, new CMessageEvent(message, wParam, lParam), Qt::NormalEventPriority);
    return true;
}

bool DispatchMessageEvent(QEvent* event, IMessageHandler& handler) {
    if (event->type() != CMessageEvent::EventType())
        return false;
    const auto* m = static_cast<CMessageEvent*>(event);
    handler.OnMessage(m->message, m->wParam, m->lParam);
    return true;
}
