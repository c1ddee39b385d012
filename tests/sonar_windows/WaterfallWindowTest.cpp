// The side-scan and sub-bottom profiler waterfall windows: their menus, placement and look from
// the settings record, lines reaching the picture, the end of a move or resize drag, and the
// brightness and contrast protocol with their properties dialog.
#include "SonarKind.h"
#include "imagery/Palettes.h"
#include "imagery/SbpDisplayDlg.h"
#include "imagery/WaterfallDlg.h"
#include "platform/SliderCtrl.h"
#include "resources/WindowMessages.h"
#include "support/EventLoop.h"
#include "support/RecordingConsole.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace test_support;

namespace {

using Line = std::vector<std::uint8_t>;

using sonar_test::Name;
using sonar_test::Which;

std::unique_ptr<CWaterfallWindow> MakeWindow(Which which, CConfigFile& settings) {
    std::unique_ptr<CWaterfallWindow> window;
    if (which == Which::SubBottom) {
        window = std::make_unique<CSbpDisplayDlg>(settings);
    } else {
        auto sideScan = std::make_unique<CWaterfallDlg>(settings);
        sideScan->SetKind(which == Which::LowFrequency ? CWaterfallDlg::KIND_LOW_FREQUENCY
                                                       : CWaterfallDlg::KIND_HIGH_FREQUENCY);
        window = std::move(sideScan);
    }
    EXPECT_TRUE(window->Create(nullptr));
    return window;
}

// Copies, never references: the groups sit at odd offsets of the packed record.
WaterfallSettings GroupOf(const VedAruConfig& record, Which which) {
    switch (which) {
    case Which::HighFrequency:
        return record.hfWaterfall;
    case Which::LowFrequency:
        return record.lfWaterfall;
    default:
        return record.sbpWaterfall;
    }
}

void SetGroup(VedAruConfig& record, Which which, const WaterfallSettings& group) {
    switch (which) {
    case Which::HighFrequency:
        record.hfWaterfall = group;
        break;
    case Which::LowFrequency:
        record.lfWaterfall = group;
        break;
    default:
        record.sbpWaterfall = group;
        break;
    }
}

QRect RectOf(const WaterfallSettings& group) {
    return QRect(group.left, group.top, group.right - group.left, group.bottom - group.top);
}

WaterfallSettings Group(const QRect& r, int palette, int brightness, int contrast) {
    return WaterfallSettings{r.x(),   r.y(),      r.x() + r.width(), r.y() + r.height(),
                             palette, brightness, contrast};
}

bool Feed(CWaterfallWindow& window, const Line& line) {
    return window.Update(line.data(), static_cast<std::uint32_t>(line.size()));
}

bool Feed(CWaterfallWindow& window, std::uint8_t value, std::size_t samples = 300) {
    return Feed(window, Line(samples, value));
}

QAction* MenuItem(const CWaterfallWindow& window, const QString& title, const QString& text) {
    for (QAction* top : window.GetMenu()->GetPopupMenu()->actions())
        if (top->menu() != nullptr && top->text() == title)
            for (QAction* item : top->menu()->actions())
                if (item->text() == text)
                    return item;
    return nullptr;
}

void Choose(const CWaterfallWindow& window, const QString& title, const QString& text) {
    QAction* item = MenuItem(window, title, text);
    ASSERT_NE(item, nullptr) << title.toStdString() << " > " << text.toStdString();
    item->trigger();
}

// The newest line's pixel and the one before it on screen: the top rows of a side-scan picture,
// the right-hand columns of the profiler's.
QRgb NewestPixel(const CWaterfallWindow& window, int age) {
    const QRect area = window.PictureArea();
    if (window.Image().Orientation() == 3)
        return window.Image().Frame().pixel(area.right() - age, area.center().y());
    return window.Image().Frame().pixel(area.center().x(), area.top() + age);
}

bool DragHasEnded(const CWaterfallWindow& window) {
    return WaitFor([&] { return !window.IsTimerRunning(CWaterfallWindow::TIMER_DRAG_END); });
}

// A move or resize of a shown window: its event starts the end-of-drag timer, which then runs out.
bool DragEndsAfterwards(const CWaterfallWindow& window) {
    return WaitFor([&] { return window.IsTimerRunning(CWaterfallWindow::TIMER_DRAG_END); }) &&
           DragHasEnded(window);
}

void ShowAndSettle(CWaterfallWindow& window) {
    window.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(DragHasEnded(window));
}

// A slider moved with the mouse: pressed, taken to value, let go.
void DragSlider(CSliderCtrl* slider, int value) {
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(4, slider->height() / 2));
    slider->SetPos(value);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(4, slider->height() / 2));
}

