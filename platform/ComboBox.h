#pragma once
// A combo box as the templates have it: a drop-down list, or an editable drop-down, that can
// keep its items sorted. With CBS_SORT, AddString puts every item in its place (without regard
// to letter case), also items added long after the template's; InsertString always puts an item
// where it is told.
//
//     auto* mode = Item<CComboBox>(IDC_MODE);
//     mode->SetCurSel(0);
//     const int pick = mode->GetCurSel(); // -1: nothing chosen, or text typed over the choice

#include "platform/Styles.h"

#include <QComboBox>

class CComboBox : public QComboBox {
    Q_OBJECT
public:
    // style: CBS_DROPDOWN (editable) or CBS_DROPDOWNLIST, optionally CBS_SORT.
    explicit CComboBox(QWidget* parent = nullptr, DWORD style = CBS_DROPDOWNLIST);

    DWORD GetStyle() const { return style_; }
    bool IsSorted() const { return (style_ & CBS_SORT) != 0; }

    // Returns the item's index.
    int AddString(const QString& text);
    // index -1 appends. Returns the item's index, or -1 for an index past the end.
    int InsertString(int index, const QString& text);
    // Returns the number of items left, or -1 for no such item.
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const { return count(); }
    QString GetLBText(int index) const { return itemText(index); }
    // The first item at or after start whose text equals text without regard to case; -1 for none.
    int FindStringExact(int start, const QString& text) const;

    // The chosen item, or -1 when there is none or the operator has typed into the edit since
    // the last choice.
    int GetCurSel() const;
    // -1 clears the choice. Returns the index, or -1 when it is out of range.
    int SetCurSel(int index);

    // How many items the drop-down shows at once, from the template's full height in pixels.
    void SetDroppedHeight(int pixels);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    DWORD style_;
    bool edited_ = false;
};
