#include "contacts/ContactTableModel.h"

#include <QBrush>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using M = CContactTableModel;

TEST(ContactTableModel, RowsFollowTheListAndShowItsFieldsInThePositionListsFormat) {
    CContactList list;
    M model(list);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    Contact c;
    c.time = 1714558500.25;
    c.side = geo::Side::Port;
    c.position = geo::GeoPoint{-33.5, 151.25};
    c.slantRange = 40.125;
    c.height = Contact::kNone;
    list.Add(c);
    Contact blind;
    blind.kind = ContactKind::Event;
    list.Add(blind);
    list.AddProposed(c);
    EXPECT_EQ(inserted.count(), 3);
    ASSERT_EQ(model.rowCount(), 3);
    const auto text = [&](int row, int column) {
        return model.index(row, column).data().toString().toStdString();
    };
    EXPECT_EQ(text(0, M::kNumber), "1");
    EXPECT_EQ(text(0, M::kKind), "Contact");
    EXPECT_EQ(text(0, M::kTime), "2024-05-01 10:15:00.250");
    EXPECT_EQ(text(0, M::kSide), "Port");
    EXPECT_EQ(text(0, M::kSlant), "40.13");
    EXPECT_EQ(text(0, M::kHeight), "");
    EXPECT_EQ(text(1, M::kKind), "Event");
    EXPECT_EQ(text(1, M::kLatitude), "no position");
    EXPECT_EQ(text(2, M::kKind), "Proposed");
    EXPECT_TRUE(model.index(2, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(model.index(0, 0).data(Qt::BackgroundRole).isValid());

    // Decimal degrees: south and east by their letters.
    model.SetPositionFormat(1);
    EXPECT_NE(text(0, M::kLatitude).find("33.5"), std::string::npos);
    EXPECT_NE(text(0, M::kLatitude).find('S'), std::string::npos);
    EXPECT_NE(text(0, M::kLongitude).find("151.25"), std::string::npos);
    EXPECT_NE(text(0, M::kLongitude).find('E'), std::string::npos);
    model.SetPositionFormat(0); // degrees, minutes and seconds
    EXPECT_NE(text(0, M::kLatitude).find("33 : 30 : 00"), std::string::npos) << text(0, M::kLatitude);

    list.Remove(2);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(text(1, M::kNumber), "3");
}

TEST(ContactTableModel, OnlyClassAndNoteAreEditedAndANewClassJoinsTheList) {
    CContactList list;
    M model(list);
    list.Add(Contact{});
    for (int column = 0; column < M::kColumnCount; ++column) {
        const bool editable = column == M::kClass || column == M::kNote;
        EXPECT_EQ(bool(model.flags(model.index(0, column)) & Qt::ItemIsEditable), editable) << column;
        EXPECT_EQ(model.setData(model.index(0, column), QStringLiteral("x"), Qt::EditRole), editable)
            << column;
    }
    ASSERT_TRUE(
        model.setData(model.index(0, M::kNote), QString::fromUtf8("M\u00e5l\u00f8y, 3 m"), Qt::EditRole));
    EXPECT_EQ(list.At(0).note, "M\xC3\xA5l\xC3\xB8y, 3 m");
    ASSERT_TRUE(model.setData(model.index(0, M::kClass), QStringLiteral("Shipping container"), Qt::EditRole));
    EXPECT_EQ(list.At(0).classification, "Shipping container");
    EXPECT_EQ(list.Classes().back(), "Shipping container");
    EXPECT_FALSE(model.setData(model.index(0, M::kClass), QStringLiteral("a;b"), Qt::EditRole));
    EXPECT_EQ(list.At(0).classification, "Shipping container");
}

} // namespace
