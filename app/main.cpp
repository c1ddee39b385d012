#include "app/VedAruApp.h"
#include "platform/AlarmSound.h"
#include "platform/os/RealClock.h"

#include <QApplication>

// The console takes no command-line arguments; Qt's own (-platform and the like) still work.
int main(int argc, char** argv) {
    // The real services go in before anything can read the clock or sound the alarm.
    platform::InstallSystemClock(std::make_unique<CRealClock>());
    platform::InstallAlarmSound(std::make_unique<CAlsaSound>());
    QApplication app(argc, argv);
    CVedAruApp vedAru;
    return vedAru.Run();
}
