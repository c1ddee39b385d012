#include "platform/OperatorDialogs.h"
#include "platform/testing/TestDoubles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Readable failures for Qt strings (found by argument-dependent lookup).
[[maybe_unused]] static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

TEST(FileFilter, BecomesQtNameFilters) {
    const struct {
        QString filter;
        QStringList expected;
    } cases[] = {
        {"ZORV Files (*.szorv)|*.szorv|XTF Files (*.xtf)|*.xtf||",
         {"ZORV Files (*.szorv)", "XTF Files (*.xtf)"}},
        {"Images|*.png;*.jpg||", {"Images (*.png *.jpg)"}},
        {"Images (*.png *.jpg)|*.png;*.jpg||", {"Images (*.png *.jpg)"}},
        {"Text (*.txt)|*.log||", {"Text (*.txt) (*.log)"}}, // the patterns decide, not the name
        {"All Files (*.*)|*.*|", {"All Files (*.*)"}},
        {"A|*.a||B|*.b||", {"A (*.a)"}}, // the list ends at "||"
        {"A|*.a|B", {"A (*.a)"}},        // a name without patterns is dropped
        {"A|;|B|*.b||", {"B (*.b)"}},
        {"|*.a||", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ParseFileFilter(c.filter), c.expected) << c.filter.toStdString();
}

TEST(ColourRef, RedIsTheLowByte) {
    EXPECT_EQ(platform::ColourFromRef(0x00332211), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(platform::ColourFromRef(0xFF0000FF), QColor(255, 0, 0)); // the top byte is not colour
    EXPECT_EQ(platform::RefFromColour(QColor(0, 35, 0)), 0x00002300u);
    EXPECT_EQ(platform::RefFromColour(QColor::fromHsv(0, 255, 255)), 0x000000FFu);
    for (std::uint32_t ref : {0x00000000u, 0x00FFFFFFu, 0x00329BFFu})
        EXPECT_EQ(platform::RefFromColour(platform::ColourFromRef(ref)), ref);
}

TEST(DialogScript, IsWhatTheConsoleReaches) {
    EXPECT_EQ(&platform::OperatorDialogs(), &platform::testing::DialogScript());
}

TEST(DialogScript, RecordsEveryCallInOrderAndAnswersFromItsQueues) {
    CDialogScript& script = platform::testing::DialogScript();
    IOperatorDialogs& dialogs = platform::OperatorDialogs();
    QWidget parent;
    script.QueueMessageBoxAnswer(IDYES);
    script.QueueOpenFileAnswer({"/data/a.xtf", "/data/b.szorv"});
    script.QueueColourAnswer(0x00112233u);
    EXPECT_EQ(script.PendingAnswers(), 3u);

    EXPECT_EQ(dialogs.MessageBox(&parent, "Disable Time Sync?", "Time", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(dialogs.OpenFile(&parent, "X|*.x||", "Choose", OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST),
              QStringList({"/data/a.xtf", "/data/b.szorv"}));
    EXPECT_EQ(dialogs.PickColour(nullptr, 0x00FF0000u), 0x00112233u);
    EXPECT_EQ(script.PendingAnswers(), 0u);
    // Unanswered calls get an operator backing out, and are recorded all the same.
    EXPECT_EQ(dialogs.MessageBox(nullptr, "Invalid Entry!", {}, MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(dialogs.MessageBox(nullptr, "Continue?", {}, MB_YESNO), IDNO);
    EXPECT_EQ(dialogs.MessageBox(nullptr, "Save?", {}, MB_YESNOCANCEL), IDCANCEL);
    EXPECT_TRUE(dialogs.OpenFile(nullptr, "X|*.x||").isEmpty());
    EXPECT_FALSE(dialogs.PickColour(nullptr, 0).has_value());

    const auto& calls = script.Calls();
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0].kind, DialogKind::MessageBox);
    EXPECT_EQ(calls[0].parent, &parent);
    EXPECT_EQ(calls[0].text, "Disable Time Sync?");
    EXPECT_EQ(calls[0].caption, "Time");
    EXPECT_EQ(calls[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(calls[1].kind, DialogKind::OpenFile);
    EXPECT_EQ(calls[1].filter, "X|*.x||");
    EXPECT_EQ(calls[1].title, "Choose");
    EXPECT_EQ(calls[1].flags, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
    EXPECT_EQ(calls[2].kind, DialogKind::PickColour);
    EXPECT_EQ(calls[2].initialColour, 0x00FF0000u);
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].scripted, i < 3) << i;
    EXPECT_EQ(script.MessageTexts(),
              QStringList({"Disable Time Sync?", "Invalid Entry!", "Continue?", "Save?"}));

    script.QueueMessageBoxAnswer(IDOK);
    script.Reset();
    EXPECT_TRUE(script.Calls().empty());
    EXPECT_EQ(script.PendingAnswers(), 0u);
}

// Qt's own dialogs, driven as the operator would: the action runs once the modal dialog of type
// T is up, while its exec() runs. A dialog still up at the deadline is rejected and the test
// fails, so a dialog the action could not close cannot hang the run.
template <typename T> class Operator {
public:
    explicit Operator(std::function<void(T*)> action) : action_(std::move(action)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start(10);
    }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!acted_) {
            if (auto* dialog = qobject_cast<T*>(modal); dialog && dialog->isVisible()) {
                acted_ = true;
                action_(dialog);
                return;
            }
        }
        if (deadline_.hasExpired()) {
            poll_.stop();
            ADD_FAILURE() << (acted_ ? "the dialog did not close" : "the dialog was not shown");
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    }

    std::function<void(T*)> action_;
    QTimer poll_;
    QDeadlineTimer deadline_{5000};
    bool acted_ = false;
};

class QtDialogs : public testing::Test {
protected:
    CQtOperatorDialogs dialogs;
};

TEST_F(QtDialogs, MessageBoxShowsTheButtonsAndIconOfItsTypeAndReturnsThePressedOne) {
    const struct {
        unsigned type;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton press;
        int result;
    } cases[] = {
        {MB_OK | MB_ICONERROR, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::Ok, IDOK},
        {MB_OK, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, IDOK},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
         QMessageBox::No, IDNO},
        {MB_YESNO | MB_ICONWARNING, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
         QMessageBox::Yes, IDYES},
        {MB_YESNOCANCEL | MB_ICONINFORMATION, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Information, QMessageBox::Cancel, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        QMessageBox::StandardButtons shownButtons;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        Operator<QMessageBox> op([&](QMessageBox* box) {
            shownButtons = box->standardButtons();
            shownIcon = box->icon();
            box->button(c.press)->click();
        });
        EXPECT_EQ(dialogs.MessageBox(nullptr, "text", "caption", c.type), c.result);
        EXPECT_EQ(shownButtons, c.buttons);
        EXPECT_EQ(shownIcon, c.icon);
    }
}

TEST_F(QtDialogs, MessageBoxShowsTextsAsTheyStand) {
    QString text, title;
    Qt::TextFormat format = Qt::AutoText;
    Operator<QMessageBox> op([&](QMessageBox* box) {
        text = box->text();
        title = box->windowTitle();
        format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(dialogs.MessageBox(nullptr, "<b>100%</b> of C:\\%s", "PLC", MB_OK), IDOK);
    EXPECT_EQ(text, "<b>100%</b> of C:\\%s");
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(title, "PLC");

    Operator<QMessageBox> again([&](QMessageBox* box) {
        title = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    dialogs.MessageBox(nullptr, "no caption", {}, MB_OK);
    EXPECT_EQ(title, QGuiApplication::applicationDisplayName());
}

TEST_F(QtDialogs, OpenFileTakesTheFilterAndModeAndReturnsTheChoice) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath("a.szorv"), b = dir.filePath("b.szorv");
    for (const QString& path : {a, b}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString filter = "ZORV Files (*.szorv)|*.szorv|XTF Files (*.xtf)|*.xtf||";
    const struct {
        unsigned flags;
        QFileDialog::FileMode mode;
        QStringList choose;
    } cases[] = {
        {0, QFileDialog::AnyFile, {a}},
        {OFN_FILEMUSTEXIST, QFileDialog::ExistingFile, {b}},
        {OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, QFileDialog::ExistingFiles, {a, b}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        QFileDialog::FileMode mode = QFileDialog::Directory;
        QStringList filters;
        QString title;
        Operator<QFileDialog> op([&](QFileDialog* dialog) {
            mode = dialog->fileMode();
            filters = dialog->nameFilters();
            title = dialog->windowTitle();
            dialog->setDirectory(dir.path());
            // Typed into the name field, as an operator would: several names in quotes.
            QStringList names;
            for (const QString& path : c.choose)
                names << (c.choose.size() == 1 ? QFileInfo(path).fileName()
                                               : '"' + QFileInfo(path).fileName() + '"');
            if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
                edit->setText(names.join(' '));
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own override is protected
        });
        EXPECT_EQ(dialogs.OpenFile(nullptr, filter, "Choose Files to Playback...", c.flags), c.choose);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(filters, QStringList({"ZORV Files (*.szorv)", "XTF Files (*.xtf)"}));
        EXPECT_EQ(title, "Choose Files to Playback...");
    }

    Operator<QFileDialog> op([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_TRUE(dialogs.OpenFile(nullptr, filter, {}, 0).isEmpty());
}

TEST_F(QtDialogs, PickColourStartsAtTheInitialColourAndReturnsThePickedOne) {
    QColor shown;
    Operator<QColorDialog> op([&](QColorDialog* dialog) {
        shown = dialog->currentColor();
        dialog->setCurrentColor(QColor(0x10, 0x20, 0x30));
        dialog->accept();
    });
    EXPECT_EQ(dialogs.PickColour(nullptr, 0x00329BFFu), 0x00302010u);
    EXPECT_EQ(shown, QColor(255, 155, 50));

    Operator<QColorDialog> again([](QColorDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(dialogs.PickColour(nullptr, 0).has_value());
}

} // namespace
