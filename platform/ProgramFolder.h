#pragma once
// The folder of the running executable, where the settings file lives, whatever the working
// folder the program was started from.

#include <QString>

namespace platform {

// From /proc/self/exe, cut after its last '/', so it ends with the separator and a file name can
// be appended as it is. Empty when the link cannot be read (the file then lands in the working
// folder).
QString ProgramFolder();

} // namespace platform
