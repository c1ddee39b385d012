#include "contacts/ContactsDlg.h"
#include "contacts/ContactIds.h"
#include "contacts/ContactStore.h"
#include "platform/testing/TestDoubles.h"

#include <QAbstractButton>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::testing::DialogScript;

TEST(ContactsDlg, AcceptRejectAndDeleteActOnTheSelectedRowsDeleteOnlyAfterAYes) {
    QTemporaryDir dir;
    CContactList list;
    CContactStore store(list, dir.path().toStdString() + "/");
    CContactsDlg window(list, store);
    ASSERT_TRUE(window.Create());
    for (int i = 0; i < 4; ++i)
        list.AddProposed(Contact{});
    list.Add(Contact{});
    const auto press = [&](int id) { qobject_cast<QAbstractButton*>(window.GetDlgItem(id))->click(); };

    window.SelectNumber(1);
    press(IDC_CONTACT_ACCEPT);
    EXPECT_EQ(list.Find(1)->kind, ContactKind::Contact);
    window.SelectNumber(2);
    press(IDC_CONTACT_REJECT);
    EXPECT_EQ(list.Find(2), nullptr);
    window.SelectNumber(5); // a contact: reject leaves it
    press(IDC_CONTACT_REJECT);
    EXPECT_NE(list.Find(5), nullptr);

    window.SelectNumber(3);
    DialogScript().QueueMessageBoxAnswer(IDNO);
    press(IDC_CONTACT_DELETE);
    EXPECT_NE(list.Find(3), nullptr);
    DialogScript().QueueMessageBoxAnswer(IDYES);
    press(IDC_CONTACT_DELETE);
    EXPECT_EQ(list.Find(3), nullptr);
    EXPECT_EQ(list.Count(), 3);
}

TEST(ContactsDlg, TheClassesTheOperatorAddedComeBackFromTheSettings) {
    CContactList list;
    list.AddClass("Boulder field");
    list.AddClass("Trawl door");
    CExtraSettings extras(std::string{});
    CContactsDlg::StoreClasses(list, extras);
    EXPECT_EQ(extras.Text(CContactsDlg::kClassesKey, ""),
              "Boulder field;Trawl door"); // the defaults are not kept
    CContactList again;
    CContactsDlg::RestoreClasses(again, extras);
    EXPECT_EQ(again.Classes(), list.Classes());
}

} // namespace
