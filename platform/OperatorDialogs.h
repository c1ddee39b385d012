#pragma once
// The dialogs that ask the operator something: message box, open-file dialog, colour picker.
// Callers go through the installed IOperatorDialogs so that tests can answer in place of the
// operator (the test main installs a script). With nothing installed Qt's dialogs are shown.

#include "platform/DialogTemplate.h" // IDOK, IDCANCEL

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

class QColor;
class QWidget;

// Message box results, besides IDOK and IDCANCEL.
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Message box type: one button set ORed with at most one icon.
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_YESNOCANCEL = 0x03;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_TYPEMASK = 0x0F;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONMASK = 0xF0;

// Open-file options.
constexpr unsigned OFN_ALLOWMULTISELECT = 0x0200;
constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;

class IOperatorDialogs {
public:
    virtual ~IOperatorDialogs() = default;
    // Modal. text and caption are shown as plain text, as they stand; an empty caption shows
    // the application's name. A button set other than the three above shows OK. Returns the
    // button pressed; closing the box counts as IDOK, IDNO or IDCANCEL by the button set.
    virtual int MessageBox(QWidget* parent, const QString& text, const QString& caption = {},
                           unsigned type = MB_OK) = 0;
    // filter in the "Name (*.ext)|*.ext|Name2 (*.x;*.y)|*.x;*.y||" form. Returns the chosen
    // paths, empty on cancel. Several only with OFN_ALLOWMULTISELECT (which also implies
    // existing files); OFN_FILEMUSTEXIST refuses names that do not exist.
    virtual QStringList OpenFile(QWidget* parent, const QString& filter, const QString& title = {},
                                 unsigned flags = 0) = 0;
    // The same, starting in folder. Dialogs that know no folder open as OpenFile does.
    virtual QStringList OpenFileIn(QWidget* parent, const QString& folder, const QString& filter,
                                   const QString& title = {}, unsigned flags = 0) {
        (void)folder;
        return OpenFile(parent, filter, title, flags);
    }
    // Colours as 0x00BBGGRR. nullopt on cancel.
    virtual std::optional<std::uint32_t> PickColour(QWidget* parent, std::uint32_t initial) = 0;
};

// Qt's QMessageBox, QFileDialog and QColorDialog.
class CQtOperatorDialogs : public IOperatorDialogs {
public:
    int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type) override;
    QStringList OpenFile(QWidget* parent, const QString& filter, const QString& title,
                         unsigned flags) override;
    QStringList OpenFileIn(QWidget* parent, const QString& folder, const QString& filter,
                           const QString& title, unsigned flags) override;
    std::optional<std::uint32_t> PickColour(QWidget* parent, std::uint32_t initial) override;
};

namespace platform {

// The installed dialogs, or CQtOperatorDialogs when none are installed.
IOperatorDialogs& OperatorDialogs();
// Installs dialogs (nullptr goes back to Qt's) and hands back the previous ones.
std::unique_ptr<IOperatorDialogs> InstallOperatorDialogs(std::unique_ptr<IOperatorDialogs> dialogs);

// The "Name|patterns|...||" filter as Qt name filters, "Name (patterns)" with ';' between
// patterns turned into blanks; a name that already ends in "(patterns)" is kept as it is. The
// list ends at the first empty field (the "||"); a name without patterns is dropped.
QStringList ParseFileFilter(const QString& filter);
// The result of MessageBox when the box is closed without a button.
int ClosedMessageBoxResult(unsigned type);

QColor ColourFromRef(std::uint32_t colour);
std::uint32_t RefFromColour(const QColor& colour);

} // namespace platform
