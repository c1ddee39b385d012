#pragma once
// The Contacts window: the contact list as a table (number, kind, time, side, position in the
// position list's format, slant and ground range, height, distance, class, note, recording),
// the chip of the chosen entry, and the operator's actions on it: accept or reject a proposed
// contact, delete entries. Class and note are edited in the table. Resizable; its place lives in
// the newer windows' settings.

#include "contacts/ContactTableModel.h"
#include "platform/Dialog.h"
#include "settings/ExtraSettings.h"

#include <functional>
#include <vector>

class CContactStore;
class QLabel;
class QTableView;

class CContactsDlg : public CDialog {
    Q_OBJECT
public:
    static constexpr const char* kPlaceKey = "contacts.window";
    static constexpr const char* kClassesKey = "contacts.classes";

    static DialogTemplate WindowTemplate();

    // The list and its store outlive the window.
    CContactsDlg(CContactList& list, CContactStore& store, QWidget* parent = nullptr);

    CContactTableModel& Model() { return model_; }
    QTableView* Table() const { return table_; }
    QLabel* ChipView() const { return chip_; }

    // Where the position list's format comes from (0 degrees, minutes and seconds, 1 decimal
    // degrees, 2 radians); asked each time the window is shown.
    void SetPositionFormatSource(std::function<int()> source) { formatSource_ = std::move(source); }

    // Numbers of the selected entries, in row order.
    std::vector<int> SelectedNumbers() const;
    void SelectNumber(int number);

    // Accept, reject or delete the selected entries (delete asks first).
    void AcceptSelected();
    void RejectSelected();
    void DeleteSelected();

    // The window's place and open state, and the classes the operator added.
    void StorePlace(CExtraSettings& extras) const;
    // Places the window (on a screen) and tells whether it was open; false when no place is kept.
    bool RestorePlace(const CExtraSettings& extras);
    static void StoreClasses(const CContactList& list, CExtraSettings& extras);
    static void RestoreClasses(CContactList& list, const CExtraSettings& extras);

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void OnShowWindow(bool shown) override;

private:
    void Arrange();
    void ShowChipOfCurrent();
    void UpdateCounts();

    CContactList& list_;
    CContactStore& store_;
    CContactTableModel model_;
    QTableView* table_ = nullptr;
    QLabel* chip_ = nullptr;
    std::function<int()> formatSource_;
};
