#pragma once
// Dialog templates as data: the window's size in dialog units, caption, styles and font, and its
// controls with kind, id, caption, rectangle in dialog units and style bits. CDialogBuilder turns
// a template into widgets.

#include "platform/Styles.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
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
};

struct DialogTemplate {
    int id = 0;
    QString caption;
    QSize size; // dialog units
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    QString fontName = QStringLiteral("MS Sans Serif");
    int fontPointSize = 8;
    std::vector<ControlTemplate> controls;
};

// A widget that takes its set-up from the template control it replaces (a shaded button reads
// its kind and alignment from the style bits). The builder calls this right after creating it.
class ITemplateControl {
public:
    virtual ~ITemplateControl() = default;
    virtual void AdoptTemplate(const ControlTemplate& control) = 0;
};
