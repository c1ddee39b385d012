#include "platform/Dialog.h"

#include "platform/DialogUnits.h"
#include "platform/ListCtrl.h"
#include "platform/SliderCtrl.h"
#include "platform/TabCtrl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cstdint>

CDialog::CDialog(DialogTemplate dialogTemplate, QWidget* parent)
    : QDialog(parent), template_(std::move(dialogTemplate)), parent_(parent),
      timers_(this, [this](unsigned id) { OnTimer(id); }) {
    dragByClientArea_ = !IsChild() && (template_.style & WS_CAPTION) != WS_CAPTION;
}

CDialog::~CDialog() {
    // The controls go first, while this is still a CDialog, and without reporting to it.
    TearDown();
}

bool CDialog::Create() {
    return Create(parent_);
}

bool CDialog::Create(QWidget* parent) {
    if (created_)
        return false;
    return Build(parent);
}

int CDialog::DoModal() {
    if (modal_ || IsChild())
        return -1;
    if (created_)
        TearDown();
    modal_ = true;
    pendingEnd_.reset();
    Build(parent_);
    // Modal to its owner only, as a dialog disables just the window that owns it: an unowned
    // window (the console) leaves every other window usable. Hence our own loop rather than
    // exec(), which would block the whole application.
    setWindowModality(parent_ != nullptr ? Qt::WindowModal : Qt::NonModal);
    if (!pendingEnd_) {
        show();
        QEventLoop loop;
        modalLoop_ = &loop;
        if (isVisible() && !pendingEnd_)
            loop.exec(QEventLoop::DialogExec);
        modalLoop_ = nullptr;
        hide();
    }
    // Ended during OnInitDialog (never shown) or while being shown.
    const int code = pendingEnd_ ? *pendingEnd_ : result();
    modal_ = false;
    pendingEnd_.reset();
    setWindowModality(Qt::NonModal);
    timers_.KillAll();
    if (!destroyed_) {
        destroyed_ = true;
        OnDestroy();
    }
    return code;
}

void CDialog::EndDialog(int code) {
    setResult(code);
    if (modal_ && modalLoop_ == nullptr) {
        pendingEnd_ = code;
        return;
    }
    // Hiding ends a modal run (see hideEvent).
    hide();
}

void CDialog::DestroyWindow() {
    if (!created_ || destroyed_)
        return;
    destroyed_ = true;
    OnDestroy();
    timers_.KillAll();
    if (modal_)
        EndDialog(IDCANCEL);
    else
        hide();
}

bool CDialog::Build(QWidget* parent) {
    parent_ = parent;
    ApplyWindowStyle(parent);
    // Created hidden; the owner shows it.
    hide();
    setWindowTitle(template_.caption);
    UseDialogFontForApplication();
    setFont(TemplateFont(template_.fontName, template_.fontPointSize));
    ApplySize(MapDialogSize(template_.size));

    for (QWidget* control : builder_.Build(template_, this)) {
        controls_.emplace_back(control);
        byId_.emplace(DlgItemId(control), control); // the first of an id wins
        Wire(control);
    }
    defaultId_.reset();
    for (const ControlTemplate& control : template_.controls)
        if (control.kind == ControlKind::Button && control.ButtonType() == BS_DEFPUSHBUTTON) {
            defaultId_ = control.id;
            break;
        }
    created_ = true;
    destroyed_ = false;
    OnInitDialog();
    return true;
}

