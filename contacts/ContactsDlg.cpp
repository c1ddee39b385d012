#include "contacts/ContactsDlg.h"

#include "contacts/ContactIds.h"
#include "contacts/ContactStore.h"
#include "platform/OperatorDialogs.h"
#include "platform/ScreenPlacement.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

namespace {

constexpr int kChipPixels = 128;
constexpr int kMargin = 10;
constexpr int kButtonHeight = 23;

// The class cell's editor: the list's classes, and any other text typed.
class CClassDelegate : public QStyledItemDelegate {
public:
    CClassDelegate(const CContactList& list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        for (const std::string& name : list_.Classes())
            box->addItem(QString::fromStdString(name));
        box->lineEdit()->setMaxLength(int(CContactList::kMaxClassLength));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    const CContactList& list_;
};

} // namespace

DialogTemplate CContactsDlg::WindowTemplate() {
    using namespace dlg;
    return DialogTemplate{.id = IDD_CONTACTS,
                          .caption = QStringLiteral("Contacts"),
                          .size = {470, 240},
                          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                          .controls = {
                              Static({}, IDC_CONTACT_TABLE, {7, 7, 367, 210}, SS_LEFT),
                              Static({}, IDC_CONTACT_CHIP, {380, 7, 86, 79}, SS_LEFT),
                              PushButton("Accept", IDC_CONTACT_ACCEPT, {380, 92, 42, 14}),
                              PushButton("Reject", IDC_CONTACT_REJECT, {424, 92, 42, 14}),
                              PushButton("Delete", IDC_CONTACT_DELETE, {380, 110, 42, 14}),
                              LText({}, IDC_CONTACT_COUNT, {7, 223, 367, 10}),
                          }};
}

CContactsDlg::CContactsDlg(CContactList& list, CContactStore& store, QWidget* parent)
    : CDialog(WindowTemplate(), parent), list_(list), store_(store), model_(list) {
    Builder().SetFactory(IDC_CONTACT_TABLE, [this](const ControlTemplate&, QWidget* host) -> QWidget* {
        auto* table = new QTableView(host);
        table->setModel(&model_);
        table->setItemDelegateForColumn(CContactTableModel::kClass, new CClassDelegate(list_, table));
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::ExtendedSelection);
        table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        table->verticalHeader()->hide();
        // Every row is as high as the font: the view never measures 10,000 rows.
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
        table->horizontalHeader()->setStretchLastSection(true);
        table->setWordWrap(false);
        return table;
    });
    Builder().SetFactory(IDC_CONTACT_CHIP, [](const ControlTemplate&, QWidget* host) -> QWidget* {
        auto* label = new QLabel(host);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("background: black; color: grey"));
        return label;
    });
}

void CContactsDlg::OnInitDialog() {
    table_ = Item<QTableView>(IDC_CONTACT_TABLE);
    chip_ = Item<QLabel>(IDC_CONTACT_CHIP);
    if (table_ != nullptr) {
        const int widths[CContactTableModel::kColumnCount] = {40, 64, 150, 64, 110, 110, 64,
                                                              70, 70, 80,  90, 160, 120};
        for (int c = 0; c < CContactTableModel::kColumnCount; ++c)
            table_->setColumnWidth(c, widths[c]);
        connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { ShowChipOfCurrent(); });
    }
    connect(&model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first) {
        UpdateCounts();
        // A new entry is the one the operator looks at next, unless the list is being read back.
        if (table_ != nullptr && first == model_.rowCount() - 1) {
            table_->scrollToBottom();
            table_->selectRow(first);
        }
    });
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateCounts(); });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { UpdateCounts(); });
    connect(&model_, &QAbstractItemModel::dataChanged, this, [this] { ShowChipOfCurrent(); });
    UpdateCounts();
    Arrange();
}

