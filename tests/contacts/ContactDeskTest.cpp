#include "contacts/ContactDesk.h"
#include "settings/ExtraSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(ContactDesk, TheContactsFolderIsTheChosenAbsoluteFolderElseTheRecordFolderUnderTheDataFolder) {
    struct Case {
        const char* chosen; // contacts.folder, "" for none
        const char* recordFolder;
        const char* dataHome;
        const char* folder;
    };
    const Case cases[] = {
        {"", "C:\\DatastoreVesk", "/home/op/.local/share", "/home/op/.local/share/VeskVedAru/DatastoreVesk/"},
        {"", "D:\\Survey\\Line 7", "/data", "/data/VeskVedAru/Survey/Line 7/"},
        {"", "C:\\", "/data", "/data/VeskVedAru/"},
        {"", "..\\..\\etc", "/data", "/data/VeskVedAru/DatastoreVesk/"}, // refused: the default
        {"",
         "C:\\a\x01"
         "b",
         "/data", "/data/VeskVedAru/DatastoreVesk/"},
        {"/srv/contacts", "C:\\DatastoreVesk", "/data", "/srv/contacts/"},
        {"/srv/contacts/", "C:\\DatastoreVesk", "/data", "/srv/contacts/"},
        {"relative/folder", "C:\\DatastoreVesk", "/data", "/data/VeskVedAru/DatastoreVesk/"},
        {"/srv/../etc", "C:\\DatastoreVesk", "/data", "/data/VeskVedAru/DatastoreVesk/"},
        {"/srv/..", "C:\\DatastoreVesk", "/data", "/data/VeskVedAru/DatastoreVesk/"},
        {"", "C:\\DatastoreVesk", "", ""}, // nowhere to keep them
        {"", "C:\\DatastoreVesk", "relative/share", ""},
        {"/srv/contacts", "C:\\DatastoreVesk", "", "/srv/contacts/"},
    };
    for (const Case& c : cases) {
        CExtraSettings extras(std::string{});
        if (*c.chosen)
            ASSERT_TRUE(extras.SetText(CContactDesk::kFolderKey, c.chosen));
        EXPECT_EQ(CContactDesk::FolderFor(c.recordFolder, extras, c.dataHome), c.folder)
            << c.chosen << " | " << c.recordFolder << " | " << c.dataHome;
    }
}

} // namespace
