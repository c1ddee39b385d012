#pragma once
// A message box as the operator meets it: modal, so the event loop runs while it is up, until a
// condition holds (or a few seconds pass) and the operator presses OK.

#include "ConsoleTestSupport.h"

#include "platform/OperatorDialogs.h"

#include <functional>

namespace console_test {

class ModalBoxes : public IOperatorDialogs {
public:
    explicit ModalBoxes(std::function<bool()> until) : until_(std::move(until)) {}
    int MessageBox(QWidget*, const QString& text, const QString&, unsigned) override {
        texts.push_back(text);
        heldWhileOpen.push_back(WaitFor(until_, 5000));
        return IDOK;
    }
    QStringList OpenFile(QWidget*, const QString&, const QString&, unsigned) override { return {}; }
    std::optional<std::uint32_t> PickColour(QWidget*, std::uint32_t) override { return std::nullopt; }
    QStringList texts;
    std::vector<bool> heldWhileOpen; // per box: the condition came true while it was open

private:
    std::function<bool()> until_;
};

} // namespace console_test