QPushButton* Button(const CDialog& dialog, int id) {
    return dialog.Item<QPushButton>(id);
}

} // namespace

// --- Menus ---

TEST(WaterfallMenus, ItemsAsTheResourcesStoreThem) {
    struct Popup {
        QString title;
        QStringList items;
        QStringList checked; // the items that start with a check mark
    };
    const QStringList palettes{"Greyscale", "Inverse Grey", "Red", "Green", "Blue", "Rust", "Moss", "Soil"};
    const QStringList view{"Cursor Read-out", "Range Scale", "Scrollback", "Pause", "",
                           "Zoom 1x",         "Zoom 2x",     "Zoom 4x"};
    const struct {
        Which which;
        std::vector<Popup> menu;
    } cases[] = {
        {Which::HighFrequency,
         {{"Image", {"Brightness && Contrast..."}, {}},
          {"Palette", palettes, {"Greyscale"}}, // the palette and the scaling in use
          {"Scaling", {"Mean", "Peak", "RMS"}, {"Mean"}},
          {"View", view, {"Cursor Read-out", "Scrollback", "Zoom 1x"}}}},
        {Which::SubBottom,
         {{"Image", {"Brightness && Contrast"}, {}},
          {"Palette", palettes, {"Greyscale"}},
          {"View", view, {"Scrollback", "Zoom 1x"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.which));
        TempSettings files;
        auto window = MakeWindow(c.which, files.Settings());
        const QList<QAction*> tops = window->GetMenu()->GetPopupMenu()->actions();
        ASSERT_EQ(tops.size(), static_cast<qsizetype>(c.menu.size()));
        for (std::size_t i = 0; i < c.menu.size(); ++i) {
            const QAction* top = tops[static_cast<qsizetype>(i)];
            EXPECT_EQ(top->text(), c.menu[i].title);
            ASSERT_NE(top->menu(), nullptr);
            QStringList texts;
            for (const QAction* item : top->menu()->actions()) {
                texts << item->text();
                EXPECT_EQ(item->isChecked(), c.menu[i].checked.contains(item->text()))
                    << item->text().toStdString();
            }
            EXPECT_EQ(texts, c.menu[i].items);
        }
    }
}

TEST(WaterfallMenus, PaletteItemsLoadTheirTablesMossSevenSoilSix) {
    const struct {
        const char* item;
        int table;
    } palettes[] = {{"Greyscale", 0}, {"Inverse Grey", 1}, {"Red", 2},  {"Green", 3},
                    {"Blue", 4},      {"Rust", 5},         {"Moss", 7}, {"Soil", 6}};
    for (Which which : {Which::HighFrequency, Which::SubBottom}) {
        TempSettings files;
        auto window = MakeWindow(which, files.Settings());
        for (const auto& p : palettes) {
            SCOPED_TRACE(std::string(Name(which)) + " " + p.item);
            Choose(*window, "Palette", p.item);
            EXPECT_EQ(window->Palette(), p.table);
            ColorTable expected = GreyRamp();
            LoadPalette(p.table, expected);
            const ColorTable& shown = window->Image().DisplaySurface().Colors();
            // Blue, Rust and Soil end at entry 254.
            for (int i = 0; i < 255; ++i)
                ASSERT_EQ(shown[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)]) << i;
        }
    }
}

TEST(WaterfallMenus, ThePaletteAndTheScalingInUseAreMarked) {
    const auto marked = [](const CWaterfallWindow& window, const char* title) {
        QStringList checked;
        for (const char* item : {"Greyscale", "Inverse Grey", "Red", "Green", "Blue", "Rust", "Moss", "Soil",
                                 "Mean", "Peak", "RMS"})
            if (QAction* action = MenuItem(window, title, item); action != nullptr && action->isChecked())
                checked << item;
        return checked;
    };
    for (Which which : {Which::HighFrequency, Which::SubBottom}) {
        SCOPED_TRACE(Name(which));
        TempSettings files;
        auto window = MakeWindow(which, files.Settings());
        // A new settings file: greyscale.
        EXPECT_EQ(marked(*window, "Palette"), QStringList{"Greyscale"});
        Choose(*window, "Palette", "Moss");
        EXPECT_EQ(marked(*window, "Palette"), QStringList{"Moss"});
        Choose(*window, "Palette", "Moss"); // again: still the one in use
        EXPECT_EQ(marked(*window, "Palette"), QStringList{"Moss"});
        Choose(*window, "Palette", "Soil");
        EXPECT_EQ(marked(*window, "Palette"), QStringList{"Soil"});
    }
    TempSettings files;
    auto window = MakeWindow(Which::HighFrequency, files.Settings());
    EXPECT_EQ(marked(*window, "Scaling"), QStringList{"Mean"});
    Choose(*window, "Scaling", "RMS");
    EXPECT_EQ(marked(*window, "Scaling"), QStringList{"RMS"});
    Choose(*window, "Scaling", "Peak");
    EXPECT_EQ(marked(*window, "Scaling"), QStringList{"Peak"});
}

TEST(WaterfallMenus, ScalingChangesOnlyLaterLinesUntilAResizeRebuilds) {
    TempSettings files;
    auto window = MakeWindow(Which::HighFrequency, files.Settings());
    ShowAndSettle(*window);
    const std::uint32_t stride = window->Image().RawSurface().Stride();
    // Pairs of 0 and 200, twice as long as a row: each output pixel reduces one or more pairs.
    Line pairs(2 * stride);
    for (std::size_t i = 1; i < pairs.size(); i += 2)
        pairs[i] = 200;

    const struct {
        const char* item;
        std::uint8_t raw;
    } modes[] = {{"Peak", 200}, {"RMS", 141}, {"Mean", 100}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.item);
        Choose(*window, "Scaling", mode.item);
        ASSERT_TRUE(Feed(*window, pairs));
        EXPECT_EQ(window->Image().RawSurface().Pixel(stride / 2, 0), mode.raw);
    }
    // The picture already drawn stays as it was.
    EXPECT_EQ(window->Image().RawSurface().Pixel(stride / 2, 2), 200);
    EXPECT_EQ(window->Image().RawSurface().Pixel(stride / 2, 1), 141);

    Choose(*window, "Scaling", "Peak");
    EXPECT_EQ(window->Image().Scaling(), CWaterfallImage::SCALING_PEAK);
    ASSERT_TRUE(Feed(*window, pairs));
    // Narrower, so every output pixel still takes in a 200: the rebuild is all Peak.
    const QRect before = window->GetWindowRect();
    window->MoveWindow(before.adjusted(0, 0, -60, 0));
    ASSERT_TRUE(DragEndsAfterwards(*window));
    const CDibSurface& raw = window->Image().RawSurface();
    ASSERT_LT(raw.Stride(), stride);
    for (std::uint32_t k = 0; k < 3; ++k)
        for (std::uint32_t x = 0; x < raw.Stride(); ++x)
            ASSERT_EQ(raw.Pixel(x, k), 200) << "row " << k << " pixel " << x;
}

