#include "platform/ListCtrl.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole + 2;

QColor FromRef(std::uint32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

std::uint32_t ToRef(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

} // namespace

// Icons, column alignment and the text background come from the control at paint time, so a
// change of the image list or of a colour needs no pass over the items.
class CListCtrl::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(CListCtrl* owner) : QStyledItemDelegate(owner), owner_(owner) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == 0) {
            const QVariant image = index.data(kImageRole);
            const int i = image.isValid() ? image.toInt() : -1;
            if (i >= 0 && i < static_cast<int>(owner_->icons_.size())) {
                option->icon = owner_->icons_[static_cast<std::size_t>(i)];
                option->features |= QStyleOptionViewItem::HasDecoration;
                option->decorationSize = owner_->iconSize_;
            }
        }
        if (owner_->IsReportView())
            option->displayAlignment = owner_->GetColumnAlignment(index.column()) | Qt::AlignVCenter;
        if (owner_->textBkSet_)
            option->backgroundBrush = FromRef(owner_->textBkColor_);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Rows are as high as the icons, also rows without one (the rows share one height).
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (!owner_->icons_.empty())
            size.setHeight(std::max(size.height(), owner_->iconSize_.height() + 2));
        return size;
    }

private:
    CListCtrl* owner_;
};

CListCtrl::CListCtrl(QWidget* parent, DWORD style)
    : QWidget(parent), style_(style), model_(new QStandardItemModel(0, 1, this)) {
    if ((style & LVS_TYPEMASK) == LVS_REPORT) {
        auto* tree = new QTreeView(this);
        tree->setRootIsDecorated(false);
        tree->setItemsExpandable(false);
        tree->setIndentation(0);
        tree->setAllColumnsShowFocus(true);
        tree->setUniformRowHeights(true);
        tree->header()->setStretchLastSection(false);
        tree->header()->setSectionsMovable(false);
        tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        view_ = tree;
    } else {
        auto* list = new QListView(this);
        list->setViewMode(QListView::ListMode);
        list->setFlow(QListView::TopToBottom);
        list->setWrapping(true);
        list->setResizeMode(QListView::Adjust);
        view_ = list;
    }
    view_->setModel(model_);
    view_->setItemDelegate(new Delegate(this));
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionMode(IsSingleSelection() ? QAbstractItemView::SingleSelection
                                                : QAbstractItemView::ExtendedSelection);
    view_->setTextElideMode(Qt::ElideRight);
    view_->setIconSize(iconSize_);
    view_->setFrameStyle((style & WS_BORDER) != 0 ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setFocusProxy(view_);

    const QPalette palette = view_->palette();
    bkColor_ = ToRef(palette.color(QPalette::Base));
    textColor_ = ToRef(palette.color(QPalette::Text));
    textBkColor_ = bkColor_;

    view_->viewport()->installEventFilter(this);

    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit SelectionChanged(); });
    connect(view_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit ItemDoubleClicked(index.row()); });
    UpdateHeader();
}

CListCtrl::~CListCtrl() = default;

QString CListCtrl::CutTextAt(const QPoint& viewportPos) const {
    const QModelIndex index = view_->indexAt(viewportPos);
    if (!index.isValid())
        return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    // The room a cell leaves its text: its width less the style's text margins and the icon.
    const QStyle* style = view_->style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
    int room = view_->visualRect(index).width() - 2 * margin;
    if (index.column() == 0 && index.data(kImageRole).isValid() && index.data(kImageRole).toInt() >= 0)
        room -= iconSize_.width() + 2 * margin;
    return view_->fontMetrics().horizontalAdvance(text) > room ? text : QString();
}

bool CListCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString whole = CutTextAt(help->pos());
        if (whole.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), whole, view_->viewport(),
                               view_->visualRect(view_->indexAt(help->pos())));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool CListCtrl::IsReportView() const {
    return (style_ & LVS_TYPEMASK) == LVS_REPORT;
}

