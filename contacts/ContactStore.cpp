#include "contacts/ContactStore.h"

#include "contacts/ContactFiles.h"
#include "settings/AtomicFile.h"
#include "userdirs/UserDirs.h"

#include <QBuffer>
#include <QFile>

namespace {

// A list file holds at most this much; anything larger is no list the console wrote.
constexpr qint64 kMaxListBytes = 256LL * 1024 * 1024;

} // namespace

CContactStore::CContactStore(CContactList& list, std::string folder)
    : list_(list), folder_(std::move(folder)) {
    list_.AddListener([this](CContactList::Change change, int index) { OnChange(change, index); });
}

bool CContactStore::Load() {
    skipped_ = 0;
    QFile file(QString::fromStdString(folder_ + contactfiles::kCsvName));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxListBytes)
        return false;
    const QByteArray bytes = file.readAll();
    auto result = contactfiles::ReadCsv(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    skipped_ = result.skippedRows;
    loading_ = true;
    list_.Reset(std::move(result.entries));
    loading_ = false;
    return true;
}

void CContactStore::OnChange(CContactList::Change change, int index) {
    if (change == CContactList::Change::Removing) {
        // A rejected proposal leaves nothing behind; a deleted contact's chip goes with it.
        const Contact& gone = list_.At(index);
        if (contactfiles::IsChipName(gone.chip))
            QFile::remove(QString::fromStdString(folder_ + gone.chip));
        return;
    }
    if (loading_)
        return;
    stale_ = true;
    if (!schedule_) {
        Flush();
        return;
    }
    if (!scheduled_) {
        scheduled_ = true;
        schedule_([this] { Flush(); });
    }
}

bool CContactStore::Flush() {
    scheduled_ = false;
    if (!stale_)
        return true;
    if (writer_ != nullptr) {
        writer_->Submit(folder_, list_.Entries());
        stale_ = false;
        return true;
    }
    const bool ok = CContactWriter::WriteFiles(folder_, list_.Entries());
    stale_ = !ok;
    return ok;
}

void CContactStore::SetBackgroundWriting(bool on) {
    if (on && writer_ == nullptr)
        writer_ = std::make_unique<CContactWriter>();
    else if (!on)
        writer_.reset(); // writes what it has first
}

bool CContactStore::FlushAndWait() {
    const bool handed = Flush();
    return writer_ != nullptr ? writer_->WaitIdle() : handed;
}

bool CContactStore::SaveChip(int number, const QImage& chip) {
    if (list_.Find(number) == nullptr || chip.isNull())
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!chip.save(&buffer, "PNG"))
        return false;
    userdirs::MakeFolders(folder_);
    const std::string name = contactfiles::ChipName(number);
    if (!WriteFileAtomically(folder_ + name, std::string_view(png.constData(), std::size_t(png.size()))))
        return false;
    return list_.SetChip(number, name);
}

std::string CContactStore::ChipPath(const Contact& contact) const {
    return contactfiles::IsChipName(contact.chip) ? folder_ + contact.chip : std::string();
}

QImage CContactStore::LoadChip(const Contact& contact) const {
    const std::string path = ChipPath(contact);
    return path.empty() ? QImage() : QImage(QString::fromStdString(path), "PNG");
}