void CDialog::ApplyWindowStyle(QWidget* parent) {
    const DWORD style = template_.style;
    if (IsChild()) {
        setParent(parent, Qt::Widget);
        return;
    }
    // An owned window is a dialog of its owner (kept above it); an unowned one stands alone.
    Qt::WindowFlags flags = (parent != nullptr ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
    if ((style & WS_CAPTION) != WS_CAPTION) {
        // No caption, so no buttons either: Qt would bring the title bar back for them.
        setParent(parent, flags | Qt::FramelessWindowHint);
        return;
    }
    flags |= Qt::WindowTitleHint;
    if ((style & WS_SYSMENU) != 0) {
        flags |= Qt::WindowSystemMenuHint;
        if (closeEnabled_)
            flags |= Qt::WindowCloseButtonHint;
    }
    if ((style & WS_MINIMIZEBOX) != 0)
        flags |= Qt::WindowMinimizeButtonHint;
    if ((style & WS_MAXIMIZEBOX) != 0)
        flags |= Qt::WindowMaximizeButtonHint;
    setParent(parent, flags);
}

void CDialog::ApplySize(const QSize& size) {
    if (isWindow() && !IsResizable())
        setFixedSize(size);
    else
        resize(size);
}

void CDialog::Wire(QWidget* control) {
    const int id = DlgItemId(control);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        connect(combo, &QComboBox::activated, this, [this, id] { OnNotify(id, CBN_SELCHANGE); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        connect(edit, &QLineEdit::textChanged, this, [this, id] { OnNotify(id, EN_CHANGE); });
        edit->installEventFilter(this);
    } else if (auto* list = qobject_cast<CListCtrl*>(control)) {
        connect(list, &CListCtrl::SelectionChanged, this, [this, id] { OnNotify(id, LVN_ITEMCHANGED); });
        connect(list, &CListCtrl::ItemDoubleClicked, this, [this, id] { OnNotify(id, NM_DBLCLK); });
    } else if (auto* tabs = qobject_cast<CTabCtrl*>(control)) {
        connect(tabs, &CTabCtrl::SelChange, this, [this, id] { OnNotify(id, TCN_SELCHANGE); });
    } else if (auto* slider = qobject_cast<CSliderCtrl*>(control)) {
        connect(slider, &CSliderCtrl::ReleasedCapture, this,
                [this, id] { OnNotify(id, NM_RELEASEDCAPTURE); });
    }
}

void CDialog::TearDown() {
    for (const QPointer<QWidget>& control : controls_) {
        if (control == nullptr)
            continue;
        disconnect(control, nullptr, this, nullptr);
        control->removeEventFilter(this);
        delete control.data();
    }
    controls_.clear();
    byId_.clear();
    defaultId_.reset();
    for (QButtonGroup* group : findChildren<QButtonGroup*>(Qt::FindDirectChildrenOnly))
        if (DlgItemGroup(group) >= 0)
            delete group;
    delete menuBar_;
    menuBar_ = nullptr;
    menu_.reset();
    setContentsMargins(0, 0, 0, 0);
    created_ = false;
}

QWidget* CDialog::GetDlgItem(int id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second.data();
}

std::vector<QWidget*> CDialog::Controls() const {
    std::vector<QWidget*> controls;
    for (const QPointer<QWidget>& control : controls_)
        if (control != nullptr)
            controls.push_back(control.data());
    return controls;
}

void CDialog::SetDlgItemText(int id, const QString& text) {
    SetControlText(GetDlgItem(id), text);
}

QString CDialog::GetDlgItemText(int id) const {
    return GetControlText(GetDlgItem(id));
}

void CDialog::SetDlgItemInt(int id, int value, bool isSigned) {
    SetDlgItemText(id, isSigned ? QString::number(value) : QString::number(static_cast<unsigned>(value)));
}

int CDialog::GetDlgItemInt(int id, bool* translated, bool isSigned) const {
    const QString text = GetDlgItemText(id);
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (isSigned && i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::int64_t value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        digits = true;
        value = std::min<std::int64_t>(value * 10 + (text[i].unicode() - u'0'), std::int64_t{INT_MAX} + 1);
    }
    if (translated != nullptr)
        *translated = digits;
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

void CDialog::CheckDlgButton(int id, bool checked) {
    SetControlChecked(GetDlgItem(id), checked);
}

bool CDialog::IsDlgButtonChecked(int id) const {
    return IsControlChecked(GetDlgItem(id));
}

void CDialog::CheckRadioButton(int firstId, int lastId, int checkId) {
    // Unchecking first, so an exclusive group never holds two checked buttons in between.
    for (const QPointer<QWidget>& control : controls_) {
        const int id = DlgItemId(control);
        if (control != nullptr && id >= firstId && id <= lastId && id != checkId)
            SetControlChecked(control, false);
    }
    if (checkId >= firstId && checkId <= lastId)
        SetControlChecked(GetDlgItem(checkId), true);
}

void CDialog::EnableItem(int id, bool enable) {
    if (QWidget* control = GetDlgItem(id))
        control->setEnabled(enable);
}

void CDialog::ShowItem(int id, bool show) {
    if (QWidget* control = GetDlgItem(id))
        control->setVisible(show);
}

QRect CDialog::GetItemRect(int id) const {
    const QWidget* control = GetDlgItem(id);
    return control == nullptr ? QRect() : control->geometry();
}

QRect CDialog::GetWindowRect() const {
    return isWindow() ? frameGeometry() : geometry();
}

void CDialog::MoveWindow(const QRect& rect) {
    const QSize frame = isWindow() ? frameGeometry().size() - size() : QSize(0, 0);
    move(rect.topLeft());
    ApplySize(rect.size() - frame);
    if (isWindow() && !FrameKnown())
        pendingFrameRect_ = rect;
    else
        pendingFrameRect_.reset();
}

bool CDialog::FrameKnown() const {
    return frameGeometry().size() != size();
}

void CDialog::ApplyPendingFrameRect() {
    if (!pendingFrameRect_ || !isVisible() || !FrameKnown())
        return;
    const QRect rect = *pendingFrameRect_;
    pendingFrameRect_.reset();
    MoveWindow(rect);
}

void CDialog::SetWindowPos(const QPoint& topLeft) {
    move(topLeft);
    // A rectangle still waiting for the frame keeps its size but takes the new corner, or the
    // first showing would put the window back where it was before this move.
    if (pendingFrameRect_)
        pendingFrameRect_->moveTopLeft(topLeft);
}

void CDialog::SetWindowSize(const QSize& size) {
    ApplySize(size);
}

void CDialog::ShowWindow(int command) {
    switch (command) {
    case SW_HIDE:
        hide();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        if (isWindow())
            showMinimized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        if (isWindow() && (isMinimized() || isMaximized()))
            showNormal();
        else
            show();
        break;
    default:
        show();
        break;
    }
}

void CDialog::SetMinTrackSize(const QSize& size) {
    setMinimumSize(size);
}

void CDialog::EnableCloseButton(bool enable) {
    closeEnabled_ = enable;
    if (!isWindow() || (template_.style & WS_SYSMENU) == 0)
        return;
    // Changing window flags hides a window; it comes back as it was.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowCloseButtonHint, enable);
    if (shown)
        show();
}

CMenu* CDialog::SetMenu(const MenuTemplate& menu) {
    const int oldHeight = menuBar_ != nullptr ? menuBar_->height() : 0;
    menu_ = std::make_unique<CMenu>(menu, [this](int id) { OnCommand(id); });
    if (menuBar_ == nullptr) {
        menuBar_ = new QMenuBar(this);
        menuBar_->setNativeMenuBar(false);
    }
    menuBar_->clear();
    menu_->FillMenuBar(menuBar_);
    const int height = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), height);
    menuBar_->show();
    menuBar_->raise();
    // The bar takes no room from the client area: the window grows, and what is in the client
    // area moves down with it.
    if (const int delta = height - oldHeight; delta != 0) {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child != menuBar_ && !child->isWindow())
                child->move(child->pos() + QPoint(0, delta));
        setContentsMargins(0, height, 0, 0);
        if (minimumHeight() > 0 && (!isWindow() || IsResizable()))
            setMinimumHeight(minimumHeight() + delta);
        ApplySize(size() + QSize(0, delta));
    }
    return menu_.get();
}

