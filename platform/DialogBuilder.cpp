#include "platform/DialogBuilder.h"

#include "platform/ComboBox.h"
#include "platform/DialogUnits.h"
#include "platform/IpAddressCtrl.h"
#include "platform/ListCtrl.h"
#include "platform/SliderCtrl.h"
#include "platform/TabCtrl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace {

constexpr char kIdProperty[] = "vkDlgId";
constexpr char kGroupProperty[] = "vkDlgGroup";

// BS_CHECKBOX and BS_RADIOBUTTON report the click and leave the state to their owner.
class ManualCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {}
};

class ManualRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override {}
};

bool IsAutoRadio(const ControlTemplate& control) {
    return control.kind == ControlKind::Button && control.ButtonType() == BS_AUTORADIOBUTTON;
}

bool IsGroupBox(const ControlTemplate& control) {
    return control.kind == ControlKind::Button && control.ButtonType() == BS_GROUPBOX;
}

bool TakesText(const ControlTemplate& control) {
    return control.kind == ControlKind::Button || control.kind == ControlKind::Static ||
           control.kind == ControlKind::Edit;
}

QWidget* CreateButton(const ControlTemplate& control, QWidget* parent) {
    switch (control.ButtonType()) {
    case BS_GROUPBOX: {
        auto* box = new QGroupBox(control.caption, parent);
        box->setFlat(false);
        return box;
    }
    case BS_AUTOCHECKBOX:
        if ((control.style & BS_PUSHLIKE) != 0) {
            auto* button = new QPushButton(control.caption, parent);
            button->setAutoDefault(false);
            button->setCheckable(true);
            return button;
        }
        return new QCheckBox(control.caption, parent);
    case BS_CHECKBOX:
        return new ManualCheckBox(control.caption, parent);
    case BS_AUTORADIOBUTTON: {
        auto* radio = new QRadioButton(control.caption, parent);
        // Exclusivity comes from the WS_GROUP group, not from sharing a parent.
        radio->setAutoExclusive(false);
        return radio;
    }
    case BS_RADIOBUTTON: {
        auto* radio = new ManualRadioButton(control.caption, parent);
        radio->setAutoExclusive(false);
        return radio;
    }
    default: {
        auto* button = new QPushButton(control.caption, parent);
        button->setAutoDefault(false);
        button->setDefault(control.ButtonType() == BS_DEFPUSHBUTTON);
        button->setFlat((control.style & BS_FLAT) != 0);
        return button;
    }
    }
}

QWidget* CreateStatic(const ControlTemplate& control, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Texts are data: never rich text, whatever they hold.
    label->setTextFormat(Qt::PlainText);
    label->setIndent(0);
    label->setMargin(0);
    label->setText(control.caption);
    switch (control.StaticType()) {
    case SS_BLACKFRAME: {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setLineWidth(1);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
        break;
    }
    case SS_ETCHEDFRAME:
        label->setFrameStyle(QFrame::Box | QFrame::Sunken);
        break;
    case SS_CENTER:
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        break;
    case SS_RIGHT:
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setWordWrap(true);
        break;
    case SS_LEFT:
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        break;
    default:
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        break;
    }
    if (label->frameStyle() == QFrame::NoFrame) {
        if ((control.style & SS_SUNKEN) != 0)
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        else if ((control.style & WS_BORDER) != 0)
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
    }
    return label;
}

QWidget* CreateEdit(const ControlTemplate& control, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    Qt::Alignment alignment = Qt::AlignLeft;
    if ((control.style & ES_CENTER) != 0)
        alignment = Qt::AlignHCenter;
    else if ((control.style & ES_RIGHT) != 0)
        alignment = Qt::AlignRight;
    edit->setAlignment(alignment | Qt::AlignVCenter);
    edit->setReadOnly((control.style & ES_READONLY) != 0);
    if ((control.style & ES_NUMBER) != 0)
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setFrame((control.style & WS_BORDER) != 0);
    edit->setText(control.caption);
    if (control.maxChars > 0)
        edit->setMaxLength(control.maxChars);
    return edit;
}

void Place(QWidget* widget, const ControlTemplate& control) {
    QRect rect = MapDialogRect(control.rect);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // The template gives the dropped height; the closed box is as high as its font needs.
        if (auto* box = dynamic_cast<CComboBox*>(combo))
            box->SetDroppedHeight(rect.height());
        rect.setHeight(combo->sizeHint().height());
    }
    widget->setGeometry(rect);
}

void SetFocusPolicyFor(QWidget* widget, const ControlTemplate& control) {
    Qt::FocusPolicy policy = (control.style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus;
    if (control.kind == ControlKind::Static || IsGroupBox(control))
        policy = Qt::NoFocus;
    widget->setFocusPolicy(policy);
    if (QWidget* proxy = widget->focusProxy())
        proxy->setFocusPolicy(policy);
}

} // namespace

void CDialogBuilder::SetFactory(int id, Factory factory) {
    factories_[id] = std::move(factory);
}

