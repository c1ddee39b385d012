#pragma once
// Menus as data, and CMenu, which builds them into a window's menu bar or a pop-up menu.
// Texts are as the resources store them: '&' marks the mnemonic ("&&" shows one '&') and the
// part after a '\t' is shown right-aligned as the accelerator text. Items are found afterwards by
// their command id. Choosing an item never changes its check mark by itself; the window sets
// marks with CheckMenuItem or CheckMenuRadioItem.
//
//     const MenuTemplate kWaterfallMenu{151, {
//         menu::Popup("Image", {menu::Item("Brightness && Contrast...", ID_BRIGHTNESS)}),
//         menu::Popup("Palette", {menu::Item("Greyscale", ID_GREY), menu::Item("Red", ID_RED)}),
//         menu::Item("View", ID_VIEW),
//     }};
//     CMenu* bar = SetMenu(kWaterfallMenu); // in a CDialog: commands arrive at OnCommand(id)
//     bar->CheckMenuRadioItem(ID_GREY, ID_RED, ID_GREY);

#include <QPoint>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

constexpr unsigned MF_GRAYED = 0x0001;
constexpr unsigned MF_CHECKED = 0x0008;
constexpr unsigned MF_POPUP = 0x0010;
constexpr unsigned MF_SEPARATOR = 0x0800;

struct MenuItemTemplate {
    QString text;
    int id = 0;
    unsigned flags = 0;
    std::vector<MenuItemTemplate> items; // the sub-menu of an MF_POPUP item
};

struct MenuTemplate {
    int id = 0;
    std::vector<MenuItemTemplate> items;
};

namespace menu {

inline MenuItemTemplate Item(QString text, int id, unsigned flags = 0) {
    return MenuItemTemplate{std::move(text), id, flags & ~MF_POPUP, {}};
}
inline MenuItemTemplate Separator() {
    return MenuItemTemplate{{}, 0, MF_SEPARATOR, {}};
}
inline MenuItemTemplate Popup(QString text, std::vector<MenuItemTemplate> items, unsigned flags = 0) {
    return MenuItemTemplate{std::move(text), 0, flags | MF_POPUP, std::move(items)};
}

} // namespace menu

class CMenu {
public:
    using CommandHandler = std::function<void(int id)>;

    explicit CMenu(const MenuTemplate& menu = {}, CommandHandler onCommand = {});
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    void SetCommandHandler(CommandHandler onCommand) { onCommand_ = std::move(onCommand); }
    // Adds an item (or a whole sub-menu) at the end of the top level.
    void AppendMenu(const MenuItemTemplate& item);

    // The top-level items as a menu bar: FillMenuBar adds them to an existing bar,
    // CreateMenuBar makes a bar owned by parent. Both stay in step with later changes here.
    void FillMenuBar(QMenuBar* bar) const;
    QMenuBar* CreateMenuBar(QWidget* parent) const;
    // The top-level items as one pop-up menu, and the sub-menu of the index-th top-level item
    // (nullptr when that item is not a sub-menu).
    QMenu* GetPopupMenu() const { return root_.get(); }
    QMenu* GetSubMenu(int index) const;
    int GetMenuItemCount() const; // top-level items, separators included
    // Shows the pop-up (the whole menu, or one sub-menu) at a screen position without waiting.
    void TrackPopupMenu(const QPoint& globalPos, int subMenu = -1) const;

    // By command id (the first item of that id); false when there is none.
    QAction* FindItem(int id) const;
    bool CheckMenuItem(int id, bool checked);
    bool IsMenuItemChecked(int id) const;
    bool EnableMenuItem(int id, bool enabled);
    bool IsMenuItemEnabled(int id) const;
    // Radio marks: checkId gets the mark and every other item of its sub-menu whose id lies
    // in firstId..lastId loses it.
    bool CheckMenuRadioItem(int firstId, int lastId, int checkId);
    bool SetMenuItemText(int id, const QString& text);
    QString GetMenuItemText(int id) const;

private:
    void AddItem(QMenu* into, const MenuItemTemplate& item);
    void Triggered(int id);
    void RestoreMarks();

    std::unique_ptr<QMenu> root_;
    std::map<int, QAction*> byId_;
    std::vector<QAction*> commands_;
    CommandHandler onCommand_;
};