CMenu& CDialog::GetSystemMenu() {
    if (systemMenu_ == nullptr)
        systemMenu_ = std::make_unique<CMenu>(MenuTemplate{}, [this](int id) { OnSysCommand(id); });
    return *systemMenu_;
}

void CDialog::OnCommand(int id) {
    if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::Notify(QWidget* control, unsigned code) {
    const int id = DlgItemId(control);
    if (code == BN_CLICKED)
        OnCommand(id);
    else
        OnNotify(id, code);
}

bool CDialog::StartSystemMove() {
    QWindow* window = windowHandle();
    return window != nullptr && window->startSystemMove();
}

bool CDialog::event(QEvent* event) {
    if (DispatchMessageEvent(event, *this))
        return true;
    const bool handled = QDialog::event(event);
    // The frame becomes known some time after the window is first shown; the first move or
    // resize that reports it puts a pending rectangle right.
    if (pendingFrameRect_ &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        ApplyPendingFrameRect();
    return handled;
}

bool CDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && qobject_cast<QLineEdit*>(watched) != nullptr)
        OnNotify(DlgItemId(watched), EN_SETFOCUS);
    return QDialog::eventFilter(watched, event);
}

void CDialog::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape) {
        // Nothing closes or hides a window by Escape.
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        event->accept();
        PressDefaultButton();
        return;
    }
    // Past QDialog, which would take Escape and Enter its own way.
    QWidget::keyPressEvent(event);
}