QWidget* CDialogBuilder::CreateStandard(const ControlTemplate& control, QWidget* parent) {
    switch (control.kind) {
    case ControlKind::Button:
        return CreateButton(control, parent);
    case ControlKind::Static:
        return CreateStatic(control, parent);
    case ControlKind::Edit:
        return CreateEdit(control, parent);
    case ControlKind::ComboBox: {
        auto* combo = new CComboBox(parent, control.style);
        for (const QString& item : control.items)
            combo->AddString(item);
        return combo;
    }
    case ControlKind::ListView:
        return new CListCtrl(parent, control.style);
    case ControlKind::TabControl:
        return new CTabCtrl(parent);
    case ControlKind::TrackBar:
        return new CSliderCtrl(parent, control.style);
    case ControlKind::IpAddress:
        return new CIpAddressCtrl(parent);
    }
    return CreateStatic(control, parent);
}

std::vector<QWidget*> CDialogBuilder::Build(const DialogTemplate& dialog, QWidget* parent) const {
    const QFont font = TemplateFont(dialog.fontName, dialog.fontPointSize);
    std::vector<QWidget*> built;
    built.reserve(dialog.controls.size());
    int group = -1;
    QButtonGroup* radios = nullptr;
    for (const ControlTemplate& control : dialog.controls) {
        if (group < 0 || (control.style & WS_GROUP) != 0) {
            ++group;
            radios = nullptr;
        }
        QWidget* widget = nullptr;
        if (const auto it = factories_.find(control.id); it != factories_.end() && it->second)
            widget = it->second(control, parent);
        const bool custom = widget != nullptr;
        if (!custom)
            widget = CreateStandard(control, parent);
        if (widget->parentWidget() != parent)
            widget->setParent(parent);

        widget->setProperty(kIdProperty, control.id);
        widget->setProperty(kGroupProperty, group);
        widget->setFont(font);
        if (custom && TakesText(control))
            SetControlText(widget, control.caption);
        Place(widget, control);
        SetFocusPolicyFor(widget, control);
        widget->setEnabled((control.style & WS_DISABLED) == 0);
        widget->setVisible((control.style & WS_VISIBLE) != 0);
        // Statics and group boxes let presses through to the window, as they do not take
        // the mouse; group boxes go to the bottom so they never paint over what they frame.
        if ((control.kind == ControlKind::Static && (control.style & SS_NOTIFY) == 0) || IsGroupBox(control))
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (IsGroupBox(control))
            widget->lower();

        if (auto* adopter = dynamic_cast<ITemplateControl*>(widget))
            adopter->AdoptTemplate(control);

        if (IsAutoRadio(control)) {
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                if (radios == nullptr) {
                    radios = new QButtonGroup(parent);
                    radios->setExclusive(true);
                    radios->setProperty(kGroupProperty, group);
                }
                radios->addButton(button);
            }
        }
        built.push_back(widget);
    }
    return built;
}

int DlgItemId(const QObject* control) {
    if (control == nullptr)
        return IDC_STATIC;
    const QVariant id = control->property(kIdProperty);
    return id.isValid() ? id.toInt() : IDC_STATIC;
}

int DlgItemGroup(const QObject* control) {
    if (control == nullptr)
        return -1;
    const QVariant group = control->property(kGroupProperty);
    return group.isValid() ? group.toInt() : -1;
}

QWidget* FindDlgItem(const QWidget* parent, int id) {
    if (parent == nullptr)
        return nullptr;
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && child->property(kIdProperty).isValid() && DlgItemId(child) == id)
            return widget;
    }
    return nullptr;
}

std::vector<QWidget*> DlgGroupMembers(const QWidget* control) {
    std::vector<QWidget*> members;
    const int group = DlgItemGroup(control);
    if (control == nullptr || group < 0 || control->parentWidget() == nullptr)
        return members;
    for (QObject* child : control->parentWidget()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && DlgItemGroup(widget) == group)
            members.push_back(widget);
    }
    return members;
}

void SetControlText(QWidget* control, const QString& text) {
    if (control == nullptr)
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
        box->setTitle(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
    } else if (const int p = control->metaObject()->indexOfProperty("text");
               p >= 0 && control->metaObject()->property(p).isWritable()) {
        control->setProperty("text", text);
    } else {
        control->setWindowTitle(text);
    }
}

QString GetControlText(const QWidget* control) {
    if (control == nullptr)
        return {};
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (control->metaObject()->indexOfProperty("text") >= 0)
        return control->property("text").toString();
    return control->windowTitle();
}

bool SetControlChecked(QWidget* control, bool checked) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (!button->isCheckable())
            return false;
        // An exclusive group refuses to clear its checked button; the program may.
        QButtonGroup* group = button->group();
        const bool exclusive = group != nullptr && group->exclusive();
        const bool autoExclusive = button->autoExclusive();
        if (!checked) {
            if (exclusive)
                group->setExclusive(false);
            button->setAutoExclusive(false);
        }
        button->setChecked(checked);
        if (exclusive)
            group->setExclusive(true);
        button->setAutoExclusive(autoExclusive);
        return true;
    }
    if (control != nullptr && control->metaObject()->indexOfProperty("checked") >= 0)
        return control->setProperty("checked", checked);
    return false;
}

bool IsControlChecked(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->isChecked();
    if (control != nullptr && control->metaObject()->indexOfProperty("checked") >= 0)
        return control->property("checked").toBool();
    return false;
}