// --- Lines, placement, sizes ---

TEST(WaterfallWindow, FreshSettingsShowLinesInGreyscaleAtZeroBrightnessAndContrast) {
    for (Which which : {Which::HighFrequency, Which::LowFrequency, Which::SubBottom}) {
        SCOPED_TRACE(Name(which));
        TempSettings files;
        auto window = MakeWindow(which, files.Settings());
        EXPECT_EQ(window->Palette(), 0);
        EXPECT_EQ(window->Brightness(), 0);
        EXPECT_EQ(window->Contrast(), 0);
        ASSERT_FALSE(window->Image().Frame().isNull());
        EXPECT_EQ(NewestPixel(*window, 0), qRgb(0, 0, 0));

        // The picture is drawn with the line after every redrawInterval-th, and shows raw 200 at
        // entry 100 and raw 255 at 255.
        const std::uint32_t interval = window->Image().RedrawInterval();
        for (std::uint32_t i = 0; i < interval; ++i)
            ASSERT_TRUE(Feed(*window, 255));
        EXPECT_EQ(NewestPixel(*window, 0), qRgb(0, 0, 0)) << "drawn too early";
        ASSERT_TRUE(Feed(*window, 200));
        EXPECT_EQ(NewestPixel(*window, 0), qRgb(100, 100, 100));
        EXPECT_EQ(NewestPixel(*window, 1), qRgb(255, 255, 255));

        // What the window paints is that picture, below its menu bar.
        const QImage painted = window->grab().toImage();
        const QRect area = window->PictureArea();
        const QPoint newest = window->Image().Orientation() == 3 ? QPoint(area.right(), area.center().y())
                                                                 : QPoint(area.center().x(), area.top());
        EXPECT_EQ(painted.pixel(newest), qRgb(100, 100, 100));
        EXPECT_GT(area.top(), 0);
    }
}