std::vector<int> CContactsDlg::SelectedNumbers() const {
    std::vector<int> numbers;
    if (table_ == nullptr)
        return numbers;
    for (const QModelIndex& row : table_->selectionModel()->selectedRows())
        if (row.row() < list_.Count())
            numbers.push_back(list_.At(row.row()).number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void CContactsDlg::SelectNumber(int number) {
    const int row = list_.IndexOf(number);
    if (table_ != nullptr && row >= 0) {
        table_->selectRow(row);
        table_->scrollTo(model_.index(row, 0));
    }
}

void CContactsDlg::AcceptSelected() {
    for (int number : SelectedNumbers())
        list_.Accept(number);
}

void CContactsDlg::RejectSelected() {
    for (int number : SelectedNumbers())
        list_.Reject(number);
}

void CContactsDlg::DeleteSelected() {
    const std::vector<int> numbers = SelectedNumbers();
    if (numbers.empty())
        return;
    const QString question =
        numbers.size() == 1
            ? QStringLiteral("Delete entry %1 and its chip?").arg(numbers.front())
            : QStringLiteral("Delete the %1 selected entries and their chips?").arg(numbers.size());
    if (platform::OperatorDialogs().MessageBox(this, question, QStringLiteral("Contacts"),
                                               MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    for (int number : numbers)
        list_.Remove(number);
}

void CContactsDlg::OnCommand(int id) {
    switch (id) {
    case IDC_CONTACT_ACCEPT:
        AcceptSelected();
        return;
    case IDC_CONTACT_REJECT:
        RejectSelected();
        return;
    case IDC_CONTACT_DELETE:
        DeleteSelected();
        return;
    default:
        CDialog::OnCommand(id);
    }
}

void CContactsDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        DeleteSelected();
        return;
    }
    CDialog::keyPressEvent(event);
}

void CContactsDlg::OnShowWindow(bool shown) {
    if (shown && formatSource_)
        model_.SetPositionFormat(formatSource_());
}

void CContactsDlg::ShowChipOfCurrent() {
    if (chip_ == nullptr || table_ == nullptr)
        return;
    const int row = table_->currentIndex().row();
    if (row < 0 || row >= list_.Count()) {
        chip_->clear();
        return;
    }
    const QImage chip = store_.LoadChip(list_.At(row));
    if (chip.isNull())
        chip_->setText(QStringLiteral("no chip"));
    else
        chip_->setPixmap(QPixmap::fromImage(chip.scaled(kChipPixels, kChipPixels, Qt::KeepAspectRatio)));
}

void CContactsDlg::UpdateCounts() {
    int contacts = 0, events = 0, proposed = 0;
    for (const Contact& c : list_.Entries())
        (c.kind == ContactKind::Contact ? contacts : c.kind == ContactKind::Event ? events : proposed)++;
    SetDlgItemText(IDC_CONTACT_COUNT, QStringLiteral("%1 contacts, %2 events, %3 proposed    %4")
                                          .arg(contacts)
                                          .arg(events)
                                          .arg(proposed)
                                          .arg(QString::fromStdString(store_.Folder())));
}

void CContactsDlg::resizeEvent(QResizeEvent* event) {
    CDialog::resizeEvent(event);
    Arrange();
}

void CContactsDlg::Arrange() {
    // The table takes what the chip column and the count line leave.
    const QRect client = rect();
    const int chipLeft = client.width() - kMargin - kChipPixels;
    if (chip_ != nullptr)
        chip_->setGeometry(chipLeft, kMargin, kChipPixels, kChipPixels);
    int y = kMargin + kChipPixels + 8;
    const int half = (kChipPixels - 4) / 2;
    if (QWidget* accept = Item<QWidget>(IDC_CONTACT_ACCEPT))
        accept->setGeometry(chipLeft, y, half, kButtonHeight);
    if (QWidget* reject = Item<QWidget>(IDC_CONTACT_REJECT))
        reject->setGeometry(chipLeft + half + 4, y, half, kButtonHeight);
    y += kButtonHeight + 4;
    if (QWidget* remove = Item<QWidget>(IDC_CONTACT_DELETE))
        remove->setGeometry(chipLeft, y, half, kButtonHeight);
    const int countHeight = fontMetrics().height() + 4;
    if (QWidget* count = Item<QWidget>(IDC_CONTACT_COUNT))
        count->setGeometry(kMargin, client.height() - kMargin - countHeight, chipLeft - 2 * kMargin,
                           countHeight);
    if (table_ != nullptr)
        table_->setGeometry(kMargin, kMargin, std::max(50, chipLeft - 2 * kMargin),
                            std::max(50, client.height() - 3 * kMargin - countHeight));
}

void CContactsDlg::StorePlace(CExtraSettings& extras) const {
    const QRect r = GetWindowRect();
    extras.SetPlace(kPlaceKey, {r.left(), r.top(), r.width(), r.height(), IsWindowVisible()});
}

bool CContactsDlg::RestorePlace(const CExtraSettings& extras) {
    const auto place = extras.Place(kPlaceKey);
    if (!place)
        return false;
    const QRect r = platform::PlacedOnAScreen({place->left, place->top}, {place->width, place->height});
    MoveWindow(r);
    return place->open;
}

void CContactsDlg::StoreClasses(const CContactList& list, CExtraSettings& extras) {
    std::string added;
    const auto& defaults = CContactList::DefaultClasses();
    for (const std::string& name : list.Classes()) {
        if (std::find(defaults.begin(), defaults.end(), name) != defaults.end())
            continue;
        const std::string next = added.empty() ? name : added + ";" + name;
        if (next.size() > CExtraSettings::kMaxValue)
            break;
        added = next;
    }
    extras.SetText(kClassesKey, added);
}

void CContactsDlg::RestoreClasses(CContactList& list, const CExtraSettings& extras) {
    const std::string stored = extras.Text(kClassesKey, "");
    std::size_t from = 0;
    while (from <= stored.size()) {
        const std::size_t to = std::min(stored.find(';', from), stored.size());
        list.AddClass(stored.substr(from, to - from));
        from = to + 1;
    }
}
