#pragma once
// The contact list as a table for the Contacts window: one row per entry, read from the list on
// demand (no item or widget per row, so 10,000 entries cost nothing until shown). The class and
// the note are edited in place; a class typed that the list does not know joins its classes.

#include "contacts/ContactList.h"

#include <QAbstractTableModel>

class CContactTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        kNumber,
        kKind,
        kTime,
        kSide,
        kLatitude,
        kLongitude,
        kSlant,
        kGround,
        kHeight,
        kDistance,
        kClass,
        kNote,
        kRecording,
        kColumnCount
    };

    // The list outlives the model. positionFormat: that of the position list (0 degrees,
    // minutes and seconds, 1 decimal degrees, 2 radians).
    explicit CContactTableModel(CContactList& list, QObject* parent = nullptr);

    void SetPositionFormat(int format);
    int PositionFormat() const { return format_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The texts a cell shows, for the view and for tests.
    static QString TimeText(double seconds);
    static QString MetresText(double metres);

private:
    void OnChange(CContactList::Change change, int index);

    CContactList& list_;
    int format_ = 0;
};
