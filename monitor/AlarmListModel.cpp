#include "monitor/AlarmListModel.h"

using namespace alarmtables;

void CAlarmListModel::Add(AlarmEntry entry) {
    beginInsertRows({}, 0, 0);
    history_.Add(std::move(entry));
    endInsertRows();
}

void CAlarmListModel::RowsChanged() {
    if (history_.RowCount() > 0)
        emit dataChanged(index(0, 0), index(static_cast<int>(history_.RowCount()) - 1, kColumnCount - 1));
}

QString CAlarmListModel::CellText(const AlarmEntry& entry, int column) {
    switch (column) {
    case 0:
        return QString::fromLatin1(TypeText(entry.type));
    case 1:
        return QString::fromLatin1(StatusText(entry.status));
    case 2:
        return QString::fromStdString(TimeTagText(entry.timeTag));
    case 3:
        return QString::fromStdString(SensorText(entry.sensorId));
    case 4:
        // Bytes that are not UTF-8 show as replacement characters.
        return QString::fromUtf8(entry.info.data(), static_cast<qsizetype>(entry.info.size()));
    case 5:
        return QString::fromStdString(CauseText(entry));
    default:
        return {};
    }
}

int CAlarmListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(history_.RowCount());
}

int CAlarmListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CAlarmListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= history_.RowCount())
        return {};
    const AlarmEntry& entry = history_.RowEntry(static_cast<std::size_t>(index.row()));
    if (role == Qt::DisplayRole)
        return CellText(entry, index.column());
    if (role == kImageRole && index.column() == 0)
        return entry.type;
    return {};
}

QVariant CAlarmListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* const kTitles[kColumnCount] = {"Type",      "Status", "Time Tag",
                                                      "Sensor ID", "Info",   "Cause"};
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kTitles[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
    return {};
}
