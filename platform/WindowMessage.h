#pragma once
// Window messages in the WM_APP range, posted from any thread and delivered in order on the UI
// thread to the target window's OnMessage.

#include <QEvent>
#include <QObject>
#include <cstdint>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

constexpr unsigned WM_APP = 0x8000;

class CMessageEvent : public QEvent {
public:
    CMessageEvent(unsigned message, WPARAM wParam, LPARAM lParam)
        : QEvent(EventType()), message(message), wParam(wParam), lParam(lParam) {}

    static QEvent::Type EventType();

    const unsigned message;
    const WPARAM wParam;
    const LPARAM lParam;
};

// Any window that takes posted messages implements this; CWnd and CDialog do.
class IMessageHandler {
public:
    virtual ~IMessageHandler() = default;
    virtual void OnMessage(unsigned message, WPARAM wParam, LPARAM lParam) = 0;
};

// Thread-safe. Messages posted to one target arrive in the order they were posted. Messages
// still queued for a target that is destroyed are discarded with it. Returns false for a null
// target.
bool PostMessage(QObject* target, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);

// For event() overrides: hands a CMessageEvent to the handler and returns true; false for any
// other event.
bool DispatchMessageEvent(QEvent* event, IMessageHandler& handler);
