#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(ProgramFolder, IsTheFolderOfThisBinaryWithItsSeparator) {
    const QString folder = platform::ProgramFolder();
    EXPECT_EQ(folder, QCoreApplication::applicationDirPath() + '/');
    EXPECT_TRUE(QFileInfo::exists(folder + QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
}

} // namespace
