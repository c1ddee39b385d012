#pragma once
// CDialog, the base of every window and page: a QDialog built from a DialogTemplate.
//
// Life: the constructor takes the template and the parent (the owner of a pop-up, the host of a
// WS_CHILD page; nullptr for the desktop). Create() builds a modeless window, hidden; DoModal()
// builds the window, runs it until EndDialog and returns the code. Either way the controls exist
// when OnInitDialog runs. After DoModal returns the window counts as closed: OnDestroy has run
// and its timers are stopped, and the next DoModal builds fresh controls and runs OnInitDialog
// again. A modal window blocks only its owner; one without an owner (the console) leaves every
// other window usable. A modeless window ends with DestroyWindow() (OnDestroy, timers stopped,
// hidden) or by being deleted; a CDialog with a parent is deleted with it unless deleted first.
//
// Handlers: posted messages reach OnMessage, timers OnTimer, button clicks and menu items
// OnCommand(id) (IDOK and IDCANCEL go on to OnOK and OnCancel), other control notifications
// OnNotify(id, code). Escape is swallowed; Enter clicks the default button only when it is
// visible and enabled (or the push button that has the focus); the close box calls OnCancel.
// A window without a caption is dragged by a left press on any blank spot of it.
//
//     class CMonitorOptionsDlg : public CDialog {
//     public:
//         explicit CMonitorOptionsDlg(QWidget* owner) : CDialog(MonitorOptionsTemplate(), owner) {}
//     protected:
//         void OnInitDialog() override { Item<QLineEdit>(IDC_INTERVAL)->setMaxLength(3); }
//         void OnCommand(int id) override {
//             if (id == IDC_HEALTH_CHECK) toggled_ = !toggled_;
//             CDialog::OnCommand(id); // IDOK -> OnOK, IDCANCEL -> OnCancel
//         }
//         void OnOK() override { interval_ = GetDlgItemInt(IDC_INTERVAL); EndDialog(IDOK); }
//     };
//     if (CMonitorOptionsDlg(this).DoModal() == IDOK) ...
//
//     // A shaded button in place of a template push button, before Create():
//     Builder().CreateAs<CShadeButton>({IDC_CONNECT, IDC_DISCONNECT});

#include "platform/DialogBuilder.h"
#include "platform/DialogTemplate.h"
#include "platform/MenuTemplate.h"
#include "platform/TimerSet.h"
#include "platform/WindowMessage.h"

#include <QDialog>
#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QEventLoop;
class QMenuBar;

// Notification codes for OnNotify (clicks of buttons arrive at OnCommand instead).
constexpr unsigned CBN_SELCHANGE = 1;      // combo box: the operator chose an item
constexpr unsigned EN_CHANGE = 2;          // edit: the text changed (also from the program)
constexpr unsigned EN_SETFOCUS = 3;        // edit: it received the keyboard focus
constexpr unsigned LVN_ITEMCHANGED = 4;    // list control: the selection changed
constexpr unsigned NM_DBLCLK = 5;          // list control: an item was double-clicked
constexpr unsigned TCN_SELCHANGE = 6;      // tab control: the operator chose another tab
constexpr unsigned NM_RELEASEDCAPTURE = 7; // track bar: the mouse let go of it
constexpr unsigned BN_CLICKED = 8;         // for NotifyParentDialog: delivered as OnCommand(id)

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

class CDialog : public QDialog, public IMessageHandler {
    Q_OBJECT
public:
    explicit CDialog(DialogTemplate dialogTemplate, QWidget* parent = nullptr);
    ~CDialog() override;

    // --- Building ---
    // Factories for controls of the window's own classes; set them before Create or DoModal.
    CDialogBuilder& Builder() { return builder_; }
    const DialogTemplate& Template() const { return template_; }
    // Modeless (or a child page with WS_CHILD), created hidden. False when already created.
    bool Create();
    bool Create(QWidget* parent);
    // Modal: returns the code given to EndDialog (0 when the window was hidden otherwise).
    int DoModal();
    // Ends a modal run with that code; hides a modeless window.
    void EndDialog(int code);
    void DestroyWindow();
    bool IsCreated() const { return created_; }
    bool IsRunningModal() const { return modal_; }

    // --- Controls ---
    QWidget* GetDlgItem(int id) const;
    template <class T> T* Item(int id) const { return dynamic_cast<T*>(GetDlgItem(id)); }
    // Template order.
    std::vector<QWidget*> Controls() const;
    void SetDlgItemText(int id, const QString& text);
    QString GetDlgItemText(int id) const;
    void SetDlgItemInt(int id, int value, bool isSigned = true);
    // Decimal reading: leading blanks skipped, a sign when isSigned, digits up to the first
    // other character; no digits gives 0 with *translated false. Out of range clamps.
    int GetDlgItemInt(int id, bool* translated = nullptr, bool isSigned = true) const;
    void CheckDlgButton(int id, bool checked);
    bool IsDlgButtonChecked(int id) const;
    // Checks checkId and unchecks every other button whose id lies in firstId..lastId.
    void CheckRadioButton(int firstId, int lastId, int checkId);
    void EnableItem(int id, bool enable = true);
    void ShowItem(int id, bool show = true);
    // A control's rectangle in this window's coordinates (empty for no such control).
    QRect GetItemRect(int id) const;

