#include "platform/IpAddressCtrl.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

class CIpAddressCtrl::FieldEdit : public QLineEdit {
public:
    FieldEdit(CIpAddressCtrl* owner, int index) : QLineEdit(owner), owner_(owner), index_(index) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (event->key() == Qt::Key_Period || event->text() == QLatin1String("."))) {
            if (!text().isEmpty())
                Next();
            return; // a dot is never part of a field
        }
        if (plain && event->key() == Qt::Key_Backspace && cursorPosition() == 0 && !hasSelectedText()) {
            Previous();
            return;
        }
        if (plain && event->key() == Qt::Key_Left && cursorPosition() == 0) {
            Previous();
            return;
        }
        if (plain && event->key() == Qt::Key_Right && cursorPosition() == text().size()) {
            Next();
            return;
        }
        const QString before = text();
        QLineEdit::keyPressEvent(event);
        const bool typedDigit = event->text().size() == 1 && event->text().at(0).isDigit();
        if (typedDigit && text() != before && text().size() == 3 && cursorPosition() == 3)
            Next();
    }

private:
    void Next() {
        if (index_ < 3)
            owner_->SetFieldFocus(index_ + 1);
    }
    void Previous() {
        if (index_ == 0)
            return;
        QLineEdit* previous = owner_->fields_[static_cast<std::size_t>(index_ - 1)];
        previous->setFocus(Qt::OtherFocusReason);
        previous->deselect();
        previous->setCursorPosition(static_cast<int>(previous->text().size()));
    }

    CIpAddressCtrl* owner_;
    int index_;
};

CIpAddressCtrl::CIpAddressCtrl(QWidget* parent) : QFrame(parent) {
    // The control looks like one edit box: a sunken frame around borderless fields.
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    auto* validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            layout->addWidget(dot);
        }
        auto* field = new FieldEdit(this, i);
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setValidator(validator);
        field->setMaxLength(3);
        // One tab stop for the whole address; the other fields are reached by typing or clicking.
        field->setFocusPolicy(i == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        fields_[static_cast<std::size_t>(i)] = field;
        layout->addWidget(field, 1);
        connect(field, &QLineEdit::textEdited, this, [this, i] { Clamp(i); });
        connect(field, &QLineEdit::textChanged, this, [this] { emit AddressChanged(); });
    }
    setFocusProxy(fields_[0]);
}

CIpAddressCtrl::~CIpAddressCtrl() = default;

void CIpAddressCtrl::Clamp(int field) {
    QLineEdit* edit = fields_[static_cast<std::size_t>(field)];
    if (!edit->text().isEmpty() && edit->text().toInt() > 255)
        edit->setText(QStringLiteral("255"));
}

int CIpAddressCtrl::GetAddress(std::uint32_t& address) const {
    address = 0;
    int filled = 0;
    for (const FieldEdit* field : fields_) {
        const QString text = field->text();
        std::uint32_t value = 0;
        if (!text.isEmpty()) {
            ++filled;
            value = static_cast<std::uint32_t>(std::min(text.toInt(), 255));
        }
        address = (address << 8) | value;
    }
    return filled;
}

void CIpAddressCtrl::SetAddress(std::uint32_t address) {
    SetAddress(static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFF),
               static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF));
}

void CIpAddressCtrl::SetAddress(int field0, int field1, int field2, int field3) {
    const int values[4] = {field0, field1, field2, field3};
    for (std::size_t i = 0; i < 4; ++i)
        fields_[i]->setText(QString::number(std::clamp(values[i], 0, 255)));
}

void CIpAddressCtrl::ClearAddress() {
    for (FieldEdit* field : fields_)
        field->clear();
}

bool CIpAddressCtrl::IsBlank() const {
    for (const FieldEdit* field : fields_)
        if (!field->text().isEmpty())
            return false;
    return true;
}

QString CIpAddressCtrl::GetFieldText(int field) const {
    return field >= 0 && field < 4 ? fields_[static_cast<std::size_t>(field)]->text() : QString();
}

void CIpAddressCtrl::SetFieldFocus(int field) {
    if (field < 0 || field >= 4)
        return;
    QLineEdit* edit = fields_[static_cast<std::size_t>(field)];
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

QLineEdit* CIpAddressCtrl::Field(int field) const {
    return field >= 0 && field < 4 ? fields_[static_cast<std::size_t>(field)] : nullptr;
}
