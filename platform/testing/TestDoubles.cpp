#include "platform/testing/TestDoubles.h"

void InstallTestDoubles() {
    // The services install their doubles here as they are written.
}
