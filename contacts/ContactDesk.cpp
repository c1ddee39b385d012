#include "contacts/ContactDesk.h"

#include "platform/SystemClock.h"
#include "settings/ExtraSettings.h"
#include "sim/SafePath.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <cmath>

std::string CContactDesk::FolderFor(const std::string& recordFolder, const CExtraSettings& extras,
                                    const std::string& dataHome) {
    std::string chosen = extras.Text(kFolderKey, "");
    if (!chosen.empty() && chosen.front() == '/' && chosen.find("/../") == std::string::npos &&
        !chosen.ends_with("/.."))
        return chosen.back() == '/' ? chosen : chosen + "/";
    if (dataHome.empty() || dataHome.front() != '/')
        return {};
    std::vector<std::string> parts;
    // A record folder the PLC would refuse keeps the contacts in the data folder's own default.
    if (!vesksim::MapRemoteFolder(recordFolder, parts, nullptr))
        parts = {"DatastoreVesk"};
    const std::string relative = vesksim::JoinFolder(parts);
    std::string folder = dataHome + "/" + kDataFolderName + "/";
    if (!relative.empty())
        folder += relative + "/";
    return folder;
}

CContactDesk::CContactDesk(CExtraSettings& extras, std::string folder, QWidget* parent)
    : extras_(extras), store_(list_, std::move(folder)), marks_(list_, store_, [this] { return recording_; }),
      parent_(parent) {
    // A contact just marked is the one the Contacts window shows.
    marks_.SetMarkedListener([this](int number) {
        if (window_ != nullptr)
            window_->SelectNumber(number);
    });
    // A burst of changes (a detector's proposals) is written once, at the next turn of the loop.
    store_.SetFlushScheduler(
        [this](std::function<void()> flush) { QTimer::singleShot(0, this, std::move(flush)); });
    store_.SetBackgroundWriting(true);
}

CContactDesk::~CContactDesk() {
    if (keyInstalled_)
        qApp->removeEventFilter(this);
    store_.FlushAndWait();
    if (window_ != nullptr)
        window_->DestroyWindow();
}

bool CContactDesk::Start() {
    CContactsDlg::RestoreClasses(list_, extras_);
    store_.Load();
    window_ = std::make_unique<CContactsDlg>(list_, store_, parent_);
    window_->Create();
    return window_->RestorePlace(extras_);
}

void CContactDesk::ShowWindow(bool show) {
    if (window_ == nullptr)
        return;
    if (show) {
        window_->show();
        window_->raise();
    } else {
        window_->hide();
    }
}

bool CContactDesk::IsWindowShown() const {
    return window_ != nullptr && window_->isVisible();
}

void CContactDesk::StoreSettings() {
    if (window_ != nullptr)
        window_->StorePlace(extras_);
    CContactsDlg::StoreClasses(list_, extras_);
}

void CContactDesk::OnSonarLine(int, const std::uint8_t*, std::uint32_t, const geo::LineFacts& facts) {
    if (facts.nav && std::isfinite(facts.nav->time))
        lineFix_ = facts.nav;
}

void CContactDesk::SetRecording(std::string fileName) {
    recording_ = std::move(fileName);
    lineFix_.reset();
    staleFix_ = presentFix_ ? presentFix_() : std::nullopt;
}

int CContactDesk::DropEvent() {
    Contact event;
    event.kind = ContactKind::Event;
    event.recording = recording_;
    std::optional<geo::NavFix> fix = presentFix_ ? presentFix_() : std::nullopt;
    if (fix && staleFix_ && fix->time == staleFix_->time && fix->latitude == staleFix_->latitude &&
        fix->longitude == staleFix_->longitude)
        fix.reset(); // none has come since
    if (lineFix_ && (!fix || lineFix_->time > fix->time))
        fix = lineFix_;
    if (fix) {
        event.time = fix->time;
        if (geo::IsUsablePosition(fix->latitude, fix->longitude))
            event.position = geo::GeoPoint{fix->latitude, fix->longitude};
    } else if (const auto ms = platform::ToEpochMs(platform::SystemClock().GetSystemTime())) {
        event.time = double(*ms) / 1000.0;
    }
    return list_.Add(std::move(event));
}

void CContactDesk::InstallEventKey() {
    if (!keyInstalled_)
        qApp->installEventFilter(this);
    keyInstalled_ = true;
}

bool CContactDesk::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Only what goes to a window (not the same key again on its way up through the widgets).
    if (key->key() != Qt::Key_E || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier ||
        key->isAutoRepeat() || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    QWidget* target =
        QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : QApplication::activeWindow();
    if (watched != target)
        return QObject::eventFilter(watched, event);
    // An E typed into a text is a letter.
    if (qobject_cast<QLineEdit*>(watched) || qobject_cast<QTextEdit*>(watched) ||
        qobject_cast<QPlainTextEdit*>(watched) || qobject_cast<QAbstractSpinBox*>(watched) ||
        (qobject_cast<QComboBox*>(watched) && static_cast<QComboBox*>(watched)->isEditable()))
        return QObject::eventFilter(watched, event);
    DropEvent();
    return true;
}
