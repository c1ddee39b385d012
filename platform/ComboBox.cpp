#include "platform/ComboBox.h"

#include <QLineEdit>
#include <QWheelEvent>
#include <algorithm>

CComboBox::CComboBox(QWidget* parent, DWORD style) : QComboBox(parent), style_(style) {
    // CBS_DROPDOWNLIST has both type bits, CBS_DROPDOWN only the second.
    const bool editable = (style & CBS_DROPDOWNLIST) != CBS_DROPDOWNLIST;
    setEditable(editable);
    setInsertPolicy(QComboBox::NoInsert);
    setFocusPolicy(Qt::StrongFocus);
    if (editable) {
        // Typed text stays as typed: no completion, no new items.
        setCompleter(nullptr);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { edited_ = true; });
    }
    connect(this, &QComboBox::activated, this, [this] { edited_ = false; });
    connect(this, &QComboBox::currentIndexChanged, this, [this] { edited_ = false; });
}

int CComboBox::AddString(const QString& text) {
    int index = count();
    if (IsSorted()) {
        // After any equal items, so items of the same text keep their order of adding.
        index = 0;
        while (index < count() && QString::compare(itemText(index), text, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    insertItem(index, text);
    return index;
}

int CComboBox::InsertString(int index, const QString& text) {
    if (index < -1 || index > count())
        return -1;
    if (index == -1)
        index = count();
    insertItem(index, text);
    return index;
}

int CComboBox::DeleteString(int index) {
    if (index < 0 || index >= count())
        return -1;
    removeItem(index);
    return count();
}

void CComboBox::ResetContent() {
    clear();
    if (isEditable())
        clearEditText();
    edited_ = false;
}

int CComboBox::FindStringExact(int start, const QString& text) const {
    for (int i = std::max(0, start); i < count(); ++i)
        if (QString::compare(itemText(i), text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int CComboBox::GetCurSel() const {
    return edited_ ? -1 : currentIndex();
}

int CComboBox::SetCurSel(int index) {
    if (index < -1 || index >= count()) {
        setCurrentIndex(-1);
        edited_ = false;
        return -1;
    }
    setCurrentIndex(index);
    edited_ = false;
    return index;
}

void CComboBox::SetDroppedHeight(int pixels) {
    const int itemHeight = std::max(1, fontMetrics().height());
    const int listHeight = pixels - sizeHint().height();
    setMaxVisibleItems(std::max(1, listHeight / itemHeight));
}

void CComboBox::wheelEvent(QWheelEvent* event) {
    // Scrolling over a box the operator is not using does not change it.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
