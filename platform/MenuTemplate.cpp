#include "platform/MenuTemplate.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {
// The check mark a window has set; Qt would otherwise flip it on every click.
constexpr char kMarkProperty[] = "vkMenuMark";
} // namespace

CMenu::CMenu(const MenuTemplate& menu, CommandHandler onCommand)
    : root_(std::make_unique<QMenu>()), onCommand_(std::move(onCommand)) {
    for (const MenuItemTemplate& item : menu.items)
        AddItem(root_.get(), item);
}

CMenu::~CMenu() = default;

void CMenu::AppendMenu(const MenuItemTemplate& item) {
    AddItem(root_.get(), item);
}

void CMenu::AddItem(QMenu* into, const MenuItemTemplate& item) {
    if ((item.flags & MF_SEPARATOR) != 0) {
        into->addSeparator();
        return;
    }
    if ((item.flags & MF_POPUP) != 0) {
        auto* sub = new QMenu(item.text, into);
        for (const MenuItemTemplate& child : item.items)
            AddItem(sub, child);
        into->addMenu(sub);
        sub->menuAction()->setEnabled((item.flags & MF_GRAYED) == 0);
        return;
    }
    QAction* action = into->addAction(item.text);
    action->setEnabled((item.flags & MF_GRAYED) == 0);
    if ((item.flags & MF_CHECKED) != 0) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    action->setProperty(kMarkProperty, action->isChecked());
    const int id = item.id;
    QObject::connect(action, &QAction::triggered, root_.get(), [this, id] { Triggered(id); });
    byId_.emplace(id, action); // keeps the first item of an id
    commands_.push_back(action);
}

void CMenu::Triggered(int id) {
    RestoreMarks();
    if (onCommand_)
        onCommand_(id);
}

void CMenu::RestoreMarks() {
    for (QAction* action : commands_)
        if (action->isCheckable())
            action->setChecked(action->property(kMarkProperty).toBool());
}

void CMenu::FillMenuBar(QMenuBar* bar) const {
    bar->addActions(root_->actions());
}

QMenuBar* CMenu::CreateMenuBar(QWidget* parent) const {
    auto* bar = new QMenuBar(parent);
    bar->setNativeMenuBar(false);
    FillMenuBar(bar);
    return bar;
}

QMenu* CMenu::GetSubMenu(int index) const {
    const QList<QAction*> actions = root_->actions();
    if (index < 0 || index >= actions.size())
        return nullptr;
    return actions[index]->menu();
}

int CMenu::GetMenuItemCount() const {
    return static_cast<int>(root_->actions().size());
}

void CMenu::TrackPopupMenu(const QPoint& globalPos, int subMenu) const {
    QMenu* menu = subMenu < 0 ? root_.get() : GetSubMenu(subMenu);
    if (menu != nullptr)
        menu->popup(globalPos);
}

QAction* CMenu::FindItem(int id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

bool CMenu::CheckMenuItem(int id, bool checked) {
    QAction* action = FindItem(id);
    if (action == nullptr)
        return false;
    action->setCheckable(true);
    action->setProperty(kMarkProperty, checked);
    action->setChecked(checked);
    return true;
}

bool CMenu::IsMenuItemChecked(int id) const {
    const QAction* action = FindItem(id);
    return action != nullptr && action->property(kMarkProperty).toBool();
}

bool CMenu::EnableMenuItem(int id, bool enabled) {
    QAction* action = FindItem(id);
    if (action == nullptr)
        return false;
    action->setEnabled(enabled);
    return true;
}

bool CMenu::IsMenuItemEnabled(int id) const {
    const QAction* action = FindItem(id);
    return action != nullptr && action->isEnabled();
}

bool CMenu::CheckMenuRadioItem(int firstId, int lastId, int checkId) {
    QAction* target = FindItem(checkId);
    if (target == nullptr || checkId < firstId || checkId > lastId)
        return false;
    // The range is taken within the sub-menu that holds the item, as a radio group is.
    QWidget* holder = target->associatedObjects().isEmpty()
                          ? nullptr
                          : qobject_cast<QWidget*>(target->associatedObjects()[0]);
    QActionGroup* group = target->actionGroup();
    if (group == nullptr) {
        group = new QActionGroup(root_.get());
        // Marks are set here only, so the group draws radio marks without enforcing them.
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }
    for (auto& [id, action] : byId_) {
        if (id < firstId || id > lastId)
            continue;
        if (holder != nullptr && !action->associatedObjects().contains(holder))
            continue;
        action->setCheckable(true);
        if (action->actionGroup() != group)
            group->addAction(action);
        action->setProperty(kMarkProperty, action == target);
    }
    RestoreMarks();
    return true;
}

bool CMenu::SetMenuItemText(int id, const QString& text) {
    QAction* action = FindItem(id);
    if (action == nullptr)
        return false;
    action->setText(text);
    return true;
}

QString CMenu::GetMenuItemText(int id) const {
    const QAction* action = FindItem(id);
    return action == nullptr ? QString() : action->text();
}
