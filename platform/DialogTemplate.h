#pragma once
// Dialog templates as data: the window's size in dialog units, caption, styles and font, and its
// controls with kind, id, caption, rectangle in dialog units and style bits. CDialogBuilder turns
// a template into widgets.
//
// The short-hands in namespace dlg write a template the way a resource script does, with the
// usual default styles of each statement:
//
//     const DialogTemplate kOptions{
//         .id = 140, .caption = "System Monitoring Options", .size = {140, 134},
//         .style = WS_POPUP | WS_CAPTION | WS_SYSMENU,
//         .controls = {
//             dlg::AutoCheckBox("Query All Messages On Connect", IDC_QUERY_ALL, {12, 18, 118, 10}),
//             dlg::GroupBox("Auto Health Check Interval", IDC_STATIC, {7, 57, 126, 38}),
//             dlg::EditText(IDC_INTERVAL, {34, 72, 30, 14}, ES_NUMBER).Limit(3),
//             dlg::DefPushButton("OK", IDOK, {19, 104, 50, 14}),
//             dlg::PushButton("Hidden", IDC_HIDDEN, {0, 0, 10, 10}).Without(WS_VISIBLE).With(WS_DISABLED),
//         }};

#include "platform/Styles.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

enum class ControlKind {
    Button,     // push, default push, check box, radio button, group box: by BS_ type bits
    Static,     // text, or a frame by SS_ type bits
    Edit,       // ES_ bits: digits only, read-only, centred; maxChars limits the length
    ComboBox,   // CBS_DROPDOWN (editable) or CBS_DROPDOWNLIST, optionally CBS_SORT; items fill it
    ListView,   // LVS_REPORT or LVS_LIST, LVS_SINGLESEL
    TabControl, //
    TrackBar,   // TBS_ bits
    IpAddress,  //
};

constexpr int IDC_STATIC = -1;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

struct ControlTemplate {
    ControlKind kind = ControlKind::Static;
    int id = IDC_STATIC;
    QString caption;
    QRect rect; // dialog units: x, y, width, height
    DWORD style = WS_CHILD | WS_VISIBLE;
    QStringList items; // combo box items, in template order
    int maxChars = 0;  // edit character limit, 0 for none

    // Modifiers for writing templates: a copy with style bits added or removed, or a limit.
    ControlTemplate With(DWORD bits) const {
        ControlTemplate copy = *this;
        copy.style |= bits;
        return copy;
    }
    ControlTemplate Without(DWORD bits) const {
        ControlTemplate copy = *this;
        copy.style &= ~bits;
        return copy;
    }
    ControlTemplate Limit(int characters) const {
        ControlTemplate copy = *this;
        copy.maxChars = characters;
        return copy;
    }
    DWORD ButtonType() const { return style & BS_TYPEMASK; }
    DWORD StaticType() const { return style & SS_TYPEMASK; }
};

struct DialogTemplate {
    int id = 0;
    QString caption;
    QSize size; // dialog units
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    QString fontName = QStringLiteral("MS Sans Serif");
    int fontPointSize = 8;
    std::vector<ControlTemplate> controls;

    // The first control of that id, or nullptr.
    const ControlTemplate* Find(int controlId) const {
        for (const ControlTemplate& control : controls)
            if (control.id == controlId)
                return &control;
        return nullptr;
    }
};

// A widget that takes its set-up from the template control it replaces (a shaded button reads
// its kind and alignment from the style bits). The builder calls this right after creating it.
class ITemplateControl {
public:
    virtual ~ITemplateControl() = default;
    virtual void AdoptTemplate(const ControlTemplate& control) = 0;
};

namespace dlg {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

inline ControlTemplate Control(ControlKind kind, QString caption, int id, QRect rect, DWORD style,
                               QStringList items = {}) {
    return ControlTemplate{kind, id, std::move(caption), rect, kChild | style, std::move(items), 0};
}

// Buttons
inline ControlTemplate PushButton(QString caption, int id, QRect rect, DWORD style = 0) {
    return Control(ControlKind::Button, std::move(caption), id, rect, BS_PUSHBUTTON | WS_TABSTOP | style);
}
inline ControlTemplate DefPushButton(QString caption, int id, QRect rect, DWORD style = 0) {
    return Control(ControlKind::Button, std::move(caption), id, rect, BS_DEFPUSHBUTTON | WS_TABSTOP | style);
}
inline ControlTemplate AutoCheckBox(QString caption, int id, QRect rect, DWORD style = 0) {
    return Control(ControlKind::Button, std::move(caption), id, rect, BS_AUTOCHECKBOX | WS_TABSTOP | style);
}
inline ControlTemplate AutoRadioButton(QString caption, int id, QRect rect, DWORD style = 0) {
    return Control(ControlKind::Button, std::move(caption), id, rect, BS_AUTORADIOBUTTON | style);
}
inline ControlTemplate GroupBox(QString caption, int id, QRect rect, DWORD style = 0) {
    return Control(ControlKind::Button, std::move(caption), id, rect, BS_GROUPBOX | style);
}

// Statics
inline ControlTemplate LText(QString caption, int id, QRect rect, DWORD style = 0) {
    return Control(ControlKind::Static, std::move(caption), id, rect, SS_LEFT | WS_GROUP | style);
}
inline ControlTemplate CText(QString caption, int id, QRect rect, DWORD style = 0) {
    return Control(ControlKind::Static, std::move(caption), id, rect, SS_CENTER | WS_GROUP | style);
}
inline ControlTemplate RText(QString caption, int id, QRect rect, DWORD style = 0) {
    return Control(ControlKind::Static, std::move(caption), id, rect, SS_RIGHT | WS_GROUP | style);
}
// A frame or any other static by its SS_ bits.
inline ControlTemplate Static(QString caption, int id, QRect rect, DWORD style) {
    return Control(ControlKind::Static, std::move(caption), id, rect, style);
}

// Input controls
inline ControlTemplate EditText(int id, QRect rect, DWORD style = 0) {
    return Control(ControlKind::Edit, {}, id, rect,
                   ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | style);
}
inline ControlTemplate ComboBox(int id, QRect rect, DWORD style, QStringList items = {}) {
    return Control(ControlKind::ComboBox, {}, id, rect, WS_TABSTOP | style, std::move(items));
}
inline ControlTemplate ListView(int id, QRect rect, DWORD style) {
    return Control(ControlKind::ListView, {}, id, rect, WS_BORDER | WS_TABSTOP | style);
}
inline ControlTemplate TabControl(int id, QRect rect, DWORD style = 0) {
    return Control(ControlKind::TabControl, {}, id, rect, WS_TABSTOP | style);
}
inline ControlTemplate TrackBar(int id, QRect rect, DWORD style = 0) {
    return Control(ControlKind::TrackBar, {}, id, rect, WS_TABSTOP | style);
}
inline ControlTemplate IpAddress(int id, QRect rect, DWORD style = 0) {
    return Control(ControlKind::IpAddress, {}, id, rect, WS_TABSTOP | style);
}

} // namespace dlg