void CListCtrl::UpdateHeader() {
    auto* tree = qobject_cast<QTreeView*>(view_);
    if (tree == nullptr)
        return;
    tree->setHeaderHidden(columnCount_ == 0 || (style_ & LVS_NOCOLUMNHEADER) != 0);
    // Without columns a report shows no text at all, though its items exist.
    tree->setColumnHidden(0, columnCount_ == 0);
}

int CListCtrl::InsertColumn(int index, const QString& title, int width, Qt::Alignment alignment) {
    if (index < 0)
        return -1;
    index = std::min(index, columnCount_);
    // The model always has the item column, so the first column only gets a title.
    if (columnCount_ > 0)
        model_->insertColumn(index);
    ++columnCount_;
    alignments_.insert(alignments_.begin() + index, alignment & Qt::AlignHorizontal_Mask);
    model_->setHeaderData(index, Qt::Horizontal, title);
    model_->setHeaderData(index, Qt::Horizontal, QVariant::fromValue(alignment | Qt::AlignVCenter),
                          Qt::TextAlignmentRole);
    UpdateHeader();
    SetColumnWidth(index, width);
    return index;
}

bool CListCtrl::DeleteColumn(int index) {
    if (index < 0 || index >= columnCount_)
        return false;
    if (columnCount_ > 1) {
        model_->removeColumn(index);
    } else {
        model_->setHeaderData(0, Qt::Horizontal, QVariant());
        model_->setHeaderData(0, Qt::Horizontal, QVariant(), Qt::TextAlignmentRole);
    }
    alignments_.erase(alignments_.begin() + index);
    --columnCount_;
    UpdateHeader();
    return true;
}

void CListCtrl::DeleteAllColumns() {
    while (DeleteColumn(0)) {
    }
}

QString CListCtrl::GetColumnTitle(int index) const {
    if (index < 0 || index >= columnCount_)
        return {};
    return model_->headerData(index, Qt::Horizontal).toString();
}

int CListCtrl::GetColumnWidth(int index) const {
    const auto* tree = qobject_cast<const QTreeView*>(view_);
    if (tree == nullptr || index < 0 || index >= columnCount_)
        return 0;
    return tree->columnWidth(index);
}

bool CListCtrl::SetColumnWidth(int index, int width) {
    auto* tree = qobject_cast<QTreeView*>(view_);
    if (tree == nullptr || index < 0 || index >= columnCount_)
        return false;
    tree->setColumnWidth(index, std::max(0, width));
    return true;
}

Qt::Alignment CListCtrl::GetColumnAlignment(int index) const {
    if (index < 0 || index >= columnCount_)
        return Qt::AlignLeft;
    return alignments_[static_cast<std::size_t>(index)];
}

bool CListCtrl::ValidItem(int item) const {
    return item >= 0 && item < model_->rowCount();
}

QStandardItem* CListCtrl::Cell(int item, int subItem, bool create) const {
    if (!ValidItem(item) || subItem < 0 || subItem >= std::max(1, columnCount_))
        return nullptr;
    QStandardItem* cell = model_->item(item, subItem);
    if (cell == nullptr && create) {
        // Cells of a column inserted after the item are made when first written.
        cell = new QStandardItem;
        model_->setItem(item, subItem, cell);
    }
    return cell;
}

int CListCtrl::InsertItem(int index, const QString& text, int image) {
    if (index < 0)
        return -1;
    index = std::min(index, model_->rowCount());
    QList<QStandardItem*> row;
    for (int c = 0; c < model_->columnCount(); ++c)
        row << new QStandardItem;
    row[0]->setText(text);
    row[0]->setData(image, kImageRole);
    model_->insertRow(index, row);
    return index;
}

bool CListCtrl::SetItemText(int item, int subItem, const QString& text) {
    QStandardItem* cell = Cell(item, subItem, true);
    if (cell == nullptr)
        return false;
    cell->setText(text);
    return true;
}

