#include "platform/DialogBuilder.h"
#include "platform/ComboBox.h"
#include "platform/DialogUnits.h"
#include "platform/IpAddressCtrl.h"
#include "platform/ListCtrl.h"
#include "platform/SliderCtrl.h"
#include "platform/TabCtrl.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

DialogTemplate OneControl(ControlTemplate control) {
    DialogTemplate dialog;
    dialog.size = {200, 100};
    dialog.controls.push_back(std::move(control));
    return dialog;
}

// Builds a template on a fresh host widget.
struct Built {
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    std::vector<QWidget*> controls;

    explicit Built(const DialogTemplate& dialog, const CDialogBuilder& builder = {}) {
        controls = builder.Build(dialog, host.get());
    }
    template <class T> T* At(std::size_t i) const { return dynamic_cast<T*>(controls.at(i)); }
};

TEST(DialogBuilder, EveryKindGetsItsWidgetAtThePixelsOfItsDialogUnits) {
    struct Case {
        const char* name;
        ControlTemplate control;
        QRect pixels; // worked out by hand: x * 6 / 4 and y * 13 / 8, halves rounded up
        bool (*isExpectedType)(QWidget*);
    };
    const Case cases[] = {
        {"push button",
         dlg::PushButton("Record", 1000, {8, 7, 41, 34}),
         {12, 11, 62, 55},
         [](QWidget* w) { return qobject_cast<QPushButton*>(w) != nullptr; }},
        {"check box",
         dlg::AutoCheckBox("Roll", 1001, {23, 19, 28, 10}),
         {35, 31, 42, 16},
         [](QWidget* w) { return qobject_cast<QCheckBox*>(w) != nullptr; }},
        {"radio button",
         dlg::AutoRadioButton("One", 1002, {23, 33, 32, 10}),
         {35, 54, 48, 16},
         [](QWidget* w) { return qobject_cast<QRadioButton*>(w) != nullptr; }},
        {"group box",
         dlg::GroupBox("TCP/IP", IDC_STATIC, {15, 14, 141, 100}),
         {23, 23, 212, 163},
         [](QWidget* w) { return qobject_cast<QGroupBox*>(w) != nullptr; }},
        {"static",
         dlg::LText("Available Sensors:", IDC_STATIC, {31, 38, 59, 8}),
         {47, 62, 89, 13},
         [](QWidget* w) { return qobject_cast<QLabel*>(w) != nullptr; }},
        {"frame",
         dlg::Static("", IDC_STATIC, {82, 9, 216, 187}, SS_BLACKFRAME),
         {123, 15, 324, 304},
         [](QWidget* w) { return qobject_cast<QLabel*>(w) != nullptr; }},
        {"edit",
         dlg::EditText(1003, {86, 156, 23, 12}),
         {129, 254, 35, 20},
         [](QWidget* w) { return qobject_cast<QLineEdit*>(w) != nullptr; }},
        {"list view",
         dlg::ListView(1004, {13, 72, 251, 64}, LVS_REPORT),
         {20, 117, 377, 104},
         [](QWidget* w) { return qobject_cast<CListCtrl*>(w) != nullptr; }},
        {"tab control",
         dlg::TabControl(1005, {7, 213, 331, 203}),
         {11, 346, 497, 330},
         [](QWidget* w) { return qobject_cast<CTabCtrl*>(w) != nullptr; }},
        {"track bar",
         dlg::TrackBar(1006, {13, 22, 125, 25}, TBS_AUTOTICKS),
         {20, 36, 188, 41},
         [](QWidget* w) { return qobject_cast<CSliderCtrl*>(w) != nullptr; }},
        {"IP address",
         dlg::IpAddress(1007, {38, 39, 100, 15}),
         {57, 63, 150, 24},
         [](QWidget* w) { return qobject_cast<CIpAddressCtrl*>(w) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built built(OneControl(c.control));
        QWidget* widget = built.controls.at(0);
        EXPECT_TRUE(c.isExpectedType(widget));
        EXPECT_EQ(widget->geometry(), c.pixels);
        EXPECT_EQ(widget->parentWidget(), built.host.get());
        EXPECT_EQ(DlgItemId(widget), c.control.id);
        EXPECT_EQ(QFontInfo(widget->font()).family(), QStringLiteral("Liberation Sans"));
        EXPECT_EQ(widget->font().pixelSize(), DialogFont().pixelSize());
    }
}

TEST(DialogBuilder, ComboBoxKeepsItsNaturalHeightAndDropsToTheTemplateHeight) {
    Built built(OneControl(dlg::ComboBox(1021, {193, 18, 51, 146}, CBS_DROPDOWNLIST, {"a", "b"})));
    auto* combo = built.At<CComboBox>(0);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->geometry().topLeft(), QPoint(290, 29));
    EXPECT_EQ(combo->width(), 77);
    EXPECT_EQ(combo->height(), combo->sizeHint().height());
    // 146 units are 237 px; what the closed box does not take is list.
    const int expectedItems = (237 - combo->sizeHint().height()) / combo->fontMetrics().height();
    EXPECT_EQ(combo->maxVisibleItems(), expectedItems);
}

TEST(DialogBuilder, WindowStyleBitsMapToVisibilityEnablingAndFocus) {
    DialogTemplate dialog;
    dialog.controls = {
        dlg::PushButton("Tab stop", 1, {0, 0, 10, 10}),
        dlg::PushButton("No tab stop", 2, {0, 0, 10, 10}).Without(WS_TABSTOP),
        dlg::DefPushButton("OK - Disabled", 3, {0, 0, 10, 10}).Without(WS_VISIBLE).With(WS_DISABLED),
        dlg::LText("Label", 4, {0, 0, 10, 10}).With(WS_TABSTOP),
        dlg::EditText(5, {0, 0, 10, 10}),
        dlg::ListView(6, {0, 0, 10, 10}, LVS_REPORT).Without(WS_TABSTOP),
    };
    Built built(dialog);
    built.host->show();
    const auto& c = built.controls;
    EXPECT_TRUE(c[0]->isVisible());
    EXPECT_TRUE(c[2]->isHidden());
    EXPECT_FALSE(c[2]->isEnabled());
    EXPECT_TRUE(c[0]->isEnabled());
    EXPECT_EQ(c[0]->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(c[1]->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(c[3]->focusPolicy(), Qt::NoFocus); // statics never take the focus
    EXPECT_EQ(c[4]->focusPolicy(), Qt::StrongFocus);
    // A composite control passes the policy on to the part that takes the focus.
    EXPECT_EQ(built.At<CListCtrl>(5)->View()->focusPolicy(), Qt::ClickFocus);

    auto* def = built.At<QPushButton>(2);
    EXPECT_TRUE(def->isDefault());
    EXPECT_FALSE(def->autoDefault());
    EXPECT_FALSE(built.At<QPushButton>(0)->isDefault());
    EXPECT_FALSE(built.At<QPushButton>(0)->autoDefault());
}

TEST(DialogBuilder, ControlsAreCreatedInTemplateOrderWhichIsTheTabOrder) {
    DialogTemplate dialog;
    dialog.controls = {
        dlg::EditText(10, {0, 40, 10, 10}),
        dlg::PushButton("B", 11, {0, 0, 10, 10}),
        dlg::AutoCheckBox("C", 12, {0, 20, 10, 10}),
    };
    Built built(dialog);
    EXPECT_EQ(built.controls[0]->nextInFocusChain(), built.controls[1]);
    EXPECT_EQ(built.controls[1]->nextInFocusChain(), built.controls[2]);
    EXPECT_EQ(FindDlgItem(built.host.get(), 11), built.controls[1]);
    EXPECT_EQ(FindDlgItem<QCheckBox>(built.host.get(), 12), built.controls[2]);
    EXPECT_EQ(FindDlgItem(built.host.get(), 99), nullptr);
}

TEST(DialogBuilder, EditStylesLimitWhatCanBeTyped) {
    struct Case {
        const char* name;
        ControlTemplate control;
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"plain", dlg::EditText(1, {0, 0, 50, 12}), "12a3", "12a3"},
        {"digits only", dlg::EditText(1, {0, 0, 50, 12}, ES_NUMBER), "12a3 -4", "1234"},
        {"limited", dlg::EditText(1, {0, 0, 50, 12}).Limit(3), "12345", "123"},
        {"digits and limited", dlg::EditText(1, {0, 0, 50, 12}, ES_NUMBER).Limit(3), "9x8765", "987"},
        {"read-only", dlg::EditText(1, {0, 0, 50, 12}, ES_READONLY), "abc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built built(OneControl(c.control));
        auto* edit = built.At<QLineEdit>(0);
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.expected));
    }
    Built centred(OneControl(dlg::EditText(1, {0, 0, 50, 12}, ES_CENTER | ES_READONLY)));
    EXPECT_TRUE(centred.At<QLineEdit>(0)->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(centred.At<QLineEdit>(0)->isReadOnly());
    Built left(OneControl(dlg::EditText(1, {0, 0, 50, 12})));
    EXPECT_TRUE(left.At<QLineEdit>(0)->alignment() & Qt::AlignLeft);
}

TEST(DialogBuilder, StaticsShowTheirTextAsPlainTextAligned) {
    const ControlTemplate left = dlg::LText("<b>50%</b> &x", 1, {0, 0, 50, 8});
    const ControlTemplate centre = dlg::CText("c", 2, {0, 0, 50, 8});
    const ControlTemplate right = dlg::RText("r", 3, {0, 0, 50, 8});
    DialogTemplate dialog;
    dialog.controls = {left, centre, right, dlg::Static("", 4, {0, 0, 9, 9}, SS_ETCHEDFRAME)};
    Built built(dialog);
    auto* label = built.At<QLabel>(0);
    EXPECT_EQ(label->text(), QStringLiteral("<b>50%</b> &x"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(built.At<QLabel>(1)->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(built.At<QLabel>(2)->alignment() & Qt::AlignRight);
    EXPECT_EQ(built.At<QLabel>(3)->frameShape(), QFrame::Box);
}

TEST(DialogBuilder, SortedComboKeepsItemsInOrderAlsoWhenAddedLater) {
    Built built(OneControl(
        dlg::ComboBox(1, {0, 0, 60, 60}, CBS_DROPDOWNLIST | CBS_SORT, {"Playback", "Collect", "b.spf"})));
    auto* combo = built.At<CComboBox>(0);
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    auto items = [combo] {
        QStringList list;
        for (int i = 0; i < combo->GetCount(); ++i)
            list << combo->GetLBText(i);
        return list;
    };
    EXPECT_EQ(items(), QStringList({"b.spf", "Collect", "Playback"}));
    // Letter case does not count; an equal text goes after the ones already there.
    EXPECT_EQ(combo->AddString("a.spf"), 0);
    EXPECT_EQ(combo->AddString("COLLECT"), 3);
    EXPECT_EQ(combo->AddString("zeta"), 5);
    EXPECT_EQ(items(), QStringList({"a.spf", "b.spf", "Collect", "COLLECT", "Playback", "zeta"}));
    // InsertString puts an item where it is told, sorted or not.
    EXPECT_EQ(combo->InsertString(0, "zz"), 0);
    EXPECT_EQ(combo->GetLBText(0), QStringLiteral("zz"));

    Built unsorted(
        OneControl(dlg::ComboBox(1, {0, 0, 60, 60}, CBS_DROPDOWN, {"Select All", "EdgeTech HFSS"})));
    auto* plain = unsorted.At<CComboBox>(0);
    EXPECT_TRUE(plain->isEditable());
    EXPECT_EQ(plain->AddString("BlueFin Vehicle Data"), 2);
    EXPECT_EQ(plain->GetLBText(0), QStringLiteral("Select All"));
}

TEST(DialogBuilder, TypingOverAChoiceLeavesNoSelection) {
    Built built(OneControl(dlg::ComboBox(1, {0, 0, 60, 60}, CBS_DROPDOWN, {"Select All", "EdgeTech SBP"})));
    auto* combo = built.At<CComboBox>(0);
    EXPECT_EQ(combo->SetCurSel(1), 1);
    EXPECT_EQ(combo->GetCurSel(), 1);
    QTest::keyClicks(combo->lineEdit(), "x");
    EXPECT_EQ(combo->GetCurSel(), -1);
    combo->SetCurSel(0);
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(combo->SetCurSel(7), -1);
    EXPECT_EQ(combo->GetCurSel(), -1);
}

TEST(DialogBuilder, RadioButtonsAreExclusiveWithinTheirGroupOnly) {
    DialogTemplate dialog;
    dialog.controls = {
        dlg::AutoRadioButton("A", 1, {0, 0, 20, 10}, WS_GROUP), dlg::AutoRadioButton("B", 2, {0, 10, 20, 10}),
        dlg::LText("next group", IDC_STATIC, {0, 20, 20, 8}), // LText starts a group
        dlg::AutoRadioButton("C", 3, {0, 30, 20, 10}),          dlg::AutoRadioButton("D", 4, {0, 40, 20, 10}),
    };
    Built built(dialog);
    auto radio = [&](std::size_t i) { return built.At<QRadioButton>(i); };
    radio(0)->click();
    radio(3)->click();
    EXPECT_TRUE(radio(0)->isChecked());
    EXPECT_TRUE(radio(3)->isChecked());
    radio(1)->click();
    EXPECT_FALSE(radio(0)->isChecked());
    EXPECT_TRUE(radio(1)->isChecked());
    EXPECT_TRUE(radio(3)->isChecked()); // another group
    radio(4)->click();
    EXPECT_FALSE(radio(3)->isChecked());
    EXPECT_TRUE(radio(1)->isChecked());

    // The program may clear a radio button, which an exclusive group would refuse on its own.
    EXPECT_TRUE(SetControlChecked(radio(1), false));
    EXPECT_FALSE(IsControlChecked(radio(1)));

    EXPECT_EQ(DlgItemGroup(radio(0)), DlgItemGroup(radio(1)));
    EXPECT_NE(DlgItemGroup(radio(1)), DlgItemGroup(radio(3)));
    const std::vector<QWidget*> members = DlgGroupMembers(radio(4));
    EXPECT_EQ(members, (std::vector<QWidget*>{built.controls[2], built.controls[3], built.controls[4]}));
}

TEST(DialogBuilder, ManualCheckBoxesLeaveTheirStateToTheOwner) {
    DialogTemplate dialog;
    dialog.controls = {dlg::Control(ControlKind::Button, "manual", 1, {0, 0, 40, 10}, BS_CHECKBOX),
                       dlg::AutoCheckBox("auto", 2, {0, 10, 40, 10}),
                       dlg::AutoCheckBox("like a button", 3, {0, 20, 40, 10}, BS_PUSHLIKE)};
    Built built(dialog);
    auto* manual = built.At<QAbstractButton>(0);
    int clicks = 0;
    QObject::connect(manual, &QAbstractButton::clicked, [&] { ++clicks; });
    manual->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(manual->isChecked());
    built.At<QAbstractButton>(1)->click();
    EXPECT_TRUE(built.At<QAbstractButton>(1)->isChecked());
    auto* pushLike = built.At<QPushButton>(2);
    ASSERT_NE(pushLike, nullptr);
    pushLike->click();
    EXPECT_TRUE(pushLike->isChecked());
}

TEST(DialogBuilder, GroupBoxFramesWithoutOwningTheControlsInsideIt) {
    DialogTemplate dialog;
    dialog.controls = {
        dlg::PushButton("Connect", 1, {38, 86, 50, 22}), dlg::LText("Port", IDC_STATIC, {20, 67, 15, 8}),
        dlg::GroupBox("TCP/IP", IDC_STATIC, {15, 14, 141, 100}), // after what it frames
    };
    Built built(dialog);
    built.host->resize(300, 250);
    built.host->show();
    auto* box = built.At<QGroupBox>(2);
    QWidget* button = built.controls[0];
    EXPECT_EQ(button->parentWidget(), built.host.get());
    EXPECT_EQ(box->children().size(), 0); // a frame only
    EXPECT_TRUE(box->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(built.controls[1]->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The window sees the button under a point inside the box, and nothing on a label or on
    // the box itself: those presses go to the window.
    EXPECT_EQ(built.host->childAt(button->geometry().center()), button);
    EXPECT_EQ(built.host->childAt(built.controls[1]->geometry().center()), nullptr);
    EXPECT_EQ(built.host->childAt(box->geometry().topLeft() + QPoint(30, 60)), nullptr);

    Built notifying(OneControl(dlg::LText("click me", 1, {0, 0, 40, 8}, SS_NOTIFY)));
    EXPECT_FALSE(notifying.controls[0]->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// A template control taken over by a window's own class, as a lamp or a shaded button is.
class AdoptingLabel : public QLabel, public ITemplateControl {
public:
    using QLabel::QLabel;
    void AdoptTemplate(const ControlTemplate& control) override {
        ++adoptions;
        adopted = control;
        geometryWhenAdopted = geometry();
        idWhenAdopted = DlgItemId(this);
    }
    int adoptions = 0;
    ControlTemplate adopted;
    QRect geometryWhenAdopted;
    int idWhenAdopted = 0;
};

class ShadedRadio : public QAbstractButton {
public:
    explicit ShadedRadio(QWidget* parent) : QAbstractButton(parent) { setCheckable(true); }

protected:
    void paintEvent(QPaintEvent*) override {}
};

TEST(DialogBuilder, FactoryMakesTheWindowsOwnClassAndHandsItTheTemplate) {
    DialogTemplate dialog;
    dialog.controls = {
        dlg::LText("", 1103, {48, 54, 56, 22}, SS_SUNKEN),
        dlg::PushButton("plain", 1104, {0, 0, 10, 10}),
        dlg::AutoRadioButton("shaded", 1105, {0, 0, 10, 10}, WS_GROUP),
        dlg::AutoRadioButton("standard", 1106, {0, 0, 10, 10}),
        dlg::PushButton("fallback", 1107, {0, 0, 10, 10}),
    };
    CDialogBuilder builder;
    int factoryCalls = 0;
    builder.SetFactory(1103, [&](const ControlTemplate& control, QWidget* parent) -> QWidget* {
        ++factoryCalls;
        EXPECT_EQ(control.id, 1103);
        return new AdoptingLabel(parent);
    });
    builder.CreateAs<ShadedRadio>(1105);
    builder.SetFactory(1107, [](const ControlTemplate&, QWidget*) -> QWidget* { return nullptr; });
    EXPECT_TRUE(builder.HasFactory(1103));
    EXPECT_FALSE(builder.HasFactory(1104));

    Built built(dialog, builder);
    EXPECT_EQ(factoryCalls, 1);
    auto* lamp = built.At<AdoptingLabel>(0);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->adoptions, 1);
    EXPECT_EQ(lamp->adopted.style, dialog.controls[0].style);
    // Adopted after it was placed and given its id.
    EXPECT_EQ(lamp->geometryWhenAdopted, QRect(72, 88, 84, 36));
    EXPECT_EQ(lamp->idWhenAdopted, 1103);
    EXPECT_NE(qobject_cast<QPushButton*>(built.controls[1]), nullptr);

    // A radio of the window's own class shares the group with the standard one.
    auto* shaded = built.At<ShadedRadio>(2);
    ASSERT_NE(shaded, nullptr);
    EXPECT_EQ(shaded->text(), QStringLiteral("shaded"));
    shaded->click();
    built.At<QRadioButton>(3)->click();
    EXPECT_FALSE(shaded->isChecked());
    // A factory that declines gets the standard widget.
    EXPECT_NE(qobject_cast<QPushButton*>(built.controls[4]), nullptr);
}

TEST(DialogBuilder, ControlTextReachesEveryKindOfControl) {
    DialogTemplate dialog;
    dialog.controls = {
        dlg::PushButton("b", 1, {0, 0, 10, 10}),
        dlg::LText("s", 2, {0, 0, 10, 10}),
        dlg::EditText(3, {0, 0, 10, 10}),
        dlg::GroupBox("g", 4, {0, 0, 10, 10}),
        dlg::ComboBox(5, {0, 0, 10, 40}, CBS_DROPDOWN),
        dlg::ComboBox(6, {0, 0, 10, 40}, CBS_DROPDOWNLIST, {"x", "y"}),
    };
    Built built(dialog);
    for (std::size_t i = 0; i < 5; ++i) {
        SetControlText(built.controls[i], QStringLiteral("text %1").arg(i));
        EXPECT_EQ(GetControlText(built.controls[i]), QStringLiteral("text %1").arg(i));
    }
    EXPECT_EQ(built.At<QGroupBox>(3)->title(), QStringLiteral("text 3"));
    SetControlText(built.controls[5], QStringLiteral("Y"));
    EXPECT_EQ(built.At<CComboBox>(5)->GetCurSel(), 1);
}

} // namespace
