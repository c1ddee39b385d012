#pragma once
// A tab control: a strip of tabs over a framed area that hosts pages. The pages are plain
// children of the control that their owner places (usually on GetPageRect()) and shows or hides
// when the user picks a tab. Setting the selection from the program sends no signal.
//
//     auto* panel = Item<CTabCtrl>(IDC_PANEL);
//     panel->InsertItem(0, "Setup");
//     page->setParent(panel); page->setGeometry(panel->GetPageRect());
//     connect(panel, &CTabCtrl::SelChange, this, [this](int tab) { ShowPage(tab); });

#include <QRect>
#include <QString>
#include <QWidget>

class QTabBar;

class CTabCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CTabCtrl(QWidget* parent = nullptr);
    ~CTabCtrl() override;

    // Returns the new tab's index (an index past the end appends) or -1 for a negative index.
    // The first tab inserted becomes the selected one.
    int InsertItem(int index, const QString& text);
    // Deleting the selected tab selects a neighbour.
    bool DeleteItem(int index);
    void DeleteAllItems();
    int GetItemCount() const;
    QString GetItemText(int index) const;
    bool SetItemText(int index, const QString& text);

    int GetCurSel() const; // -1 without tabs
    // Returns the previous selection, or -1 (changing nothing) for an index out of range.
    int SetCurSel(int index);

    // In this control's coordinates: a tab's rectangle (empty for no such tab), the whole
    // control, and the area below the tabs inside the frame where pages go.
    QRect GetItemRect(int index) const;
    QRect GetClientRect() const { return rect(); }
    QRect GetPageRect() const;

    QTabBar* TabBar() const { return bar_; }

signals:
    // The user chose another tab, with the mouse or the keyboard; index is the new selection.
    void SelChange(int index);
    // A mouse press on a tab has been handled (the selection is already the clicked tab).
    void TabClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Bar;
    friend class Bar;

    void LayoutBar();
    QRect FrameRect() const;

    QTabBar* bar_;
};
