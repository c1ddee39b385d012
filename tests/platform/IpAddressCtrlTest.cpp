#include "platform/IpAddressCtrl.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(IpAddressCtrl, AddressHasTheFirstFieldInTheMostSignificantByte) {
    CIpAddressCtrl ip;
    EXPECT_TRUE(ip.IsBlank());
    std::uint32_t address = 1;
    EXPECT_EQ(ip.GetAddress(address), 0);
    EXPECT_EQ(address, 0u);

    ip.SetAddress(0xC0A80114u);
    EXPECT_EQ(ip.GetFieldText(0), QStringLiteral("192"));
    EXPECT_EQ(ip.GetFieldText(3), QStringLiteral("20"));
    EXPECT_EQ(ip.GetAddress(address), 4);
    EXPECT_EQ(address, 0xC0A80114u);
    EXPECT_FALSE(ip.IsBlank());

    ip.SetAddress(127, 0, 0, 1);
    ip.GetAddress(address);
    EXPECT_EQ(address, 0x7F000001u);

    ip.ClearAddress();
    EXPECT_TRUE(ip.IsBlank());
    EXPECT_EQ(ip.GetAddress(address), 0);
}

TEST(IpAddressCtrl, BlankFieldsCountAsZeroAndAreNotCounted) {
    CIpAddressCtrl ip;
    ip.Field(0)->setText("10");
    ip.Field(3)->setText("7");
    std::uint32_t address = 0;
    EXPECT_EQ(ip.GetAddress(address), 2);
    EXPECT_EQ(address, 0x0A000007u);
    ip.SetAddress(300, -1, 0, 255); // out of range values are held to 0..255
    ip.GetAddress(address);
    EXPECT_EQ(address, 0xFF0000FFu);
}

// Typing goes to whichever field has the focus, as the operator's keys would.
class IpAddressCtrlTyping : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(ip);
        layout->addWidget(next);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ip->SetFieldFocus(0);
    }
    void Type(const QString& keys) {
        for (QChar key : keys) {
            QWidget* target = window.focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, key.toLatin1());
        }
    }
    void Press(Qt::Key key) { QTest::keyClick(window.focusWidget(), key); }
    QString Fields() const {
        return QStringList{ip->GetFieldText(0), ip->GetFieldText(1), ip->GetFieldText(2), ip->GetFieldText(3)}
            .join('|');
    }
    QWidget window;
    CIpAddressCtrl* ip = new CIpAddressCtrl(&window);
    QLineEdit* next = new QLineEdit(&window);
};

TEST_F(IpAddressCtrlTyping, DotsAndThirdDigitsMoveToTheNextField) {
    Type("192.168.1.20");
    EXPECT_EQ(Fields(), QStringLiteral("192|168|1|20"));
    std::uint32_t address = 0;
    EXPECT_EQ(ip->GetAddress(address), 4);
    EXPECT_EQ(address, 0xC0A80114u);
}

TEST_F(IpAddressCtrlTyping, ThreeDigitsMoveOnWithoutADot) {
    Type("1921681");
    EXPECT_EQ(Fields(), QStringLiteral("192|168|1|"));
    EXPECT_EQ(window.focusWidget(), ip->Field(2));
}

TEST_F(IpAddressCtrlTyping, ValuesAbove255ClampAndOtherCharactersAreRefused) {
    Type("300");
    EXPECT_EQ(ip->GetFieldText(0), QStringLiteral("255"));
    Type("4x2-");
    EXPECT_EQ(ip->GetFieldText(1), QStringLiteral("42"));
}

TEST_F(IpAddressCtrlTyping, DotInABlankFieldStaysAndBackspaceReturnsToThePreviousField) {
    Type(".");
    EXPECT_EQ(window.focusWidget(), ip->Field(0));
    Type("10.");
    EXPECT_EQ(window.focusWidget(), ip->Field(1));
    Press(Qt::Key_Backspace); // empty field, cursor at its start
    EXPECT_EQ(window.focusWidget(), ip->Field(0));
    Press(Qt::Key_Backspace);
    EXPECT_EQ(ip->GetFieldText(0), QStringLiteral("1"));
}

TEST_F(IpAddressCtrlTyping, TheLastFieldDoesNotMoveOn) {
    ip->SetFieldFocus(3);
    Type("123.4");
    EXPECT_EQ(window.focusWidget(), ip->Field(3));
    EXPECT_EQ(ip->GetFieldText(3), QStringLiteral("123"));
}

} // namespace
