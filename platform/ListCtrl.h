#pragma once
// A list view control on Qt's model/view: report mode (columns with a header, one row per item,
// full-row selection) or list mode (item texts in columns that wrap). Items are addressed by
// their row index and sub-items by column, item 0 at the top. Colours are 0x00BBGGRR.
//
//     auto* list = Item<CListCtrl>(IDC_ALARM_LIST);
//     list->InsertColumn(0, "Type", 70, Qt::AlignHCenter);
//     list->SetImageList({greenSquare, redSquare, yellowSquare});
//     const int row = list->InsertItem(0, "ALARM", 1);
//     list->SetItemText(row, 1, "Active");
//     for (int item : list->GetSelectedItems()) ...

#include "platform/Styles.h"

#include <QIcon>
#include <QWidget>
#include <cstdint>
#include <vector>

class QAbstractItemView;
class QStandardItemModel;
class QStandardItem;

class CListCtrl : public QWidget {
    Q_OBJECT
public:
    // style: LVS_REPORT or LVS_LIST, LVS_SINGLESEL, LVS_NOCOLUMNHEADER, WS_BORDER.
    explicit CListCtrl(QWidget* parent = nullptr, DWORD style = LVS_REPORT | WS_BORDER);
    ~CListCtrl() override;

    DWORD GetStyle() const { return style_; }
    bool IsReportView() const;
    bool IsSingleSelection() const { return (style_ & LVS_SINGLESEL) != 0; }

    // Columns (report mode). Returns the new column's index, -1 for a negative index; an index
    // past the end appends. The alignment applies to the header and to every cell of the column.
    int InsertColumn(int index, const QString& title, int width = 100,
                     Qt::Alignment alignment = Qt::AlignLeft);
    bool DeleteColumn(int index);
    void DeleteAllColumns();
    int GetColumnCount() const { return columnCount_; }
    QString GetColumnTitle(int index) const;
    int GetColumnWidth(int index) const;
    bool SetColumnWidth(int index, int width);
    Qt::Alignment GetColumnAlignment(int index) const;

    // Items. InsertItem returns the new item's index (an index past the end appends) or -1 for a
    // negative index; image is an index into the image list, -1 for none.
    int InsertItem(int index, const QString& text, int image = -1);
    bool SetItemText(int item, int subItem, const QString& text);
    QString GetItemText(int item, int subItem) const;
    bool SetItemImage(int item, int image);
    int GetItemImage(int item) const;
    bool SetItemData(int item, std::intptr_t data);
    std::intptr_t GetItemData(int item) const; // 0 for no such item
    bool DeleteItem(int item);
    void DeleteAllItems();
    int GetItemCount() const;

    // Selection: one item with LVS_SINGLESEL (selecting one clears the other), else several.
    int GetSelectedCount() const;
    std::vector<int> GetSelectedItems() const; // top to bottom
    bool SetItemSelected(int item, bool selected);
    bool IsItemSelected(int item) const;
    void ClearSelection();
    bool EnsureVisible(int item);
    // The item's rectangle in this control's coordinates (empty for no such item).
    QRect GetItemRect(int item) const;
    // The whole text of the cell at a point of the view's viewport when its column is too narrow
    // for it, which is what the cell's tooltip shows; empty where a text shows whole.
    QString CutTextAt(const QPoint& viewportPos) const;

    // Colours: the list's background, the item text, and the background behind item texts.
    void SetBkColor(std::uint32_t colour);
    void SetTextColor(std::uint32_t colour);
    void SetTextBkColor(std::uint32_t colour);
    std::uint32_t GetBkColor() const { return bkColor_; }
    std::uint32_t GetTextColor() const { return textColor_; }
    std::uint32_t GetTextBkColor() const { return textBkColor_; }

    // The small icons that items refer to by index. Items keep their indices when the list is
    // replaced.
    void SetImageList(std::vector<QIcon> icons, QSize iconSize = {16, 16});
    const std::vector<QIcon>& GetImageList() const { return icons_; }
    QSize GetIconSize() const { return iconSize_; }

    QAbstractItemView* View() const { return view_; }
    QStandardItemModel* Model() const { return model_; }

signals:
    // Any change of the selection, by the user or by the program.
    void SelectionChanged();
    // A double click on an item.
    void ItemDoubleClicked(int item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Delegate;

    bool ValidItem(int item) const;
    QStandardItem* Cell(int item, int subItem, bool create) const;
    void ApplyColours();
    void UpdateHeader();

    DWORD style_;
    QStandardItemModel* model_;
    QAbstractItemView* view_;
    int columnCount_ = 0;
    std::vector<Qt::Alignment> alignments_;
    std::vector<QIcon> icons_;
    QSize iconSize_{16, 16};
    std::uint32_t bkColor_;
    std::uint32_t textColor_;
    std::uint32_t textBkColor_;
    bool textBkSet_ = false;
};
