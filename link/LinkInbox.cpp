#include "link/LinkInbox.h"

#include "platform/WindowMessage.h"

#include <cstring>

CLinkInbox::CLinkInbox(QObject* target) : target_(target), copy_(new std::uint8_t[kSlotSize]) {
    records_.Init(kSlotSize, kRecordSlots);
    statuses_.Init(kSlotSize, kStatusSlots);
}

void CLinkInbox::RecordCallback(void* context, const std::uint8_t* bytes, std::uint32_t length) {
    auto* inbox = static_cast<CLinkInbox*>(context);
    inbox->Deliver(inbox->records_, WM_LINK_RECORD, bytes, length);
}

void CLinkInbox::StatusCallback(void* context, const std::uint8_t* bytes, std::uint32_t length) {
    auto* inbox = static_cast<CLinkInbox*>(context);
    inbox->Deliver(inbox->statuses_, WM_LINK_STATUS, bytes, length);
}

void CLinkInbox::Deliver(RecordQueue& queue, unsigned message, const std::uint8_t* bytes,
                         std::uint32_t length) {
    if (bytes == nullptr || length == 0)
        return;
    std::lock_guard guard(lock_);
    // A delivery too long for a slot is refused whole; with nothing queued nothing is posted.
    if (queue.Push(bytes, length) != nullptr)
        PostMessage(target_, message);
}

bool CLinkInbox::Take(RecordQueue& queue) {
    std::lock_guard guard(lock_);
    const RecordQueue::Slot* slot = queue.Pop();
    if (slot == nullptr)
        return false;
    std::memcpy(copy_.get(), slot->bytes, slot->length);
    copyLength_ = slot->length;
    return true;
}
