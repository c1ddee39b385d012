#pragma once
// CDialogBuilder turns a DialogTemplate into widgets on a parent widget: one widget per control,
// created in template order (which is also the tab order), placed at the pixel rectangle of its
// dialog units, in the template's font, hidden without WS_VISIBLE, disabled with WS_DISABLED and
// reachable by Tab with WS_TABSTOP. Every control carries its id (DlgItemId, FindDlgItem).
//
// The standard widget of each kind:
//     Button      QPushButton (BS_PUSHBUTTON, BS_DEFPUSHBUTTON marks the default; no auto-default),
//                 QCheckBox (BS_AUTOCHECKBOX; a checkable QPushButton with BS_PUSHLIKE),
//                 QRadioButton (BS_AUTORADIOBUTTON; exclusive within its WS_GROUP group),
//                 QGroupBox (BS_GROUPBOX: a frame with a title only, never a parent of the
//                 controls inside it, and transparent to the mouse)
//                 BS_CHECKBOX and BS_RADIOBUTTON click without changing their own state.
//     Static      QLabel: plain text aligned by SS_LEFT/SS_CENTER/SS_RIGHT (wrapped), or a frame
//                 (SS_BLACKFRAME, SS_ETCHEDFRAME, SS_SUNKEN, WS_BORDER). Without SS_NOTIFY a
//                 static is transparent to the mouse, so a press on it reaches the window.
//     Edit        QLineEdit: ES_NUMBER digits only, ES_READONLY, ES_CENTER/ES_RIGHT, maxChars.
//     ComboBox    CComboBox with the template's items (sorted with CBS_SORT); the template
//                 height is the dropped height, the box itself has its natural height.
//     ListView    CListCtrl       TabControl  CTabCtrl
//     TrackBar    CSliderCtrl     IpAddress   CIpAddressCtrl
//
// A window can have its own class made in place of a template control by id. The builder still
// places, fonts and ids the widget, and then calls AdoptTemplate when it implements
// ITemplateControl (which may override what the builder set, e.g. the mouse transparency):
//
//     CDialogBuilder builder;
//     builder.CreateAs<CShadeButton>({IDC_CONNECT, IDC_DISCONNECT});
//     builder.SetFactory(IDC_LAMP, [this](const ControlTemplate&, QWidget* parent) {
//         return new CLampStatic(parent);
//     });
//     const std::vector<QWidget*> controls = builder.Build(kSetupPage, pageWidget);
//     auto* address = FindDlgItem<CIpAddressCtrl>(pageWidget, IDC_ADDRESS);

#include "platform/DialogTemplate.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

class QFont;
class QObject;
class QWidget;

class CDialogBuilder {
public:
    // Makes the widget for one control as a child of parent; nullptr falls back to the
    // standard widget.
    using Factory = std::function<QWidget*(const ControlTemplate& control, QWidget* parent)>;

    void SetFactory(int id, Factory factory);
    // T(QWidget* parent) in place of the standard widget for these ids.
    template <class T> void CreateAs(int id) {
        SetFactory(id, [](const ControlTemplate&, QWidget* parent) -> QWidget* { return new T(parent); });
    }
    template <class T> void CreateAs(std::initializer_list<int> ids) {
        for (int id : ids)
            CreateAs<T>(id);
    }
    bool HasFactory(int id) const { return factories_.count(id) != 0; }

    // Creates every control of the template on parent and returns them in template order.
    std::vector<QWidget*> Build(const DialogTemplate& dialog, QWidget* parent) const;

    // The standard widget of a control, not yet placed, fonted or given its id.
    static QWidget* CreateStandard(const ControlTemplate& control, QWidget* parent);

private:
    std::map<int, Factory> factories_;
};

// The id a built control carries, IDC_STATIC for any other object.
int DlgItemId(const QObject* control);
// The number of the WS_GROUP group a built control belongs to (counted from 0 in template
// order), -1 for any other object.
int DlgItemGroup(const QObject* control);
// The first built control of that id among parent's children, or nullptr.
QWidget* FindDlgItem(const QWidget* parent, int id);
template <class T> T* FindDlgItem(const QWidget* parent, int id) {
    return dynamic_cast<T*>(FindDlgItem(parent, id));
}
// The built controls that share control's group, in template order (control included).
std::vector<QWidget*> DlgGroupMembers(const QWidget* control);

// Window text of any control: a button's or label's text, a group box's title, an edit's or a
// combo box's edit text (a drop-down list shows the item of that text), or a "text" property.
void SetControlText(QWidget* control, const QString& text);
QString GetControlText(const QWidget* control);
// Check state of a button (or of any widget with a "checked" property). Unchecking a radio
// button is allowed, as the program may clear a whole group.
bool SetControlChecked(QWidget* control, bool checked);
bool IsControlChecked(const QWidget* control);
