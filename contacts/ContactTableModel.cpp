#include "contacts/ContactTableModel.h"

#include "contacts/ContactFiles.h"
#include "nav/PositionFormat.h"

#include <QBrush>
#include <QColor>
#include <cmath>

namespace {

QString Text(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

CContactTableModel::CContactTableModel(CContactList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {
    list_.AddListener([this](CContactList::Change change, int index) { OnChange(change, index); });
}

void CContactTableModel::SetPositionFormat(int format) {
    if (format == format_)
        return;
    format_ = format;
    if (rowCount() > 0)
        emit dataChanged(index(0, kLatitude), index(rowCount() - 1, kLongitude), {Qt::DisplayRole});
}

void CContactTableModel::OnChange(CContactList::Change change, int index) {
    // The list tells after an entry came or changed; a view asks for nothing in between.
    switch (change) {
    case CContactList::Change::Added:
        beginInsertRows({}, index, index);
        endInsertRows();
        break;
    case CContactList::Change::Changed:
        emit dataChanged(this->index(index, 0), this->index(index, kColumnCount - 1));
        break;
    case CContactList::Change::Removing:
        beginRemoveRows({}, index, index);
        break;
    case CContactList::Change::Removed:
        endRemoveRows();
        break;
    case CContactList::Change::Reset:
        beginResetModel();
        endResetModel();
        break;
    }
}

int CContactTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list_.Count();
}

int CContactTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QString CContactTableModel::TimeText(double seconds) {
    // "2024-05-01 10:15:00.250", UTC.
    std::string iso = contactfiles::IsoTime(seconds);
    if (iso.empty())
        return {};
    iso[10] = ' ';
    iso.pop_back();
    return Text(iso);
}

QString CContactTableModel::MetresText(double metres) {
    return std::isfinite(metres) ? QString::number(metres, 'f', 2) : QString();
}

QVariant CContactTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= list_.Count())
        return {};
    const Contact& c = list_.At(index.row());
    if (role == Qt::BackgroundRole && c.kind == ContactKind::Proposed)
        return QBrush(QColor(255, 244, 200));
    if (role == Qt::TextAlignmentRole)
        return index.column() == kNote || index.column() == kClass || index.column() == kRecording
                   ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                   : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case kNumber:
        return c.number;
    case kKind:
        return c.kind == ContactKind::Contact ? QStringLiteral("Contact")
               : c.kind == ContactKind::Event ? QStringLiteral("Event")
                                              : QStringLiteral("Proposed");
    case kTime:
        return TimeText(c.time);
    case kSide:
        return Text(std::string(SideName(c.side)));
    case kLatitude:
        if (!c.position)
            return QStringLiteral("no position");
        return CPositionFormat::Degrees(c.position->latitude, CPositionFormat::Latitude, format_);
    case kLongitude:
        if (!c.position)
            return QString();
        return CPositionFormat::Degrees(c.position->longitude, CPositionFormat::Longitude, format_);
    case kSlant:
        return MetresText(c.slantRange);
    case kGround:
        return MetresText(c.groundRange);
    case kHeight:
        return MetresText(c.height);
    case kDistance:
        return MetresText(c.distance);
    case kClass:
        return Text(c.classification);
    case kNote:
        return Text(c.note);
    case kRecording:
        return Text(c.recording);
    default:
        return {};
    }
}

QVariant CContactTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const kHeaders[kColumnCount] = {
        "No.",        "Kind",       "Time (UTC)",   "Side",  "Latitude", "Longitude", "Slant (m)",
        "Ground (m)", "Height (m)", "Distance (m)", "Class", "Note",     "Recording"};
    return section >= 0 && section < kColumnCount ? QString::fromLatin1(kHeaders[section]) : QVariant();
}

Qt::ItemFlags CContactTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && (index.column() == kClass || index.column() == kNote))
        f |= Qt::ItemIsEditable;
    return f;
}

bool CContactTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= list_.Count())
        return false;
    const int number = list_.At(index.row()).number;
    const std::string text = contactfiles::CleanText(value.toString().toStdString());
    if (index.column() == kNote)
        return list_.SetNote(number, text);
    if (index.column() == kClass) {
        if (!text.empty() && !list_.AddClass(text))
            return false;
        return list_.SetClassification(number, text);
    }
    return false;
}
