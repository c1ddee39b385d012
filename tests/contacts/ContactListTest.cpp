#include "contacts/ContactList.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

Contact Entry(ContactKind kind, int number = 0) {
    Contact c;
    c.kind = kind;
    c.number = number;
    return c;
}

struct Recorder {
    std::vector<std::pair<CContactList::Change, int>> seen;
    void Attach(CContactList& list) {
        list.AddListener(
            [this](CContactList::Change change, int index) { seen.emplace_back(change, index); });
    }
};

TEST(ContactList, NumbersFollowOneAnotherAndStayWithTheirEntries) {
    CContactList list;
    EXPECT_EQ(list.Add(Entry(ContactKind::Contact, 99)), 1); // its own number is ignored
    EXPECT_EQ(list.Add(Entry(ContactKind::Event)), 2);
    EXPECT_EQ(list.AddProposed(Entry(ContactKind::Contact)), 3);
    EXPECT_TRUE(list.Remove(2));
    EXPECT_EQ(list.Add(Entry(ContactKind::Contact)), 4); // a number is never given twice
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf(4), 2);
    EXPECT_EQ(list.IndexOf(2), -1);
    EXPECT_EQ(list.Find(3)->kind, ContactKind::Proposed);
    EXPECT_FALSE(list.Remove(2));
}

TEST(ContactList, OnlyProposedEntriesAreAcceptedOrRejected) {
    struct Case {
        ContactKind kind;
        bool accept; // else reject
        bool done;
        int countAfter;
        ContactKind kindAfter;
    };
    const Case cases[] = {
        {ContactKind::Proposed, true, true, 1, ContactKind::Contact},
        {ContactKind::Proposed, false, true, 0, ContactKind::Proposed},
        {ContactKind::Contact, true, false, 1, ContactKind::Contact},
        {ContactKind::Contact, false, false, 1, ContactKind::Contact},
        {ContactKind::Event, true, false, 1, ContactKind::Event},
        {ContactKind::Event, false, false, 1, ContactKind::Event},
    };
    for (const Case& c : cases) {
        CContactList list;
        const int number = list.Add(Entry(c.kind));
        Recorder recorder;
        recorder.Attach(list);
        EXPECT_EQ(c.accept ? list.Accept(number) : list.Reject(number), c.done);
        ASSERT_EQ(list.Count(), c.countAfter);
        if (c.countAfter == 1) {
            EXPECT_EQ(list.At(0).kind, c.kindAfter);
            EXPECT_EQ(list.At(0).number, number);
        }
        EXPECT_EQ(recorder.seen.empty(), !c.done);
        EXPECT_FALSE(c.accept ? list.Accept(number + 1) : list.Reject(number + 1));
    }
}

TEST(ContactList, ListenersHearEveryChangeWithItsRowAndARemovalBeforeAndAfter) {
    CContactList list;
    Recorder a, b;
    a.Attach(list);
    b.Attach(list);
    list.Add(Entry(ContactKind::Contact));
    list.Add(Entry(ContactKind::Contact));
    list.SetNote(2, "n");
    list.Remove(1);
    using C = CContactList::Change;
    const std::vector<std::pair<C, int>> expected{
        {C::Added, 0}, {C::Added, 1}, {C::Changed, 1}, {C::Removing, 0}, {C::Removed, 0}};
    EXPECT_EQ(a.seen, expected);
    EXPECT_EQ(b.seen, expected);
    EXPECT_FALSE(list.SetClassification(7, "x"));
    EXPECT_EQ(a.seen.size(), expected.size());
}

TEST(ContactList, AResetKeepsNumbersInOrderDropsRepeatsAndContinuesAfterTheHighest) {
    CContactList list;
    list.Reset({Entry(ContactKind::Contact, 7), Entry(ContactKind::Event, 3), Entry(ContactKind::Contact, 0),
                Entry(ContactKind::Proposed, 7), Entry(ContactKind::Contact, -2),
                Entry(ContactKind::Event, 12)});
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.At(0).number, 3);
    EXPECT_EQ(list.At(1).number, 7);
    EXPECT_EQ(list.At(1).kind, ContactKind::Contact); // the first of the two sevens
    EXPECT_EQ(list.At(2).number, 12);
    EXPECT_EQ(list.Add(Entry(ContactKind::Contact)), 13);
    list.Reset({});
    EXPECT_EQ(list.Add(Entry(ContactKind::Contact)), 1);
}

TEST(ContactList, TheOperatorExtendsTheClassesButNotWithRepeatsOrUnkeepableNames) {
    CContactList list;
    const std::size_t before = list.Classes().size();
    EXPECT_TRUE(list.AddClass("Boulder field"));
    EXPECT_TRUE(list.AddClass("WRECK")); // known already, letter case aside
    EXPECT_FALSE(list.AddClass(""));
    EXPECT_FALSE(list.AddClass("a;b"));
    EXPECT_FALSE(list.AddClass("tab\there"));
    EXPECT_FALSE(list.AddClass(std::string(CContactList::kMaxClassLength + 1, 'x')));
    EXPECT_TRUE(list.AddClass(std::string(CContactList::kMaxClassLength, 'x')));
    ASSERT_EQ(list.Classes().size(), before + 2);
    EXPECT_EQ(list.Classes()[before], "Boulder field");
}

} // namespace
