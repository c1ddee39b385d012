#pragma once
// The alarm window's list as a Qt model over the history: rows are made when the view paints
// them, so a history of any length costs the list nothing per entry, and adding one entry is one
// row inserted on top, not a rebuild.

#include "monitor/AlarmHistory.h"

#include <QAbstractTableModel>

class CAlarmListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The role under which column 0 gives the type's icon index (the list control's image role).
    static constexpr int kImageRole = Qt::UserRole + 1;
    static constexpr int kColumnCount = 6;

    explicit CAlarmListModel(CAlarmHistory& history, QObject* parent = nullptr)
        : QAbstractTableModel(parent), history_(history) {}

    // Appends the entry to the history and inserts its row on top.
    void Add(AlarmEntry entry);
    // The history changed in ways that leave the shown rows as they were (statuses).
    void RowsChanged();
    // The shown rows may have changed (hidden flags): every row is built again.
    template <typename Change> void Rebuild(Change&& change) {
        beginResetModel();
        change();
        endResetModel();
    }

    // The row's cells as the list shows them.
    static QString CellText(const AlarmEntry& entry, int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    CAlarmHistory& history_;
};
