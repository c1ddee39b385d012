// The main of every Qt test binary. The test doubles go in before QApplication and before any
// test, so nothing a test runs can reach the machine's clock, its speakers or a real dialog.
#include "platform/testing/TestDoubles.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    InstallTestDoubles();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
