#pragma once
// Buttons that step a value up or down behave as a hand expects of such arrows: every click is a
// step, the second press of a double click too, and a button held down repeats its step, first
// after a short delay, then at a steady pace, until it is let go.

class QAbstractButton;

namespace platform {

inline constexpr int kStepRepeatDelayMs = 400;
inline constexpr int kStepRepeatIntervalMs = 80;

void MakeStepButton(QAbstractButton& button);

} // namespace platform