TEST(WaterfallWindow, ReducesLongLinesToItsLimitAndRefusesWhatTheImageCannotTake) {
    const struct {
        Which which;
        std::size_t tooLong;
    } cases[] = {{Which::HighFrequency, 65'537}, {Which::SubBottom, 30'001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.which));
        TempSettings files;
        auto window = MakeWindow(c.which, files.Settings());
        const Line line(100, 7);
        EXPECT_FALSE(window->Update(nullptr, 100));
        EXPECT_FALSE(window->Update(line.data(), 0));
        EXPECT_TRUE(Feed(*window, Line(c.tooLong - 1, 7)));
        // Longer than the window's lines: kept at its limit, by the window's scaling mode.
        EXPECT_TRUE(Feed(*window, Line(2 * c.tooLong, 7)));
        ASSERT_NE(window->Image().History().GetRecent(0), nullptr);
        EXPECT_EQ(window->Image().History().GetRecent(0)->length, c.tooLong - 1);

        window->ReleaseImage();
        EXPECT_FALSE(Feed(*window, line));
        // Nothing left to draw, and painting copes.
        EXPECT_FALSE(window->grab().isNull());
    }
}

TEST(WaterfallPlacement, FromTheSettingsGroupOfEachWindow) {
    // The side-scan windows read the file again; the profiler window takes the record in memory.
    const struct {
        Which which;
        WaterfallSettings inFile, inMemory;
        bool fromFile;
        QSize minimum;
    } cases[] = {
        {Which::HighFrequency,
         Group({50, 60, 700, 500}, 5, 30, 20),
         Group({1, 1, 600, 300}, 1, 1, 1),
         true,
         {500, 225}},
        {Which::LowFrequency,
         Group({70, 80, 620, 400}, 7, 45, 10),
         Group({1, 1, 600, 300}, 1, 1, 1),
         true,
         {500, 225}},
        {Which::SubBottom,
         Group({1, 1, 300, 600}, 1, 1, 1),
         Group({90, 100, 400, 700}, 6, 25, 50),
         false,
         {225, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.which));
        TempSettings files;
        VedAruConfig& record = files.Settings().Record();
        SetGroup(record, c.which, c.inFile);
        ASSERT_TRUE(files.Settings().Save());
        SetGroup(record, c.which, c.inMemory);

        auto window = MakeWindow(c.which, files.Settings());
        const WaterfallSettings expected = c.fromFile ? c.inFile : c.inMemory;
        EXPECT_EQ(window->GetWindowRect(), RectOf(expected));
        EXPECT_EQ(window->GetMinTrackSize(), c.minimum);
        EXPECT_EQ(window->Palette(), +expected.palette);
        EXPECT_EQ(window->Brightness(), +expected.brightness);
        EXPECT_EQ(window->Contrast(), +expected.contrast);
        EXPECT_EQ(window->Image().Brightness(), CWaterfallImage::BrightnessFromPercent(expected.brightness));
        EXPECT_EQ(window->Image().Contrast(), CWaterfallImage::ContrastFromPercent(expected.contrast));
        ColorTable table = GreyRamp();
        LoadPalette(expected.palette, table);
        EXPECT_EQ(window->Image().DisplaySurface().Colors()[100], table[100]);
        EXPECT_EQ(window->Image().Scaling(), CWaterfallImage::SCALING_MEAN);

        // The properties dialog starts at the window's top-right corner with its values.
        const CDisplayPropsDlg& properties = window->Properties();
        EXPECT_FALSE(properties.isVisible());
        EXPECT_EQ(properties.pos(), QPoint(expected.right, expected.top));
        EXPECT_EQ(properties.BrightnessSlider()->GetPos(), +expected.brightness);
        EXPECT_EQ(properties.ContrastSlider()->GetPos(), +expected.contrast);

        // Nothing the operator drags is smaller than the minimum.
        window->MoveWindow(QRect(expected.left, expected.top, 100, 100));
        EXPECT_GE(window->width(), c.minimum.width());
        EXPECT_GE(window->height(), c.minimum.height());
    }
}