void CDialog::PressDefaultButton() {
    // A focused push button of this window stands in for the default button.
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
        focused != nullptr && focused->parentWidget() == this && DlgItemGroup(focused) >= 0 &&
        focused->isVisible() && focused->isEnabled()) {
        focused->click();
        return;
    }
    if (!defaultId_)
        return;
    QWidget* button = GetDlgItem(*defaultId_);
    if (button == nullptr || !button->isVisible() || !button->isEnabled())
        return;
    if (auto* clickable = qobject_cast<QAbstractButton*>(button))
        clickable->click();
    else
        OnCommand(*defaultId_);
}

void CDialog::closeEvent(QCloseEvent* event) {
    // The window decides in OnCancel whether it ends, hides or stays.
    event->ignore();
    if (closeEnabled_)
        OnCancel();
}

void CDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragByClientArea_ && isWindow() &&
        childAt(event->position().toPoint()) == nullptr) {
        // The move starts only once the mouse travels with the button held: a window manager that
        // took the pointer at the press would swallow clicks and double-clicks on the window, and
        // one that got the request after a quick release would move the window with no button down.
        event->accept();
        pressAt_ = event->globalPosition().toPoint();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CDialog::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->globalPosition().toPoint();
    if (pressAt_ && (event->buttons() & Qt::LeftButton) != 0 &&
        (at - *pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        const QPoint from = *pressAt_;
        pressAt_.reset();
        if (!StartSystemMove()) {
            dragging_ = true;
            dragOffset_ = from - pos();
        }
    }
    if (dragging_ && (event->buttons() & Qt::LeftButton) != 0) {
        move(at - dragOffset_);
        event->accept();
        return;
    }
    if (pressAt_) {
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CDialog::mouseReleaseEvent(QMouseEvent* event) {
    if ((dragging_ || pressAt_) && event->button() == Qt::LeftButton) {
        dragging_ = false;
        pressAt_.reset();
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

void CDialog::contextMenuEvent(QContextMenuEvent* event) {
    if (systemMenu_ != nullptr && systemMenu_->GetMenuItemCount() > 0 && isWindow() &&
        childAt(event->pos()) == nullptr) {
        systemMenu_->TrackPopupMenu(event->globalPos());
        event->accept();
        return;
    }
    event->ignore();
}

void CDialog::showEvent(QShowEvent* event) {
    // QDialog would centre even an embedded page over its parent when first shown.
    if (isWindow())
        QDialog::showEvent(event);
    else
        QWidget::showEvent(event);
    if (!event->spontaneous())
        OnShowWindow(true);
    if (pendingFrameRect_) {
        // A window manager that never frames the window leaves nothing to correct; after a
        // while a later move is the operator's own and must not be undone.
        QTimer::singleShot(0, this, [this] { ApplyPendingFrameRect(); });
        QTimer::singleShot(2000, this, [this] { pendingFrameRect_.reset(); });
    }
}

void CDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (modalLoop_ != nullptr && !event->spontaneous())
        modalLoop_->exit();
    if (!event->spontaneous())
        OnShowWindow(false);
}

void CDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (menuBar_ != nullptr)
        menuBar_->setGeometry(0, 0, width(), menuBar_->height());
}

bool NotifyParentDialog(QWidget* control, unsigned code) {
    for (QWidget* w = control != nullptr ? control->parentWidget() : nullptr; w != nullptr;
         w = w->parentWidget())
        if (auto* dialog = dynamic_cast<CDialog*>(w)) {
            dialog->Notify(control, code);
            return true;
        }
    return false;
}
