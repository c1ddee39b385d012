#include "platform/TabCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QWheelEvent>
#include <algorithm>

// The strip itself; it tells the control about user choices after it has handled them.
class CTabCtrl::Bar : public QTabBar {
public:
    explicit Bar(CTabCtrl* owner) : QTabBar(owner), owner_(owner) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        const int before = currentIndex();
        QTabBar::mousePressEvent(event);
        const int clicked = tabAt(event->position().toPoint());
        if (event->button() != Qt::LeftButton || clicked < 0)
            return;
        if (currentIndex() != before)
            emit owner_->SelChange(currentIndex());
        emit owner_->TabClicked(clicked);
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int before = currentIndex();
        QTabBar::keyPressEvent(event);
        if (currentIndex() != before)
            emit owner_->SelChange(currentIndex());
    }
    void wheelEvent(QWheelEvent* event) override {
        // The wheel does not flip pages behind the operator's back.
        event->ignore();
    }

private:
    CTabCtrl* owner_;
};

CTabCtrl::CTabCtrl(QWidget* parent) : QWidget(parent), bar_(new Bar(this)) {
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    bar_->setUsesScrollButtons(true);
    bar_->setElideMode(Qt::ElideNone);
    setFocusProxy(bar_);
    LayoutBar();
}

CTabCtrl::~CTabCtrl() = default;

int CTabCtrl::InsertItem(int index, const QString& text) {
    if (index < 0)
        return -1;
    const int at = bar_->insertTab(std::min(index, bar_->count()), text);
    LayoutBar();
    return at;
}

bool CTabCtrl::DeleteItem(int index) {
    if (index < 0 || index >= bar_->count())
        return false;
    bar_->removeTab(index);
    LayoutBar();
    return true;
}

void CTabCtrl::DeleteAllItems() {
    while (bar_->count() > 0)
        bar_->removeTab(bar_->count() - 1);
    LayoutBar();
}

int CTabCtrl::GetItemCount() const {
    return bar_->count();
}

QString CTabCtrl::GetItemText(int index) const {
    return bar_->tabText(index);
}

bool CTabCtrl::SetItemText(int index, const QString& text) {
    if (index < 0 || index >= bar_->count())
        return false;
    bar_->setTabText(index, text);
    LayoutBar();
    return true;
}

int CTabCtrl::GetCurSel() const {
    return bar_->currentIndex();
}

int CTabCtrl::SetCurSel(int index) {
    if (index < 0 || index >= bar_->count())
        return -1;
    const int previous = bar_->currentIndex();
    bar_->setCurrentIndex(index);
    return previous;
}

QRect CTabCtrl::GetItemRect(int index) const {
    if (index < 0 || index >= bar_->count())
        return {};
    return bar_->tabRect(index).translated(bar_->pos());
}

QRect CTabCtrl::FrameRect() const {
    const int top = bar_->geometry().bottom() + 1;
    return QRect(0, top, width(), std::max(0, height() - top));
}

QRect CTabCtrl::GetPageRect() const {
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    return FrameRect().adjusted(frame, frame, -frame, -frame);
}

void CTabCtrl::LayoutBar() {
    const int barHeight = bar_->sizeHint().height();
    bar_->setGeometry(0, 0, width(), barHeight);
    update();
}

void CTabCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutBar();
}

void CTabCtrl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        LayoutBar();
}

void CTabCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.rect = FrameRect();
    option.shape = QTabBar::RoundedNorth;
    option.tabBarSize = bar_->sizeHint();
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int current = bar_->currentIndex();
    if (current >= 0)
        option.selectedTabRect = GetItemRect(current);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}
