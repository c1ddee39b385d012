#include "ConsoleTestSupport.h"
#include "contacts/ContactDesk.h"
#include "contacts/ContactFiles.h"
#include "contacts/ContactIds.h"
#include "settings/ExtraSettings.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <fstream>

namespace {

using namespace console_test;

class ConsoleContactsTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        contactsFolder_ = folder_ + "contacts/";
        CExtraSettings extras(folder_);
        extras.SetText(CContactDesk::kFolderKey, contactsFolder_);
        ASSERT_TRUE(extras.Save());
    }
    // A key as the operator presses it in whatever has the keyboard.
    static void PressKey(QWidget* window, Qt::Key key) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window;
        QTest::keyClick(target, key);
    }
    std::string contactsFolder_;
};

TEST_F(ConsoleContactsTest, TheContactsButtonShowsTheWindowWhosePlaceAndStateComeBackNextStart) {
    StartConsole();
    CContactDesk* desk = Console().Contacts();
    ASSERT_NE(desk, nullptr);
    ASSERT_NE(desk->Window(), nullptr);
    EXPECT_FALSE(desk->IsWindowShown());
    Click(Console().GetDlgItem(IDC_CONTACTS));
    EXPECT_TRUE(desk->IsWindowShown());
    desk->Window()->MoveWindow(QRect(230, 140, 700, 380));
    const QRect placed = desk->Window()->GetWindowRect();
    Console().EndConsole();
    console_.reset();

    CExtraSettings extras(folder_);
    ASSERT_TRUE(extras.Load());
    const auto place = extras.Place(CContactsDlg::kPlaceKey);
    ASSERT_TRUE(place.has_value());
    EXPECT_TRUE(place->open);

    StartConsole();
    ASSERT_TRUE(WaitFor([&] { return Console().Contacts()->IsWindowShown(); }));
    EXPECT_EQ(Console().Contacts()->Window()->GetWindowRect(), placed);
    Click(Console().GetDlgItem(IDC_CONTACTS));
    EXPECT_FALSE(Console().Contacts()->IsWindowShown());
    Console().EndConsole();
    CExtraSettings closed(folder_);
    ASSERT_TRUE(closed.Load());
    EXPECT_FALSE(closed.Place(CContactsDlg::kPlaceKey)->open);
}

TEST_F(ConsoleContactsTest, KeyEDropsAnEventAtThePresentFixOrAtTheClockButIsALetterInAText) {
    StartConsole();
    CContactDesk& desk = *Console().Contacts();
    std::optional<geo::NavFix> fix;
    desk.SetPresentFix([&] { return fix; });

    platform::testing::FakeClock().SetNow(platform::FromEpochMs(1714558500'000));
    PressKey(&Console(), Qt::Key_E);
    ASSERT_EQ(desk.List().Count(), 1);
    EXPECT_EQ(desk.List().At(0).kind, ContactKind::Event);
    EXPECT_DOUBLE_EQ(desk.List().At(0).time, 1714558500.0);
    EXPECT_FALSE(desk.List().At(0).position.has_value());

    fix = geo::NavFix{.time = 1714558600.5, .latitude = 59.5, .longitude = 10.25, .heading = 90};
    PressKey(&Console(), Qt::Key_E);
    ASSERT_EQ(desk.List().Count(), 2);
    EXPECT_DOUBLE_EQ(desk.List().At(1).time, 1714558600.5);
    ASSERT_TRUE(desk.List().At(1).position.has_value());
    EXPECT_DOUBLE_EQ(desk.List().At(1).position->latitude, 59.5);
    EXPECT_DOUBLE_EQ(desk.List().At(1).position->longitude, 10.25);

    // The Contacts window drops events too; Shift+E or Ctrl+E does not.
    Click(Console().GetDlgItem(IDC_CONTACTS));
    PressKey(desk.Window(), Qt::Key_E);
    EXPECT_EQ(desk.List().Count(), 3);
    QTest::keyClick(desk.Window(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(desk.List().Count(), 3);

    // Typed into the port field, an E is only a letter.
    QLineEdit* port = Console().Panel()->SetupPage()->Item<QLineEdit>(CSystemSetupPage::IDC_PLC_PORT);
    ASSERT_NE(port, nullptr);
    port->setFocus();
    QTest::keyClick(port, Qt::Key_E);
    EXPECT_EQ(desk.List().Count(), 3);

    // Every event is in the files at once.
    Console().EndConsole();
    std::ifstream in(contactsFolder_ + contactfiles::kCsvName, std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(contactfiles::ReadCsv(csv).entries.size(), 3u);
}

TEST_F(ConsoleContactsTest, TheListInTheFolderComesBackAtStartAndTheWindowShowsIt) {
    std::vector<Contact> entries;
    for (int i = 1; i <= 3; ++i) {
        Contact c;
        c.number = i * 10;
        c.time = 1714558500.0 + i;
        c.note = "from the last run " + std::to_string(i);
        entries.push_back(c);
    }
    std::filesystem::create_directories(contactsFolder_);
    std::ofstream(contactsFolder_ + contactfiles::kCsvName, std::ios::binary) << contactfiles::Csv(entries);
    StartConsole();
    CContactDesk& desk = *Console().Contacts();
    ASSERT_EQ(desk.List().Count(), 3);
    EXPECT_EQ(desk.Window()->Model().rowCount(), 3);
    EXPECT_EQ(desk.Window()->Model().index(2, CContactTableModel::kNote).data().toString(), "from the last run 3");
    EXPECT_EQ(desk.DropEvent(), 31);
}

} // namespace
