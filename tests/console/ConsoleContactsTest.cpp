#include "ConsoleTestSupport.h"
#include "app/ConsoleTemplates.h"
#include "contacts/ContactDesk.h"
#include "contacts/ContactFiles.h"
#include "contacts/ContactIds.h"
#include "imagery/WaterfallDlg.h"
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

    // A sonar line that carries its own fix (an XTF ping) newer than the navigation's is the
    // present place; an older one is not.
    geo::LineFacts facts;
    facts.nav = geo::NavFix{.time = 1714558601.0, .latitude = -12.5, .longitude = 130.75, .heading = 10};
    desk.OnSonarLine(0, nullptr, 0, facts);
    PressKey(&Console(), Qt::Key_E);
    ASSERT_EQ(desk.List().Count(), 3);
    EXPECT_DOUBLE_EQ(desk.List().At(2).position->latitude, -12.5);
    fix->time = 1714558700.0;
    PressKey(&Console(), Qt::Key_E);
    EXPECT_DOUBLE_EQ(desk.List().At(3).position->latitude, 59.5);

    // The Contacts window drops events too; Shift+E or Ctrl+E does not.
    Click(Console().GetDlgItem(IDC_CONTACTS));
    PressKey(desk.Window(), Qt::Key_E);
    EXPECT_EQ(desk.List().Count(), 5);
    QTest::keyClick(desk.Window(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(desk.List().Count(), 5);

    // Typed into the port field, an E is only a letter.
    QLineEdit* port = Console().Panel()->SetupPage()->Item<QLineEdit>(CSystemSetupPage::IDC_PLC_PORT);
    ASSERT_NE(port, nullptr);
    port->setFocus();
    QTest::keyClick(port, Qt::Key_E);
    EXPECT_EQ(desk.List().Count(), 5);

    // Every event is in the files at once.
    Console().EndConsole();
    std::ifstream in(contactsFolder_ + contactfiles::kCsvName, std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(contactfiles::ReadCsv(csv).entries.size(), 5u);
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
    EXPECT_EQ(desk.Window()->Model().index(2, CContactTableModel::kNote).data().toString(),
              "from the last run 3");
    EXPECT_EQ(desk.DropEvent(), 31);
}

TEST_F(ConsoleContactsTest, OnTheSideScanWaterfallADoubleClickOrMMarksAContactThatIsDrawnAndListed) {
    StartConsole();
    Click(Console().GetDlgItem(IDC_SSS_HF));
    CWaterfallDlg* hf = Console().Displays().HighFrequency();
    ASSERT_NE(hf, nullptr);
    ASSERT_TRUE(WaitFor([&] { return hf->isVisible() && !hf->PictureRect().isEmpty(); }));
    // 300 lines of 2 x 400 samples over 40 m a side, 12 m above the seabed, heading east.
    std::vector<std::uint8_t> line(800, 40);
    line[600] = 250; // a bright sample on the starboard side, 200 from nadir
    for (int i = 0; i < 300; ++i) {
        geo::LineFacts facts;
        facts.time = 1714558500.0 + i * 0.1;
        facts.range = 40;
        facts.samplesPerSide = 400;
        facts.nav = geo::NavFix{facts.time, 59.9, 10.7 + i * 1e-6, 90.0, 12.0, 30.0};
        ASSERT_TRUE(hf->Update(line.data(), std::uint32_t(line.size()), facts));
    }
    QCoreApplication::processEvents();
    const QRect picture = hf->PictureRect();
    const QPoint at(picture.left() + picture.width() * 600 / 800 + 1, picture.top() + 30);
    const auto pick = hf->PickAt(at);
    ASSERT_TRUE(pick.has_value());

    QTest::mouseDClick(hf, Qt::LeftButton, {}, at);
    CContactDesk& desk = *Console().Contacts();
    ASSERT_EQ(desk.List().Count(), 1);
    const Contact& c = desk.List().At(0);
    EXPECT_EQ(c.side, geo::Side::Starboard);
    EXPECT_EQ(c.lineSerial, pick->serial);
    EXPECT_EQ(c.sample, pick->lineIndex);
    EXPECT_DOUBLE_EQ(c.time, pick->facts.time);
    ASSERT_TRUE(c.position.has_value());
    EXPECT_FALSE(desk.Store().LoadChip(c).isNull());

    // The mark is drawn where the sample is, in the picture the window shows.
    const auto mark = hf->PointOf(*c.lineSerial, c.sample + 0.5);
    ASSERT_TRUE(mark.has_value());
    const QImage shown = hf->grab().toImage();
    bool yellow = false;
    for (int y = int(mark->y()) - 9; y <= int(mark->y()) + 9; ++y)
        for (int x = int(mark->x()) - 9; x <= int(mark->x()) + 9; ++x)
            yellow = yellow || (shown.rect().contains(x, y) && shown.pixel(x, y) == qRgb(255, 230, 0));
    EXPECT_TRUE(yellow);

    // The key M with the mouse over the picture marks another.
    const QPoint other(picture.left() + picture.width() / 4, picture.top() + 60);
    QTest::mouseMove(hf, other);
    QTest::keyClick(hf, Qt::Key_M);
    ASSERT_EQ(desk.List().Count(), 2);
    EXPECT_EQ(desk.List().At(1).side, geo::Side::Port);
    EXPECT_EQ(desk.Window()->SelectedNumbers(), std::vector<int>{2});
}

} // namespace