TEST(WaterfallPlacement, FirstStartPlacesEachWindowOnScreenAtLeastAtItsMinimum) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        Which which;
        QRect stored;
        QSize minimum;
    } cases[] = {
        {Which::HighFrequency, {}, {500, 225}},
        {Which::LowFrequency, {}, {500, 225}},
        {Which::SubBottom, {}, {225, 500}},
        {Which::HighFrequency, {300, 200, 10, 10}, {500, 225}},
        {Which::SubBottom, {300, 200, 10, 10}, {225, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Name(c.which)) + (c.stored.isNull() ? " zero" : " tiny"));
        TempSettings files;
        SetGroup(files.Settings().Record(), c.which,
                 c.stored.isNull() ? WaterfallSettings{} : Group(c.stored, 0, 0, 0));
        files.Settings().Save();
        auto window = MakeWindow(c.which, files.Settings());
        const QRect placed = window->GetWindowRect();
        EXPECT_GE(placed.width(), c.minimum.width());
        EXPECT_GE(placed.height(), c.minimum.height());
        EXPECT_TRUE(screen.contains(placed.topLeft())) << placed.x() << "," << placed.y();
        if (!c.stored.isNull()) {
            EXPECT_EQ(placed.topLeft(), c.stored.topLeft());
        }
    }
}

// The window saves its rectangle as GetWindowRect gives it and is placed again with MoveWindow.
TEST(WaterfallPlacement, ReopeningRestoresPlacementAndLookButScalingStartsAtMean) {
    for (Which which : {Which::HighFrequency, Which::LowFrequency, Which::SubBottom}) {
        SCOPED_TRACE(Name(which));
        TempSettings files;
        QRect atClose;
        {
            auto window = MakeWindow(which, files.Settings());
            window->MoveWindow(QRect(120, 90, 560, 560));
            Choose(*window, "Palette", "Rust");
            if (which != Which::SubBottom)
                Choose(*window, "Scaling", "RMS");
            Choose(*window, "Image",
                   which == Which::SubBottom ? "Brightness && Contrast" : "Brightness && Contrast...");
            CDisplayPropsDlg& properties = window->Properties();
            DragSlider(properties.BrightnessSlider(), 35);
            DragSlider(properties.ContrastSlider(), 15);
            Button(properties, IDOK)->click();
            ASSERT_TRUE(WaitFor([&] { return !window->IsPropertiesShown(); }));
            atClose = window->GetWindowRect();
        }
        const WaterfallSettings saved = GroupOf(files.OnDisk(), which);
        EXPECT_EQ(RectOf(saved), atClose);
        EXPECT_EQ(+saved.palette, 5);
        EXPECT_EQ(+saved.brightness, 35);
        EXPECT_EQ(+saved.contrast, 15);

        // The application loads the file at start; the profiler window takes that record.
        CConfigFile restart(files.Folder());
        restart.Load();
        auto window = MakeWindow(which, restart);
        EXPECT_EQ(window->GetWindowRect(), atClose);
        EXPECT_EQ(window->Palette(), 5);
        EXPECT_EQ(window->Brightness(), 35);
        EXPECT_EQ(window->Contrast(), 15);
        EXPECT_EQ(window->Image().Scaling(), CWaterfallImage::SCALING_MEAN);
    }
}

// --- Moving and sizing ---

