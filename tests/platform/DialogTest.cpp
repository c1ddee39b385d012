#include "platform/Dialog.h"
#include "platform/ComboBox.h"
#include "platform/DialogUnits.h"
#include "platform/ListCtrl.h"
#include "platform/SliderCtrl.h"
#include "platform/TabCtrl.h"
#include "support/EventLoop.h"

#include "WidgetTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using test_support::WaitFor;

constexpr int IDC_CONNECT = 1001;
constexpr int IDC_PORT = 1002;
constexpr int IDC_LABEL = 1003;
constexpr int IDC_MODE = 1004;
constexpr int IDC_LIST = 1005;
constexpr int IDC_PANEL = 1006;
constexpr int IDC_SLIDER = 1007;
constexpr int IDC_BOX = 1008;
constexpr int IDC_RADIO_A = 1010;
constexpr int IDC_RADIO_B = 1011;
constexpr int IDC_RADIO_C = 1012;
constexpr int WM_TEST = WM_APP + 3;

DialogTemplate Window(DWORD style, bool withDefault = true) {
    DialogTemplate dialog;
    dialog.id = 500;
    dialog.caption = QStringLiteral("Display Properties");
    dialog.size = {204, 142};
    dialog.style = style;
    dialog.controls = {
        dlg::GroupBox("Options", IDC_STATIC, {4, 4, 120, 100}),
        dlg::PushButton("Connect", IDC_CONNECT, {8, 8, 50, 14}),
        dlg::EditText(IDC_PORT, {8, 26, 50, 12}, ES_NUMBER),
        dlg::LText("Seconds", IDC_LABEL, {8, 42, 40, 8}),
        dlg::ComboBox(IDC_MODE, {8, 54, 60, 40}, CBS_DROPDOWNLIST | CBS_SORT, {"Playback", "Collect"}),
        dlg::AutoCheckBox("Box", IDC_BOX, {8, 70, 40, 10}),
        dlg::AutoRadioButton("A", IDC_RADIO_A, {60, 70, 20, 10}, WS_GROUP),
        dlg::AutoRadioButton("B", IDC_RADIO_B, {60, 80, 20, 10}),
        dlg::AutoRadioButton("C", IDC_RADIO_C, {60, 90, 20, 10}),
        dlg::PushButton("Cancel", IDCANCEL, {147, 118, 50, 17}, WS_GROUP),
    };
    if (withDefault)
        dialog.controls.push_back(dlg::DefPushButton("OK", IDOK, {97, 118, 50, 17}));
    return dialog;
}

constexpr DWORD kCaptioned = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kCaptionless = WS_POPUP;

// Records what reaches the handlers.
class Recorder : public CDialog {
public:
    using CDialog::CDialog;

    std::vector<int> commands;
    std::vector<std::pair<int, unsigned>> notifications;
    std::vector<unsigned> messages;
    std::vector<unsigned> ticks;
    int inits = 0, oks = 0, cancels = 0, destroys = 0, moves = 0;
    bool controlsAtInit = false;
    bool hideOnCancel = true;
    bool systemMoveWorks = true;
    std::vector<bool> shows;

    void OnInitDialog() override {
        ++inits;
        controlsAtInit = GetDlgItem(IDC_CONNECT) != nullptr && Item<QLineEdit>(IDC_PORT) != nullptr;
    }
    void OnCommand(int id) override {
        commands.push_back(id);
        CDialog::OnCommand(id);
    }
    void OnNotify(int id, unsigned code) override { notifications.emplace_back(id, code); }
    void OnMessage(unsigned message, WPARAM, LPARAM) override { messages.push_back(message); }
    void OnTimer(unsigned id) override { ticks.push_back(id); }
    void OnOK() override {
        ++oks;
        CDialog::OnOK();
    }
    void OnCancel() override {
        ++cancels;
        if (hideOnCancel)
            CDialog::OnCancel();
    }
    void OnDestroy() override { ++destroys; }
    void OnShowWindow(bool show) override { shows.push_back(show); }

