#pragma once
// Two panes one above the other with a bar between them that the operator drags, living in a
// dialog rather than a frame window: the active pane is the one with the keyboard focus.

#include <QSplitter>

class CPaneSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit CPaneSplitter(QWidget* parent);

    // Adds the pane of that row (0 upper, 1 lower) with its initial height.
    void CreateView(int row, QWidget* pane, int initialHeight);
    QWidget* GetPane(int row) const { return widget(row); }
    // The pane holding the keyboard focus, or nullptr.
    QWidget* GetActivePane() const;
    // Gives the focus to pane, or to the pane of row when pane is null.
    void SetActivePane(int row, QWidget* pane = nullptr);
};
