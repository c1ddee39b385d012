#include "contacts/ContactList.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

bool SameLetters(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

const std::vector<std::string>& CContactList::DefaultClasses() {
    static const std::vector<std::string> classes{"Unknown",  "Wreck", "Debris", "Rock",
                                                  "Pipeline", "Cable", "Anchor", "Mine-like"};
    return classes;
}

CContactList::CContactList() : classes_(DefaultClasses()) {}

int CContactList::Add(Contact contact) {
    contact.number = next_++;
    entries_.push_back(std::move(contact));
    Notify(Change::Added, Count() - 1);
    return entries_.back().number;
}

int CContactList::AddProposed(Contact contact) {
    contact.kind = ContactKind::Proposed;
    return Add(std::move(contact));
}

bool CContactList::Accept(int number) {
    const int index = IndexOf(number);
    if (index < 0 || entries_[std::size_t(index)].kind != ContactKind::Proposed)
        return false;
    entries_[std::size_t(index)].kind = ContactKind::Contact;
    Notify(Change::Changed, index);
    return true;
}

bool CContactList::Reject(int number) {
    const Contact* entry = Find(number);
    if (entry == nullptr || entry->kind != ContactKind::Proposed)
        return false;
    return Remove(number);
}

bool CContactList::Remove(int number) {
    const int index = IndexOf(number);
    if (index < 0)
        return false;
    // A table model must announce a row before it goes.
    Notify(Change::Removing, index);
    entries_.erase(entries_.begin() + index);
    Notify(Change::Removed, index);
    return true;
}

void CContactList::Reset(std::vector<Contact> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Contact& a, const Contact& b) { return a.number < b.number; });
    entries_.clear();
    next_ = 1;
    for (Contact& entry : entries) {
        if (entry.number < 1 || (!entries_.empty() && entries_.back().number == entry.number))
            continue;
        next_ = entry.number + 1;
        entries_.push_back(std::move(entry));
    }
    Notify(Change::Reset, -1);
}

template <typename Edit> bool CContactList::EditEntry(int number, Edit edit) {
    const int index = IndexOf(number);
    if (index < 0)
        return false;
    edit(entries_[std::size_t(index)]);
    Notify(Change::Changed, index);
    return true;
}

bool CContactList::SetClassification(int number, const std::string& text) {
    return EditEntry(number, [&](Contact& c) { c.classification = text; });
}

bool CContactList::SetNote(int number, const std::string& text) {
    return EditEntry(number, [&](Contact& c) { c.note = text; });
}

bool CContactList::SetHeight(int number, double metres) {
    return EditEntry(number, [&](Contact& c) { c.height = metres; });
}

bool CContactList::SetDistance(int number, double metres) {
    return EditEntry(number, [&](Contact& c) { c.distance = metres; });
}

bool CContactList::SetChip(int number, const std::string& file) {
    return EditEntry(number, [&](Contact& c) { c.chip = file; });
}

int CContactList::IndexOf(int number) const {
    // Entries stay in the order of their numbers.
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), number,
                                     [](const Contact& c, int n) { return c.number < n; });
    return it != entries_.end() && it->number == number ? static_cast<int>(it - entries_.begin()) : -1;
}

const Contact* CContactList::Find(int number) const {
    const int index = IndexOf(number);
    return index < 0 ? nullptr : &entries_[std::size_t(index)];
}

bool CContactList::AddClass(const std::string& name) {
    if (name.empty() || name.size() > kMaxClassLength)
        return false;
    // The classes are kept as one ';'-separated setting.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ';')
            return false;
    for (const std::string& known : classes_)
        if (SameLetters(known, name))
            return true;
    classes_.push_back(name);
    return true;
}

void CContactList::Notify(Change change, int index) {
    for (const Listener& listener : listeners_)
        listener(change, index);
}