QString CListCtrl::GetItemText(int item, int subItem) const {
    const QStandardItem* cell = Cell(item, subItem, false);
    return cell == nullptr ? QString() : cell->text();
}

bool CListCtrl::SetItemImage(int item, int image) {
    QStandardItem* cell = Cell(item, 0, true);
    if (cell == nullptr)
        return false;
    cell->setData(image, kImageRole);
    return true;
}

int CListCtrl::GetItemImage(int item) const {
    const QStandardItem* cell = Cell(item, 0, false);
    if (cell == nullptr)
        return -1;
    const QVariant image = cell->data(kImageRole);
    return image.isValid() ? image.toInt() : -1;
}

bool CListCtrl::SetItemData(int item, std::intptr_t data) {
    QStandardItem* cell = Cell(item, 0, true);
    if (cell == nullptr)
        return false;
    cell->setData(QVariant::fromValue<qlonglong>(data), kDataRole);
    return true;
}

std::intptr_t CListCtrl::GetItemData(int item) const {
    const QStandardItem* cell = Cell(item, 0, false);
    return cell == nullptr ? 0 : static_cast<std::intptr_t>(cell->data(kDataRole).toLongLong());
}

bool CListCtrl::DeleteItem(int item) {
    if (!ValidItem(item))
        return false;
    model_->removeRow(item);
    return true;
}

void CListCtrl::DeleteAllItems() {
    model_->removeRows(0, model_->rowCount());
}

int CListCtrl::GetItemCount() const {
    return model_->rowCount();
}

std::vector<int> CListCtrl::GetSelectedItems() const {
    std::vector<int> rows;
    for (const QModelIndex& index : view_->selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int CListCtrl::GetSelectedCount() const {
    return static_cast<int>(GetSelectedItems().size());
}

bool CListCtrl::SetItemSelected(int item, bool selected) {
    if (!ValidItem(item))
        return false;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
    if (!selected)
        flags |= QItemSelectionModel::Deselect;
    else
        flags |= IsSingleSelection() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select;
    const QModelIndex index = model_->index(item, 0);
    view_->selectionModel()->select(index, flags);
    if (selected)
        view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    return true;
}

bool CListCtrl::IsItemSelected(int item) const {
    return ValidItem(item) && view_->selectionModel()->isSelected(model_->index(item, 0));
}

void CListCtrl::ClearSelection() {
    view_->selectionModel()->clearSelection();
}

bool CListCtrl::EnsureVisible(int item) {
    if (!ValidItem(item))
        return false;
    view_->scrollTo(model_->index(item, 0));
    return true;
}

QRect CListCtrl::GetItemRect(int item) const {
    if (!ValidItem(item))
        return {};
    QRect rect = view_->visualRect(model_->index(item, 0));
    if (IsReportView())
        for (int c = 1; c < columnCount_; ++c)
            rect |= view_->visualRect(model_->index(item, c));
    if (rect.isEmpty())
        return {};
    return QRect(view_->viewport()->mapTo(this, rect.topLeft()), rect.size());
}

void CListCtrl::ApplyColours() {
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Base, FromRef(bkColor_));
    palette.setColor(QPalette::Text, FromRef(textColor_));
    view_->setPalette(palette);
    view_->viewport()->update();
}

void CListCtrl::SetBkColor(std::uint32_t colour) {
    bkColor_ = colour & 0xFFFFFFu;
    ApplyColours();
}

void CListCtrl::SetTextColor(std::uint32_t colour) {
    textColor_ = colour & 0xFFFFFFu;
    ApplyColours();
}

void CListCtrl::SetTextBkColor(std::uint32_t colour) {
    textBkColor_ = colour & 0xFFFFFFu;
    textBkSet_ = true;
    view_->viewport()->update();
}

void CListCtrl::SetImageList(std::vector<QIcon> icons, QSize iconSize) {
    icons_ = std::move(icons);
    iconSize_ = iconSize;
    view_->setIconSize(iconSize_);
    view_->doItemsLayout(); // row heights follow the icons
    view_->viewport()->update();
}