    bool HasNotification(int id, unsigned code) const {
        for (const auto& n : notifications)
            if (n.first == id && n.second == code)
                return true;
        return false;
    }

protected:
    bool StartSystemMove() override {
        ++moves;
        return systemMoveWorks;
    }
};

void ShowAndWait(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST(Dialog, ModelessWindowIsCreatedHiddenWithItsControlsBeforeInit) {
    Recorder window(Window(kCaptioned));
    EXPECT_FALSE(window.IsCreated());
    ASSERT_TRUE(window.Create());
    EXPECT_FALSE(window.Create()); // once only
    EXPECT_TRUE(window.isHidden());
    EXPECT_EQ(window.inits, 1);
    EXPECT_TRUE(window.controlsAtInit);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Display Properties"));
    // No sizing border: fixed at the template size.
    EXPECT_EQ(window.size(), QSize(306, 231));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.Controls().size(), 11u);
    EXPECT_EQ(window.Item<QPushButton>(IDC_CONNECT)->parentWidget(), &window);
    EXPECT_EQ(window.Item<QLabel>(IDC_CONNECT), nullptr); // wrong type
    EXPECT_EQ(window.GetDlgItem(4242), nullptr);
    window.ShowWindow(SW_SHOW);
    EXPECT_TRUE(window.IsWindowVisible());
    window.ShowWindow(SW_HIDE);
    EXPECT_EQ(window.shows, (std::vector<bool>{true, false}));
}

