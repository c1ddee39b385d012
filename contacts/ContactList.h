#pragma once
// The contact list: every contact, event and proposed contact of the session, in the order they
// were made (so in the order of their numbers), each with a number of its own (the next after the highest
// ever given). Proposed entries come from the detector; the operator accepts one (it becomes a contact,
// keeping its number) or rejects it (it goes). Whoever shows or stores the list listens for changes.
//
// Plain C++: the Contacts window's table model, the files and the waterfall marks all read it.

#include "contacts/Contact.h"

#include <functional>
#include <string>
#include <vector>

class CContactList {
public:
    // Removing comes while the entry is still at its row, Removed once it has gone.
    enum class Change { Added, Changed, Removing, Removed, Reset };
    // index: the entry's row; -1 for Reset.
    using Listener = std::function<void(Change, int index)>;

    // The classes every list starts with; the operator adds more.
    static const std::vector<std::string>& DefaultClasses();

    CContactList();

    // Adds the entry with the next number (its own number is ignored) and returns that number.
    // A Proposed entry through Add stays proposed.
    int Add(Contact contact);
    // The detector's way in: the entry becomes a proposed one whatever its kind.
    int AddProposed(Contact contact);
    // A proposed entry becomes a contact; false when number is no proposed entry.
    bool Accept(int number);
    // A proposed entry goes; false when number is no proposed entry.
    bool Reject(int number);
    // Any entry goes; false when there is none of that number.
    bool Remove(int number);
    // Replaces everything (a list read back from its file), in the order of their numbers, which
    // are kept; the next number follows the highest; entries with a number already taken or
    // below 1 are left out.
    void Reset(std::vector<Contact> entries);

    // The operator's fields; false when there is no such entry.
    bool SetClassification(int number, const std::string& text);
    bool SetNote(int number, const std::string& text);
    bool SetHeight(int number, double metres);
    bool SetDistance(int number, double metres);
    bool SetChip(int number, const std::string& file);

    int Count() const { return static_cast<int>(entries_.size()); }
    const Contact& At(int index) const { return entries_[static_cast<std::size_t>(index)]; }
    const std::vector<Contact>& Entries() const { return entries_; }
    // The row of the entry with that number, -1 for none.
    int IndexOf(int number) const;
    const Contact* Find(int number) const;
    int NextNumber() const { return next_; }

    const std::vector<std::string>& Classes() const { return classes_; }
    // Adds a class at the end unless it is empty, too long, holds a control character or ';', or
    // is known already (letter case aside); true when the list has it afterwards.
    bool AddClass(const std::string& name);
    static constexpr std::size_t kMaxClassLength = 40;

    // More than one party listens (window model, files, marks): each gets every change.
    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }

private:
    template <typename Edit> bool EditEntry(int number, Edit edit);
    void Notify(Change change, int index);

    std::vector<Contact> entries_;
    int next_ = 1;
    std::vector<std::string> classes_;
    std::vector<Listener> listeners_;
};
