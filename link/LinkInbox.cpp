#include "link/LinkInbox.h"

#include "platform/WindowMessage.h"

#include <cstring>

CLinkInbox::CLinkInbox(QObject* target) : target_(target), copy_(new std::uint8_t[kSlotSize]) {
    records_.entries.Init(kSlotSize, kRecordSlots);
    statuses_.entries.Init(kSlotSize, kStatusSlots);
}

void CLinkInbox::RecordCallback(void* context, const std::uint8_t* bytes, std::uint32_t length) {
    auto* inbox = static_cast<CLinkInbox*>(context);
    inbox->Deliver(inbox->records_, bytes, length);
}

void CLinkInbox::StatusCallback(void* context, const std::uint8_t* bytes, std::uint32_t length) {
    auto* inbox = static_cast<CLinkInbox*>(context);
    inbox->Deliver(inbox->statuses_, bytes, length);
}

void CLinkInbox::Deliver(Queue& queue, const std::uint8_t* bytes, std::uint32_t length) {
    if (bytes == nullptr || length == 0)
        return;
    std::lock_guard guard(lock_);
    // A delivery too long for a slot is refused whole; with nothing queued nothing is posted.
    if (queue.entries.Push(bytes, length) != nullptr && !queue.posted)
        PostLocked(queue);
}

// Inside the lock, so a message can never overtake its entry.
void CLinkInbox::PostLocked(Queue& queue) {
    queue.posted = PostMessage(target_, queue.message);
}

bool CLinkInbox::Take(Queue& queue) {
    std::lock_guard guard(lock_);
    const RecordQueue::Slot* slot = queue.entries.Pop();
    if (slot == nullptr)
        return false;
    std::memcpy(copy_.get(), slot->bytes, slot->length);
    copyLength_ = slot->length;
    return true;
}

void CLinkInbox::BeginTurn(Lane lane) {
    std::lock_guard guard(lock_);
    Of(lane).posted = false;
}

bool CLinkInbox::Waiting(Lane lane) {
    std::lock_guard guard(lock_);
    return Of(lane).entries.Count() > 0;
}

void CLinkInbox::EndTurn(Lane lane) {
    std::lock_guard guard(lock_);
    Queue& queue = Of(lane);
    if (queue.entries.Count() > 0 && !queue.posted)
        PostLocked(queue);
}

bool CLinkInbox::Posted(Lane lane) {
    std::lock_guard guard(lock_);
    return Of(lane).posted;
}