TEST(Dialog, TemplateStylesGiveTheWindowKind) {
    QWidget owner;
    Recorder owned(Window(kCaptioned | WS_THICKFRAME), &owner);
    owned.Create();
    EXPECT_TRUE(owned.isWindow());
    EXPECT_EQ(owned.parentWidget(), &owner);
    EXPECT_EQ(owned.windowType(), Qt::Dialog); // stays above its owner
    EXPECT_TRUE(owned.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_NE(owned.minimumSize(), owned.maximumSize()); // resizable

    Recorder desktop(Window(kCaptioned | WS_MINIMIZEBOX));
    desktop.Create();
    EXPECT_EQ(desktop.parentWidget(), nullptr);
    EXPECT_EQ(desktop.windowType(), Qt::Window);
    EXPECT_TRUE(desktop.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(desktop.windowFlags() & Qt::FramelessWindowHint);

    // Without a caption there is no title bar, and so no buttons on it.
    Recorder bare(Window(kCaptionless | WS_SYSMENU | WS_MINIMIZEBOX));
    bare.Create();
    EXPECT_TRUE(bare.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(bare.windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint));

    QWidget host;
    Recorder page(Window(WS_CHILD), &host);
    page.Create();
    EXPECT_FALSE(page.isWindow());
    EXPECT_EQ(page.parentWidget(), &host);
    EXPECT_TRUE(page.isHidden());
    host.show();
    EXPECT_FALSE(page.isVisible()); // the owner shows its pages
    EXPECT_EQ(page.DoModal(), -1);  // a page never runs modally
}

TEST(Dialog, EscapeIsSwallowedByAModelessWindow) {
    Recorder window(Window(kCaptioned));
    window.Create();
    ShowAndWait(window);
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::keyClick(window.Item<QLineEdit>(IDC_PORT), Qt::Key_Escape); // from a control too
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.cancels, 0);
    EXPECT_TRUE(window.commands.empty());
}

TEST(Dialog, EscapeLeavesAModalWindowRunning) {
    Recorder window(Window(kCaptioned));
    bool visibleAfterEscape = false;
    QTimer::singleShot(0, &window, [&] {
        QTest::keyClick(&window, Qt::Key_Escape);
        visibleAfterEscape = window.isVisible() && window.IsRunningModal();
        window.EndDialog(IDOK + 40);
    });
    EXPECT_EQ(window.DoModal(), IDOK + 40);
    EXPECT_TRUE(visibleAfterEscape);
    EXPECT_EQ(window.cancels, 0);
    EXPECT_FALSE(window.isVisible());
}

TEST(Dialog, EnterClicksOnlyAVisibleEnabledDefaultButton) {
    struct Case {
        const char* name;
        DWORD clear, add;
        bool clicks;
    };
    const Case cases[] = {
        {"visible and enabled", 0, 0, true},
        {"hidden", WS_VISIBLE, 0, false},
        {"disabled", 0, WS_DISABLED, false},
        {"hidden and disabled, as on a page", WS_VISIBLE, WS_DISABLED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogTemplate dialog = Window(kCaptioned, false);
        dialog.controls.push_back(
            dlg::DefPushButton("OK", IDOK, {97, 118, 50, 17}).Without(c.clear).With(c.add));
        Recorder window(dialog);
        window.Create();
        ShowAndWait(window);
        QLineEdit* port = window.Item<QLineEdit>(IDC_PORT);
        port->setFocus(); // not on a push button, which would take Enter itself
        QTest::keyClick(port, Qt::Key_Return);
        EXPECT_EQ(window.oks, c.clicks ? 1 : 0);
        EXPECT_EQ(window.isVisible(), !c.clicks); // a modeless OK hides
    }
    // Without a default button Enter does nothing at all.
    Recorder plain(Window(kCaptioned, false));
    plain.Create();
    ShowAndWait(plain);
    plain.Item<QLineEdit>(IDC_PORT)->setFocus();
    QTest::keyClick(plain.Item<QLineEdit>(IDC_PORT), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(plain.commands.empty());
    // A focused push button takes Enter for itself.
    QPushButton* connect = plain.Item<QPushButton>(IDC_CONNECT);
    connect->setFocus();
    QTest::keyClick(connect, Qt::Key_Return);
    EXPECT_EQ(plain.commands, std::vector<int>{IDC_CONNECT});
}

TEST(Dialog, CtrlEnterPressesNothing) {
    Recorder window(Window(kCaptioned));
    window.Create();
    ShowAndWait(window);
    // From an edit box (where Enter alone presses the default button) and from a focused push
    // button (which Enter alone presses), with either Enter key.
    for (const int focus : {IDC_PORT, IDC_CONNECT}) {
        QWidget* control = window.GetDlgItem(focus);
        control->setFocus();
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(testing::Message() << "focus " << focus << " key " << key);
            QTest::keyClick(control, key, Qt::ControlModifier);
            EXPECT_TRUE(window.commands.empty());
            EXPECT_EQ(window.oks, 0);
            EXPECT_TRUE(window.isVisible());
        }
    }
}

TEST(Dialog, CloseBoxCallsOnCancel) {
    Recorder stays(Window(kCaptioned));
    stays.hideOnCancel = false; // a window that decides to stay
    stays.Create();
    ShowAndWait(stays);
    stays.close();
    EXPECT_EQ(stays.cancels, 1);
    EXPECT_TRUE(stays.isVisible());

    Recorder hides(Window(kCaptioned));
    hides.Create();
    ShowAndWait(hides);
    hides.close();
    EXPECT_EQ(hides.cancels, 1);
    EXPECT_FALSE(hides.isVisible()); // the default OnCancel hides a modeless window

    Recorder modal(Window(kCaptioned));
    QTimer::singleShot(0, &modal, [&] { modal.close(); });
    EXPECT_EQ(modal.DoModal(), IDCANCEL);
    EXPECT_EQ(modal.cancels, 1);

    Recorder greyed(Window(kCaptioned));
    greyed.Create();
    greyed.EnableCloseButton(false);
    ShowAndWait(greyed);
    EXPECT_FALSE(greyed.windowFlags() & Qt::WindowCloseButtonHint);
    greyed.close();
    EXPECT_EQ(greyed.cancels, 0);
    EXPECT_TRUE(greyed.isVisible());
}

TEST(Dialog, EachModalRunStartsFromFreshControls) {
    Recorder window(Window(kCaptioned));
    QTimer::singleShot(0, &window, [&] {
        window.SetDlgItemText(IDC_PORT, "8080");
        window.SetTimer(5, 10);
        QTest::mouseClick(window.Item<QPushButton>(IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(window.DoModal(), IDOK);
    EXPECT_EQ(window.oks, 1);
    EXPECT_EQ(window.destroys, 1);
    EXPECT_FALSE(window.IsTimerRunning(5));                             // a closed window has no timers
    EXPECT_EQ(window.GetDlgItemText(IDC_PORT), QStringLiteral("8080")); // still readable after the run

    QString portInSecondRun;
    QTimer::singleShot(0, &window, [&] {
        portInSecondRun = window.GetDlgItemText(IDC_PORT);
        window.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(window.DoModal(), IDCANCEL);
    EXPECT_EQ(window.inits, 2);
    EXPECT_EQ(window.destroys, 2);
    EXPECT_EQ(portInSecondRun, QString());
}

TEST(Dialog, AModalWindowBlocksOnlyItsOwner) {
    // The console runs modally for the whole program; the display windows beside it, which it
    // does not own, must still take the operator's input.
    Recorder console(Window(kCaptioned | WS_MINIMIZEBOX));
    Qt::WindowModality consoleModality = Qt::ApplicationModal;
    QWidget* modalWidgetDuringConsole = &console;
    bool ownedBlocksItsOwner = false;
    QTimer::singleShot(0, &console, [&] {
        consoleModality = console.windowModality();
        modalWidgetDuringConsole = QApplication::activeModalWidget();
        Recorder options(Window(kCaptioned), &console);
        QTimer::singleShot(0, &options, [&] {
            ownedBlocksItsOwner = options.windowModality() == Qt::WindowModal &&
                                  QApplication::activeModalWidget() == &options && options.isVisible();
            options.EndDialog(IDOK);
        });
        EXPECT_EQ(options.DoModal(), IDOK);
        console.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(console.DoModal(), IDCANCEL);
    EXPECT_EQ(consoleModality, Qt::NonModal);
    EXPECT_EQ(modalWidgetDuringConsole, nullptr);
    EXPECT_TRUE(ownedBlocksItsOwner);
    EXPECT_FALSE(console.isVisible());
}

class EndsAtOnce : public CDialog {
public:
    using CDialog::CDialog;
    bool shown = false;
    void OnInitDialog() override { EndDialog(IDCANCEL); }
    void OnShowWindow(bool show) override { shown = shown || show; }
};

TEST(Dialog, EndingDuringInitialisationReturnsWithoutShowing) {
    EndsAtOnce window(Window(kCaptioned));
    EXPECT_EQ(window.DoModal(), IDCANCEL);
    EXPECT_FALSE(window.shown);
}

TEST(Dialog, PostedMessagesAndTimersReachTheirHandlers) {
    Recorder window(Window(kCaptioned));
    window.Create();
    PostMessage(&window, WM_TEST);
    PostMessage(&window, WM_TEST + 1);
    window.SetTimer(7, 10);
    ASSERT_TRUE(WaitFor([&] { return window.messages.size() == 2 && window.ticks.size() >= 2; }));
    EXPECT_EQ(window.messages, (std::vector<unsigned>{WM_TEST, WM_TEST + 1}));
    EXPECT_EQ(window.ticks.front(), 7u);
    EXPECT_TRUE(window.KillTimer(7));
    window.DestroyWindow();
    EXPECT_EQ(window.destroys, 1);
    window.DestroyWindow();
    EXPECT_EQ(window.destroys, 1);
}

TEST(Dialog, ControlsReportToCommandAndNotifyHandlers) {
    DialogTemplate dialog = Window(kCaptioned);
    dialog.controls.push_back(dlg::ListView(IDC_LIST, {130, 4, 70, 40}, LVS_REPORT));
    dialog.controls.push_back(dlg::TabControl(IDC_PANEL, {130, 46, 70, 40}));
    dialog.controls.push_back(dlg::TrackBar(IDC_SLIDER, {130, 90, 70, 20}, TBS_AUTOTICKS));
    Recorder window(dialog);
    window.Create();
    ShowAndWait(window);

    QTest::mouseClick(window.Item<QPushButton>(IDC_CONNECT), Qt::LeftButton);
    QTest::mouseClick(window.Item<QCheckBox>(IDC_BOX), Qt::LeftButton);
    EXPECT_EQ(window.commands, (std::vector<int>{IDC_CONNECT, IDC_BOX}));

    auto* mode = window.Item<CComboBox>(IDC_MODE);
    mode->SetCurSel(0);
    EXPECT_FALSE(window.HasNotification(IDC_MODE, CBN_SELCHANGE)); // the program's choice
    QTest::keyClick(mode, Qt::Key_Down);
    EXPECT_TRUE(window.HasNotification(IDC_MODE, CBN_SELCHANGE));

    window.Item<QLineEdit>(IDC_PORT)->setFocus();
    EXPECT_TRUE(window.HasNotification(IDC_PORT, EN_SETFOCUS));
    QTest::keyClicks(window.Item<QLineEdit>(IDC_PORT), "1");
    EXPECT_TRUE(window.HasNotification(IDC_PORT, EN_CHANGE));

    auto* list = window.Item<CListCtrl>(IDC_LIST);
    list->InsertColumn(0, "Name", 60);
    list->InsertItem(0, "row");
    list->SetItemSelected(0, true);
    EXPECT_TRUE(window.HasNotification(IDC_LIST, LVN_ITEMCHANGED));

    auto* panel = window.Item<CTabCtrl>(IDC_PANEL);
    panel->InsertItem(0, "A");
    panel->InsertItem(1, "B");
    QTest::mouseClick(panel->TabBar(), Qt::LeftButton, {},
                      panel->TabBar()->mapFrom(panel, panel->GetItemRect(1).center()));
    EXPECT_TRUE(window.HasNotification(IDC_PANEL, TCN_SELCHANGE));

    auto* slider = window.Item<CSliderCtrl>(IDC_SLIDER);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 4, slider->height() / 2));
    EXPECT_TRUE(window.HasNotification(IDC_SLIDER, NM_RELEASEDCAPTURE));

    // A custom control that is no button reports through its dialog.
    EXPECT_TRUE(NotifyParentDialog(window.GetDlgItem(IDC_LABEL), BN_CLICKED));
    EXPECT_EQ(window.commands.back(), IDC_LABEL);
    QWidget orphan;
    EXPECT_FALSE(NotifyParentDialog(&orphan, BN_CLICKED));
}

TEST(Dialog, ItemHelpersReadAndWriteControls) {
    Recorder window(Window(kCaptioned));
    window.Create();
    window.SetDlgItemText(IDC_CONNECT, "Disconnect");
    EXPECT_EQ(window.Item<QPushButton>(IDC_CONNECT)->text(), QStringLiteral("Disconnect"));
    window.SetDlgItemInt(IDC_PORT, 4000);
    EXPECT_EQ(window.GetDlgItemText(IDC_PORT), QStringLiteral("4000"));
    window.SetDlgItemInt(IDC_PORT, -1, false);
    EXPECT_EQ(window.GetDlgItemText(IDC_PORT), QStringLiteral("4294967295"));

    struct Case {
        const char* text;
        bool isSigned;
        int value;
        bool translated;
    };
    const Case cases[] = {
        {"  42abc", true, 42, true},
        {"", true, 0, false},
        {"abc", true, 0, false},
        {"-7", true, -7, true},
        {"-7", false, 0, false},
        {" +15", true, 15, true},
        {"\t9 9", true, 9, true},
        {"99999999999", true, INT_MAX, true},
        {"-99999999999", true, INT_MIN, true},
        {"- 5", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        window.SetDlgItemText(IDC_LABEL, QString::fromLatin1(c.text));
        bool translated = !c.translated;
        EXPECT_EQ(window.GetDlgItemInt(IDC_LABEL, &translated, c.isSigned), c.value);
        EXPECT_EQ(translated, c.translated);
    }
    EXPECT_EQ(window.GetDlgItemInt(4242), 0); // no such control

    window.CheckDlgButton(IDC_BOX, true);
    EXPECT_TRUE(window.IsDlgButtonChecked(IDC_BOX));
    window.CheckRadioButton(IDC_RADIO_A, IDC_RADIO_C, IDC_RADIO_B);
    EXPECT_TRUE(window.IsDlgButtonChecked(IDC_RADIO_B));
    window.CheckRadioButton(IDC_RADIO_A, IDC_RADIO_C, IDC_RADIO_C);
    EXPECT_FALSE(window.IsDlgButtonChecked(IDC_RADIO_B));
    EXPECT_TRUE(window.IsDlgButtonChecked(IDC_RADIO_C));
    window.CheckDlgButton(IDC_RADIO_C, false); // even the last checked radio of a group
    EXPECT_FALSE(window.IsDlgButtonChecked(IDC_RADIO_C));
    EXPECT_FALSE(window.IsDlgButtonChecked(IDC_CONNECT));

    window.EnableItem(IDC_CONNECT, false);
    EXPECT_FALSE(window.GetDlgItem(IDC_CONNECT)->isEnabled());
    window.ShowItem(IDC_LABEL, false);
    EXPECT_TRUE(window.GetDlgItem(IDC_LABEL)->isHidden());
    EXPECT_EQ(window.GetItemRect(IDC_CONNECT), MapDialogRect(QRect(8, 8, 50, 14)));
}

TEST(Dialog, SizeAndPlacementHelpers) {
    Recorder fixed(Window(kCaptioned));
    fixed.Create();
    fixed.MoveWindow(40, 50, 300, 120);
    EXPECT_EQ(fixed.pos(), QPoint(40, 50));
    EXPECT_EQ(fixed.size(), QSize(300, 120)); // a fixed window takes the new size as fixed
    EXPECT_EQ(fixed.maximumSize(), QSize(300, 120));
    fixed.SetWindowPos({70, 80});
    EXPECT_EQ(fixed.size(), QSize(300, 120));
    const QRect rect = fixed.GetWindowRect();
    fixed.MoveWindow(rect);
    EXPECT_EQ(fixed.GetWindowRect(), rect);

    Recorder sizing(Window(kCaptioned | WS_THICKFRAME));
    sizing.Create();
    sizing.SetMinTrackSize({500, 225});
    EXPECT_EQ(sizing.GetMinTrackSize(), QSize(500, 225));
    sizing.SetWindowSize({100, 100});
    EXPECT_EQ(sizing.size(), QSize(500, 225)); // the operator cannot go smaller either
    sizing.SetWindowSize({640, 480});
    EXPECT_EQ(sizing.size(), QSize(640, 480));
    EXPECT_EQ(sizing.GetClientRect(), QRect(0, 0, 640, 480));
    sizing.SetWindowText("SSS HF    Range = 50m");
    EXPECT_EQ(sizing.GetWindowText(), QStringLiteral("SSS HF    Range = 50m"));
}

// A window placed from its stored rectangle before it was ever shown has no frame yet; once it is
// framed it must still measure the rectangle it was given, or every restart would grow it.
TEST(Dialog, RectanglePlacedBeforeTheFrameIsKnownComesBackWhole) {
    Recorder window(Window(kCaptioned | WS_THICKFRAME));
    window.Create();
    const QRect stored(120, 90, 560, 560);
    window.MoveWindow(stored);
    window.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitFor([&] { return window.GetWindowRect() == stored; }, 3000))
        << "window rect " << window.GetWindowRect().x() << "," << window.GetWindowRect().y() << " "
        << window.GetWindowRect().width() << "x" << window.GetWindowRect().height();
    // Once placed, an operator's move is left alone.
    window.move(200, 150);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.pos(), QPoint(200, 150));
}

// Placed at a first size and corner, then moved elsewhere (as the first-start cascade does) before
// the first showing: the window shows at the later corner with the first size.
TEST(Dialog, MoveAfterAPlacementWaitingForTheFrameIsKept) {
    Recorder window(Window(kCaptioned | WS_THICKFRAME));
    window.Create();
    window.MoveWindow(QRect(40, 40, 560, 500));
    window.SetWindowPos({700, 60});
    window.ShowWindow(SW_SHOW);
    const QRect wanted(700, 60, 560, 500);
    ASSERT_TRUE(WaitFor([&] { return window.GetWindowRect() == wanted; }, 3000))
        << "window rect " << window.GetWindowRect().x() << "," << window.GetWindowRect().y() << " "
        << window.GetWindowRect().width() << "x" << window.GetWindowRect().height();
    // Nothing left to undo it later.
    QTest::qWait(50);
    EXPECT_EQ(window.GetWindowRect(), wanted);
}

// The left button pressed at a spot, the mouse taken 24 px right with it held, then released.
void DragFrom(QWidget& window, QPoint at) {
    QTest::mousePress(&window, Qt::LeftButton, {}, at);
    QTest::mouseMove(&window, at + QPoint(24, 0));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, at + QPoint(24, 0));
}

TEST(Dialog, CaptionlessWindowIsDraggedByABlankSpotOnly) {
    Recorder window(Window(kCaptionless));
    window.Create();
    ShowAndWait(window);
    EXPECT_TRUE(window.IsDraggedByClientArea());
    DragFrom(window, QPoint(280, 20)); // outside every control
    EXPECT_EQ(window.moves, 1);
    // On a label or inside a group box is blank too: they let the press through.
    DragFrom(window, window.GetItemRect(IDC_LABEL).center());
    EXPECT_EQ(window.moves, 2);
    // A button takes its press; the right button never drags.
    QTest::mouseClick(window.Item<QPushButton>(IDC_CONNECT), Qt::LeftButton);
    QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(280, 20));
    EXPECT_EQ(window.moves, 2);
    EXPECT_EQ(window.commands, std::vector<int>{IDC_CONNECT});
}

TEST(Dialog, CaptionedWindowDragsByItsClientAreaOnlyWhenAsked) {
    Recorder window(Window(kCaptioned | WS_MINIMIZEBOX));
    window.Create();
    ShowAndWait(window);
    DragFrom(window, QPoint(280, 20));
    EXPECT_EQ(window.moves, 0);
    window.SetDragByClientArea(true); // as the console does
    DragFrom(window, QPoint(280, 20));
    EXPECT_EQ(window.moves, 1);

    QWidget host;
    Recorder page(Window(WS_CHILD), &host);
    page.Create();
    page.SetDragByClientArea(true);
    host.resize(400, 300);
    page.show();
    ShowAndWait(host);
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(280, 20));
    EXPECT_EQ(page.moves, 0); // a page is part of its window and never moves it
}

// A click, a double-click or a press with a tremble of the hand on a window dragged by its client
// area starts no move: a window manager would take the pointer and the window would lose them.
TEST(Dialog, ClicksOnABlankSpotReachTheWindowAndMoveNothing) {
    struct DoubleClicks : Recorder {
        using Recorder::Recorder;
        int doubleClicks = 0;
        void mouseDoubleClickEvent(QMouseEvent* event) override {
            ++doubleClicks;
            Recorder::mouseDoubleClickEvent(event);
        }
    };
    DoubleClicks window(Window(kCaptionless));
    window.Create();
    ShowAndWait(window);
    const QPoint start = window.pos();
    const QPoint blank(280, 20);
    QTest::mouseClick(&window, Qt::LeftButton, {}, blank);
    QTest::mouseDClick(&window, Qt::LeftButton, {}, blank);
    QTest::mousePress(&window, Qt::LeftButton, {}, blank);
    QTest::mouseMove(&window, blank + QPoint(QApplication::startDragDistance() - 1, 0));
    QTest::mouseRelease(&window, Qt::LeftButton, {},
                        blank + QPoint(QApplication::startDragDistance() - 1, 0));
    EXPECT_EQ(window.moves, 0);
    EXPECT_EQ(window.doubleClicks, 1);
    EXPECT_EQ(window.pos(), start);
    // Moved with no button held after all that, it stays put.
    QTest::mouseMove(&window, blank + QPoint(60, 40));
    EXPECT_EQ(window.pos(), start);
}

TEST(Dialog, WithoutAWindowManagerMoveTheWindowFollowsTheMouse) {
    Recorder window(Window(kCaptionless));
    window.systemMoveWorks = false;
    window.Create();
    window.SetWindowPos({100, 100});
    ShowAndWait(window);
    const QPoint start = window.pos();
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(280, 20));
    QTest::mouseMove(&window, QPoint(300, 50));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(300, 50));
    EXPECT_EQ(window.moves, 1);
    EXPECT_EQ(window.pos(), start + QPoint(20, 30));
}

TEST(Dialog, MenuBarSitsAboveTheClientAreaAndCommandsReachOnCommand) {
    Recorder window(Window(kCaptioned | WS_THICKFRAME));
    window.Create();
    const QSize before = window.size();
    const QRect connectBefore = window.GetItemRect(IDC_CONNECT);
    CMenu* menu = window.SetMenu(MenuTemplate{
        151, {menu::Popup("Palette", {menu::Item("Greyscale", 32771)}), menu::Item("View", 32772)}});
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(window.GetMenu(), menu);
    const int barHeight = window.GetMenuBar()->height();
    ASSERT_GT(barHeight, 0);
    EXPECT_EQ(window.size(), before + QSize(0, barHeight));
    EXPECT_EQ(window.GetItemRect(IDC_CONNECT), connectBefore.translated(0, barHeight));
    EXPECT_EQ(window.GetClientRect(), QRect(QPoint(0, barHeight), before));
    EXPECT_EQ(window.GetMenuBar()->actions().size(), 2);

    menu->FindItem(32771)->trigger();
    menu->FindItem(32772)->trigger();
    EXPECT_EQ(window.commands, (std::vector<int>{32771, 32772}));

    // A second menu replaces the first without moving anything again.
    window.SetMenu(MenuTemplate{173, {menu::Item("Other", 40000)}});
    EXPECT_EQ(window.GetItemRect(IDC_CONNECT), connectBefore.translated(0, barHeight));
    EXPECT_EQ(window.GetMenuBar()->actions().size(), 1);
}

TEST(Dialog, SystemMenuItemsReachOnSysCommand) {
    class WithSystemMenu : public CDialog {
    public:
        using CDialog::CDialog;
        std::vector<int> sysCommands;
        void OnSysCommand(int id) override { sysCommands.push_back(id); }
    } window(Window(kCaptioned | WS_MINIMIZEBOX));
    window.Create();
    window.GetSystemMenu().AppendMenu(menu::Separator());
    window.GetSystemMenu().AppendMenu(menu::Item("&About Vesk Data Visualization Utility...", 16));
    window.GetSystemMenu().FindItem(16)->trigger();
    EXPECT_EQ(window.sysCommands, std::vector<int>{16});
}

} // namespace