TEST(WaterfallWindow, MoveEndsInARedrawResizeInARebuildOfOneLineFewerThanTheHistory) {
    const struct {
        Which which;
        QRect placement;
        std::uint32_t history;
    } cases[] = {{Which::HighFrequency, {40, 40, 640, 480}, 100}, {Which::SubBottom, {40, 40, 360, 600}, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.which));
        TempSettings files;
        SetGroup(files.Settings().Record(), c.which, Group(c.placement, 0, 0, 0));
        files.Settings().Save();
        auto window = MakeWindow(c.which, files.Settings());
        // Without the long history, the picture is rebuilt from the engine's own lines only.
        window->SetScrollbackOn(false);
        ShowAndSettle(*window);

        const std::uint32_t lines = c.history + 30;
        for (std::uint32_t i = 0; i < lines; ++i)
            ASSERT_TRUE(Feed(*window, static_cast<std::uint8_t>(1 + i % 250)));
        const auto newest = [&](std::uint32_t k) {
            return static_cast<std::uint8_t>(1 + (lines - 1 - k) % 250);
        };
        const CDibSurface& raw = window->Image().RawSurface();
        ASSERT_GT(raw.Rows(), lines);
        EXPECT_EQ(raw.Pixel(0, lines - 1), newest(lines - 1));

        // Moving: the picture stays as it is and is only drawn again.
        window->MoveWindow(window->GetWindowRect().translated(30, 20));
        EXPECT_TRUE(DragEndsAfterwards(*window));
        EXPECT_FALSE(window->IsResizePending());
        EXPECT_EQ(raw.Pixel(0, lines - 1), newest(lines - 1));

        // Resizing: rebuilt from the history, one line fewer than it holds, the rest at 0.
        const QRect before = window->GetWindowRect();
        window->MoveWindow(before.adjusted(0, 0, 40, 40));
        ASSERT_TRUE(WaitFor([&] { return window->IsResizePending(); }));
        ASSERT_TRUE(DragHasEnded(*window));
        EXPECT_FALSE(window->IsResizePending());
        const CDibSurface& rebuilt = window->Image().RawSurface();
        const QSize area = window->PictureArea().size();
        EXPECT_EQ(rebuilt.Rows(),
                  static_cast<std::uint32_t>(c.which == Which::SubBottom ? area.width() : area.height()));
        for (std::uint32_t k = 0; k + 1 < c.history; ++k)
            ASSERT_EQ(rebuilt.Pixel(0, k), newest(k)) << "row " << k;
        EXPECT_EQ(rebuilt.Pixel(0, c.history - 1), 0);
        EXPECT_EQ(window->Image().DisplaySurface().Pixel(0, c.history - 1), 0);
        // And the frame shows it: the newest line mapped through contrast 0.
        EXPECT_EQ(NewestPixel(*window, 0), qRgb(newest(0) / 2, newest(0) / 2, newest(0) / 2));
    }
}

TEST(WaterfallWindow, PressOnThePictureMovesTheWindow) {
    TempSettings files;
    SetGroup(files.Settings().Record(), Which::HighFrequency, Group({100, 100, 600, 400}, 0, 0, 0));
    files.Settings().Save();
    auto window = MakeWindow(Which::HighFrequency, files.Settings());
    ShowAndSettle(*window);
    const QPoint start = window->pos();
    const QPoint press = window->PictureArea().center();
    EXPECT_EQ(window->childAt(press), nullptr);
    QTest::mousePress(window.get(), Qt::LeftButton, {}, press);
    QTest::mouseMove(window.get(), press + QPoint(30, 20));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, press + QPoint(30, 20));
    EXPECT_TRUE(WaitFor([&] { return window->pos() == start + QPoint(30, 20); }))
        << window->pos().x() << "," << window->pos().y();
}

TEST(WaterfallWindow, EscapeChangesNothing) {
    for (Which which : {Which::HighFrequency, Which::SubBottom}) {
        SCOPED_TRACE(Name(which));
        TempSettings files;
        auto window = MakeWindow(which, files.Settings());
        ShowAndSettle(*window);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        window->close();
        ProcessEventsFor(50);
        EXPECT_TRUE(window->isVisible());
    }
}

// --- Brightness and contrast ---

TEST(WaterfallProperties, MenuItemShowsAndHidesTheDialog) {
    const struct {
        Which which;
        const char* item;
    } cases[] = {{Which::HighFrequency, "Brightness && Contrast..."},
                 {Which::SubBottom, "Brightness && Contrast"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.which));
        TempSettings files;
        auto window = MakeWindow(c.which, files.Settings());
        Choose(*window, "Image", c.item);
        EXPECT_TRUE(window->IsPropertiesShown());
        EXPECT_TRUE(window->Properties().isVisible());
        Choose(*window, "Image", c.item);
        EXPECT_FALSE(window->IsPropertiesShown());
        EXPECT_FALSE(window->Properties().isVisible());

        // Wherever the window has gone, the dialog opens beside it, off its picture, on the screen.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize size = window->GetMinTrackSize();
        for (const QPoint at :
             {screen.topLeft(), screen.bottomRight() - QPoint(size.width(), size.height())}) {
            window->MoveWindow(QRect(at, size));
            Choose(*window, "Image", c.item);
            const QRect frame = window->Properties().GetWindowRect();
            EXPECT_FALSE(frame.intersects(window->GetWindowRect())) << at.x() << "," << at.y();
            EXPECT_TRUE(screen.contains(frame)) << at.x() << "," << at.y();
            Choose(*window, "Image", c.item);
        }
    }
}

