#pragma once
// A receiver of posted window messages for the tests: every message is kept in the order it
// arrived.

#include "platform/WindowMessage.h"

#include <QEvent>
#include <QObject>
#include <vector>

namespace test_support {

class MessageSink : public QObject, public IMessageHandler {
public:
    struct Message {
        unsigned message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> received;

    void OnMessage(unsigned message, WPARAM wParam, LPARAM lParam) override {
        received.push_back({message, wParam, lParam});
    }
    // How many of the messages received so far are `message`.
    int CountOf(unsigned message) const {
        int n = 0;
        for (const Message& m : received)
            n += m.message == message ? 1 : 0;
        return n;
    }

protected:
    bool event(QEvent* event) override { return DispatchMessageEvent(event, *this) || QObject::event(event); }
};

} // namespace test_support
