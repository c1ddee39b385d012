#include "platform/OperatorDialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

std::unique_ptr<IOperatorDialogs>& Installed() {
    static std::unique_ptr<IOperatorDialogs> dialogs;
    return dialogs;
}

QMessageBox::Icon IconOf(unsigned type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int CQtOperatorDialogs::MessageBox(QWidget* parent, const QString& text, const QString& caption,
                                   unsigned type) {
    QMessageBox box(parent);
    // Texts may come from the PLC or from file paths: never let Qt read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowTitle(caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption);
    box.setIcon(IconOf(type));
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return platform::ClosedMessageBoxResult(type);
    }
}

QStringList CQtOperatorDialogs::OpenFile(QWidget* parent, const QString& filter, const QString& title,
                                         unsigned flags) {
    return OpenFileIn(parent, {}, filter, title, flags);
}

QStringList CQtOperatorDialogs::OpenFileIn(QWidget* parent, const QString& folder, const QString& filter,
                                           const QString& title, unsigned flags) {
    QFileDialog dialog(parent, title, folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (flags & OFN_ALLOWMULTISELECT)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else if (flags & OFN_FILEMUSTEXIST)
        dialog.setFileMode(QFileDialog::ExistingFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = platform::ParseFileFilter(filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

std::optional<std::uint32_t> CQtOperatorDialogs::PickColour(QWidget* parent, std::uint32_t initial) {
    const QColor picked = QColorDialog::getColor(platform::ColourFromRef(initial), parent);
    if (!picked.isValid())
        return std::nullopt;
    return platform::RefFromColour(picked);
}

namespace platform {

IOperatorDialogs& OperatorDialogs() {
    static CQtOperatorDialogs qtDialogs;
    auto& installed = Installed();
    return installed ? *installed : qtDialogs;
}

std::unique_ptr<IOperatorDialogs> InstallOperatorDialogs(std::unique_ptr<IOperatorDialogs> dialogs) {
    return std::exchange(Installed(), std::move(dialogs));
}

QStringList ParseFileFilter(const QString& filter) {
    const QStringList fields = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        const QString& name = fields[i];
        if (name.isEmpty() || fields[i + 1].isEmpty())
            break;
        const QString patterns =
            fields[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        if (patterns.isEmpty())
            continue;
        const QString suffix = QLatin1Char('(') + patterns + QLatin1Char(')');
        filters.append(name.endsWith(suffix) ? name : name + QLatin1Char(' ') + suffix);
    }
    return filters;
}

int ClosedMessageBoxResult(unsigned type) {
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
        return IDNO;
    case MB_YESNOCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

QColor ColourFromRef(std::uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                  static_cast<int>(colour >> 16 & 0xFF));
}

std::uint32_t RefFromColour(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return static_cast<std::uint32_t>(rgb.red()) | static_cast<std::uint32_t>(rgb.green()) << 8 |
           static_cast<std::uint32_t>(rgb.blue()) << 16;
}

} // namespace platform
