#include "platform/StepButton.h"

#include <QAbstractButton>

namespace platform {

void MakeStepButton(QAbstractButton& button) {
    // A double click reaches a button as a second press (QWidget's own handling), so it clicks
    // again; nothing here may swallow it.
    button.setAutoRepeat(true);
    button.setAutoRepeatDelay(kStepRepeatDelayMs);
    button.setAutoRepeatInterval(kStepRepeatIntervalMs);
}

} // namespace platform