    // --- Window ---
    void SetWindowText(const QString& text) { setWindowTitle(text); }
    QString GetWindowText() const { return windowTitle(); }
    // The area for drawing and controls, in this widget's coordinates: the whole window, or
    // what lies below the menu bar.
    QRect GetClientRect() const { return contentsRect(); }
    // Screen rectangle including the frame (parent coordinates for a child page).
    QRect GetWindowRect() const;
    // Takes a rectangle as GetWindowRect gives it. A window without WS_THICKFRAME keeps the
    // new size as its fixed size.
    void MoveWindow(const QRect& rect);
    void MoveWindow(int x, int y, int width, int height) { MoveWindow(QRect(x, y, width, height)); }
    // Moves without resizing; resizes (the widget size) without moving.
    void SetWindowPos(const QPoint& topLeft);
    void SetWindowSize(const QSize& size);
    void ShowWindow(int command);
    bool IsWindowVisible() const { return isVisible(); }
    bool IsIconic() const { return isMinimized(); }
    // The smallest size the operator can drag the window to.
    void SetMinTrackSize(const QSize& size);
    QSize GetMinTrackSize() const { return minimumSize(); }
    // On by default for top-level windows without a caption.
    void SetDragByClientArea(bool on) { dragByClientArea_ = on; }
    bool IsDraggedByClientArea() const { return dragByClientArea_; }
    // A greyed close box: the close button hint goes and a close request does nothing.
    void EnableCloseButton(bool enable);

    // --- Menus ---
    // Attaches a menu bar above the client area (the window grows by its height and the
    // controls move down with the client area). Its commands reach OnCommand.
    CMenu* SetMenu(const MenuTemplate& menu);
    CMenu* GetMenu() const { return menu_.get(); }
    QMenuBar* GetMenuBar() const { return menuBar_; }
    // Items added here pop up on a right click on a blank spot of a top-level window; their
    // commands reach OnSysCommand.
    CMenu& GetSystemMenu();

    // --- Timers ---
    unsigned SetTimer(unsigned id, unsigned intervalMs) { return timers_.Set(id, intervalMs); }
    bool KillTimer(unsigned id) { return timers_.Kill(id); }
    bool IsTimerRunning(unsigned id) const { return timers_.IsRunning(id); }
    // The period timer id runs at, 0 when it is not running.
    unsigned TimerInterval(unsigned id) const { return timers_.Interval(id); }

    // --- Handlers ---
    void OnMessage(unsigned, WPARAM, LPARAM) override {}
    virtual void OnTimer(unsigned) {}
    virtual void OnInitDialog() {}
    virtual void OnCommand(int id);
    virtual void OnNotify(int, unsigned) {}
    // Defaults: end a modal run with IDOK / IDCANCEL, or hide a modeless window.
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnSysCommand(int) {}
    // The window was shown or hidden by the program (not by minimising).
    virtual void OnShowWindow(bool) {}
    // Last call while the window and its controls still exist.
    virtual void OnDestroy() {}

    // Routes a control's notification to this window (BN_CLICKED to OnCommand).
    void Notify(QWidget* control, unsigned code);

protected:
    // Hands the window to the window manager for a move; false when the platform cannot, in
    // which case the window follows the mouse itself until the button goes up.
    virtual bool StartSystemMove();

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Build(QWidget* parent);
    void ApplyWindowStyle(QWidget* parent);
    void Wire(QWidget* control);
    void TearDown();
    void PressDefaultButton();
    bool IsResizable() const { return (template_.style & WS_THICKFRAME) != 0; }
    bool IsChild() const { return (template_.style & WS_CHILD) != 0; }
    void ApplySize(const QSize& size);
    bool FrameKnown() const;
    void ApplyPendingFrameRect();

    DialogTemplate template_;
    QPointer<QWidget> parent_;
    CDialogBuilder builder_;
    CTimerSet timers_;
    std::vector<QPointer<QWidget>> controls_;
    std::map<int, QPointer<QWidget>> byId_;
    std::optional<int> defaultId_;
    std::unique_ptr<CMenu> menu_;
    QMenuBar* menuBar_ = nullptr;
    std::unique_ptr<CMenu> systemMenu_;
    bool created_ = false;
    bool destroyed_ = false;
    bool modal_ = false;
    QEventLoop* modalLoop_ = nullptr;
    std::optional<int> pendingEnd_;
    bool dragByClientArea_ = false;
    bool closeEnabled_ = true;
    bool dragging_ = false;
    QPoint dragOffset_;
    std::optional<QPoint> pressAt_; // a left press on a blank spot, before the mouse has travelled
    // A window rectangle placed before the window manager has framed the window: applied again,
    // frame and all, as soon as the frame is known, so a stored rectangle comes back as it was
    // saved instead of growing by the frame on every start.
    std::optional<QRect> pendingFrameRect_;
};

// Sends code for control to the CDialog it belongs to (its nearest CDialog ancestor); for custom
// controls that are not buttons, lists or the like. False when there is none.
bool NotifyParentDialog(QWidget* control, unsigned code);
