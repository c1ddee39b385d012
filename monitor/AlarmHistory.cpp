#include "monitor/AlarmHistory.h"

#include <algorithm>

using namespace alarmtables;

std::size_t CAlarmHistory::KeyHash::operator()(const Key& k) const {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (std::int32_t v : {k.code, k.sensorId, k.param1, k.param2})
        h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001B3ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

void CAlarmHistory::Add(AlarmEntry entry) {
    const auto index = static_cast<std::uint32_t>(entries_.size());
    const bool open = entry.status != STATUS_CLEARED;
    const Key key = KeyOf(entry);
    entry.hidden = 0;
    entries_.push_back(std::move(entry));
    shown_.push_back(index);
    if (open)
        open_[key].push_back(index);
}

int CAlarmHistory::ClearMatching(const AlarmEntry& keyEntry, IAlarmActions& actions) {
    const auto it = open_.find(KeyOf(keyEntry));
    if (it == open_.end())
        return 0;
    // Taken out first: lowering the indicator may run code that adds entries.
    std::vector<std::uint32_t> matching = std::move(it->second);
    open_.erase(it);
    for (std::uint32_t index : matching) {
        AlarmEntry& e = entries_[index];
        const bool wasActive = e.status == STATUS_ACTIVE;
        e.status = STATUS_CLEARED;
        if (wasActive)
            actions.LowerAlarmIndicator();
    }
    return static_cast<int>(matching.size());
}

void CAlarmHistory::Reopen(std::uint32_t index) {
    open_[KeyOf(entries_[index])].push_back(index);
}

std::vector<std::uint32_t> CAlarmHistory::VisitOrder(std::vector<int> rows) const {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::uint32_t> order;
    order.reserve(rows.size());
    for (int row : rows)
        if (row >= 0 && static_cast<std::size_t>(row) < shown_.size())
            order.push_back(static_cast<std::uint32_t>(EntryOfRow(static_cast<std::size_t>(row))));
    return order;
}

int CAlarmHistory::Acknowledge(std::vector<int> rows, IAlarmActions& actions) {
    const auto order = VisitOrder(std::move(rows));
    for (std::uint32_t index : order) {
        AlarmEntry& e = entries_[index];
        if (e.type == TYPE_STATUS)
            continue;
        const bool wasCleared = e.status == STATUS_CLEARED;
        e.status = STATUS_ACKNOWLEDGED;
        if (wasCleared)
            Reopen(index);
        // Once per acknowledgement, whatever the status was: the operator's word counts.
        actions.LowerAlarmIndicator();
    }
    return static_cast<int>(order.size());
}

int CAlarmHistory::Disable(std::vector<int> rows, IAlarmActions& actions) {
    const auto order = VisitOrder(std::move(rows));
    for (std::uint32_t index : order) {
        AlarmEntry& e = entries_[index];
        if (e.type == TYPE_STATUS || e.status == STATUS_DISABLED)
            continue;
        if (e.status == STATUS_ACTIVE || e.status == STATUS_ACKNOWLEDGED) {
            actions.LowerAlarmIndicator();
            e.status = STATUS_DISABLED;
        }
        actions.SendAlarm(e.code, 0); // also for a Cleared entry, which stays Cleared
    }
    return static_cast<int>(order.size());
}

int CAlarmHistory::Enable(std::vector<int> rows, IAlarmActions& actions) {
    const auto order = VisitOrder(std::move(rows));
    for (std::uint32_t index : order) {
        AlarmEntry& e = entries_[index];
        if (e.type == TYPE_STATUS || e.status == STATUS_ACKNOWLEDGED)
            continue;
        if (e.status == STATUS_DISABLED)
            e.status = STATUS_ACKNOWLEDGED;
        actions.SendAlarm(e.code, 1); // Active and Cleared entries keep their status
    }
    return static_cast<int>(order.size());
}

void CAlarmHistory::Cleanup() {
    shown_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        AlarmEntry& e = entries_[i];
        if (e.status != STATUS_ACTIVE)
            e.hidden = 1;
        if (e.hidden != 1)
            shown_.push_back(static_cast<std::uint32_t>(i));
    }
}

void CAlarmHistory::ShowHistory() {
    shown_.resize(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        entries_[i].hidden = 0;
        shown_[i] = static_cast<std::uint32_t>(i);
    }
}

std::size_t CAlarmHistory::BookkeepingBytes() const {
    std::size_t bytes = entries_.capacity() * sizeof(AlarmEntry) + shown_.capacity() * sizeof(std::uint32_t);
    for (const auto& [key, list] : open_)
        bytes += sizeof(key) + sizeof(list) + list.capacity() * sizeof(std::uint32_t);
    return bytes;
}