// What the dialog posts is previewed at once; the side-scan window also keeps it as its value,
// so that is what it saves when it is closed while previewing, where the profiler window saves
// the last value accepted.
TEST(WaterfallProperties, PreviewsAndWhatIsSavedWhenClosedWhilePreviewing) {
    const struct {
        Which which;
        bool keepsPreview;
    } cases[] = {{Which::HighFrequency, true}, {Which::LowFrequency, true}, {Which::SubBottom, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.which));
        TempSettings files;
        SetGroup(files.Settings().Record(), c.which, Group({50, 50, 600, 600}, 0, 10, 20));
        files.Settings().Save();
        auto window = MakeWindow(c.which, files.Settings());
        ASSERT_TRUE(Feed(*window, 100));

        PostMessage(window.get(), WM_PROPS_BRIGHTNESS, 40);
        PostMessage(window.get(), WM_PROPS_CONTRAST, 70);
        ASSERT_TRUE(
            WaitFor([&] { return window->Image().Contrast() == CWaterfallImage::ContrastFromPercent(70); }));
        EXPECT_EQ(window->Image().Brightness(), CWaterfallImage::BrightnessFromPercent(40));
        // The picture already drawn is mapped again: raw 100 + brightness 102 with contrast 88.
        EXPECT_EQ(window->Image().DisplaySurface().Pixel(0, 0), CWaterfallImage::MapValue(100, 102, 88));
        EXPECT_EQ(window->Brightness(), c.keepsPreview ? 40 : 10);
        EXPECT_EQ(window->Contrast(), c.keepsPreview ? 70 : 20);

        window.reset();
        const WaterfallSettings saved = GroupOf(files.OnDisk(), c.which);
        EXPECT_EQ(+saved.brightness, c.keepsPreview ? 40 : 10);
        EXPECT_EQ(+saved.contrast, c.keepsPreview ? 70 : 20);
    }
}

TEST(WaterfallProperties, OkKeepsTheDialogsValuesCancelGoesBackToThoseAtShowing) {
    for (Which which : {Which::HighFrequency, Which::SubBottom}) {
        SCOPED_TRACE(Name(which));
        TempSettings files;
        SetGroup(files.Settings().Record(), which, Group({50, 50, 600, 600}, 0, 10, 20));
        files.Settings().Save();
        auto window = MakeWindow(which, files.Settings());
        const QString item =
            which == Which::SubBottom ? "Brightness && Contrast" : "Brightness && Contrast...";
        CDisplayPropsDlg& properties = window->Properties();

        Choose(*window, "Image", item);
        DragSlider(properties.BrightnessSlider(), 40);
        DragSlider(properties.ContrastSlider(), 60);
        DragSlider(properties.BrightnessSlider(), 50);
        Button(properties, IDOK)->click();
        ASSERT_TRUE(WaitFor([&] { return !window->IsPropertiesShown(); }));
        EXPECT_FALSE(properties.isVisible());
        EXPECT_EQ(window->Brightness(), 50);
        EXPECT_EQ(window->Contrast(), 60);
        EXPECT_EQ(window->Image().Brightness(), CWaterfallImage::BrightnessFromPercent(50));
        EXPECT_EQ(window->Image().Contrast(), CWaterfallImage::ContrastFromPercent(60));

        Choose(*window, "Image", item);
        DragSlider(properties.BrightnessSlider(), 90);
        DragSlider(properties.ContrastSlider(), 5);
        ASSERT_TRUE(
            WaitFor([&] { return window->Image().Contrast() == CWaterfallImage::ContrastFromPercent(5); }));
        Button(properties, IDCANCEL)->click();
        ASSERT_TRUE(WaitFor([&] { return !window->IsPropertiesShown(); }));
        EXPECT_FALSE(properties.isVisible());
        EXPECT_EQ(window->Brightness(), 50);
        EXPECT_EQ(window->Contrast(), 60);
        EXPECT_EQ(window->Image().Brightness(), CWaterfallImage::BrightnessFromPercent(50));
        EXPECT_EQ(window->Image().Contrast(), CWaterfallImage::ContrastFromPercent(60));
    }
}
