#include "playback/PlaybackPage.h"

#include "controls/ColorLabel.h"
#include "controls/ColorRef.h"
#include "controls/ShadeButton.h"
#include "link/Console.h"
#include "platform/ComboBox.h"
#include "platform/FileSizeText.h"
#include "platform/OperatorDialogs.h"
#include "platform/SliderCtrl.h"
#include "platform/WindowMessage.h"
#include "resources/ResourceIds.h"
#include "resources/WindowMessages.h"
#include "settings/ConfigFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

const QString CPlaybackPage::kFilter =
    QStringLiteral("ZORV Files (*.szorv)|*.szorv|XTF Files (*.xtf)|*.xtf||");
const QString CPlaybackPage::kNoFiles = QStringLiteral("No Files or Folder Selected");
const QString CPlaybackPage::kEndOfFile = QStringLiteral("Played to the end of the file");
const QString CPlaybackPage::kEndOfSet = QStringLiteral("Played to the end of the file set");

namespace {

constexpr std::array<unsigned, 5> kIntervals = {10, 25, 40, 65, 100};
const QString kAccessError = QStringLiteral("Error Accessing file, check file status/permissions");
const QString kSetAccessError = QStringLiteral("Error Accessing file(s), check file status/permissions");
const QString kChooseFiles = QStringLiteral("Choose Files to Playback...");

} // namespace

DialogTemplate CPlaybackPage::PageTemplate() {
    return DialogTemplate{
        .id = IDD_PLAYBACK,
        .caption = {},
        .size = {327, 190},
        .style = WS_CHILD,
        .controls = {
            dlg::GroupBox("Playback Setup", IDC_STATIC, {7, 7, 313, 176}),
            dlg::LText("Current Path", IDC_STATIC, {34, 27, 40, 8}),
            dlg::LText({}, IDC_CURRENT_PATH, {34, 37, 258, 23}),
            dlg::LText("File Size", IDC_STATIC, {34, 65, 27, 8}),
            dlg::LText({}, IDC_FILE_SIZE, {34, 73, 77, 19}),
            dlg::LText("File Name", IDC_STATIC, {120, 65, 32, 8}),
            dlg::LText({}, IDC_FILE_NAME, {120, 73, 172, 19}),
            dlg::LText("File Count", IDC_STATIC, {34, 103, 32, 8}),
            dlg::LText({}, IDC_FILE_COUNT, {34, 111, 39, 19}),
            dlg::LText("Playback Speed", IDC_STATIC, {215, 107, 53, 8}),
            dlg::ComboBox(IDC_SPEED, {215, 115, 78, 68}, CBS_DROPDOWNLIST,
                          {"Fastest", "Faster", "Medium", "Slow", "Slowest"}),
            dlg::LText({}, IDC_POSITION_TEXT, {80, 111, 130, 9}),
            dlg::LText({}, IDC_NOTICE, {80, 121, 130, 9}),
            dlg::TrackBar(IDC_POSITION, {30, 132, 267, 13}, TBS_NOTICKS),
            dlg::PushButton("<", IDC_STEP_BACK, {34, 150, 18, 15}),
            dlg::PushButton(">", IDC_STEP_FORWARD, {54, 150, 18, 15}),
            dlg::ComboBox(IDC_RATE, {76, 151, 60, 68}, CBS_DROPDOWNLIST,
                          {"Speed List", "1x", "2x", "5x", "10x"}),
            dlg::PushButton("Open File", IDC_OPEN_FILE, {162, 148, 57, 19}),
            dlg::PushButton("Open Multiple Files", IDC_OPEN_MULTIPLE, {220, 148, 73, 19}),
            dlg::DefPushButton("Ok - Disabled", IDOK, {277, 0, 50, 14}).Without(WS_VISIBLE).With(WS_DISABLED),
        }};
}

unsigned CPlaybackPage::IntervalOf(int speed) {
    return speed >= 0 && speed < static_cast<int>(kIntervals.size()) ? kIntervals[speed]
                                                                     : kIntervals[kSpeedMedium];
}

CPlaybackPage::CPlaybackPage(IConsole& console, QWidget* parent)
    : CDialog(PageTemplate(), parent), console_(console) {
    Builder().CreateAs<CColorLabel>(
        {IDC_CURRENT_PATH, IDC_FILE_SIZE, IDC_FILE_NAME, IDC_FILE_COUNT, IDC_POSITION_TEXT, IDC_NOTICE});
    Builder().CreateAs<CShadeButton>({IDC_OPEN_FILE, IDC_OPEN_MULTIPLE});
}

void CPlaybackPage::SetPlaybackControl(IPlaybackControl* control, QObject* consoleWindow) {
    control_ = control;
    consoleWindow_ = consoleWindow;
}

void CPlaybackPage::OnInitDialog() {
    for (int id :
         {IDC_CURRENT_PATH, IDC_FILE_SIZE, IDC_FILE_NAME, IDC_FILE_COUNT, IDC_POSITION_TEXT, IDC_NOTICE})
        if (auto* label = Item<CColorLabel>(id)) {
            label->SetTextColor(RGB(255, 155, 50));
            label->SetBkColor(RGB(0, 0, 0));
        }
    SetDlgItemText(IDC_CURRENT_PATH, kNoFiles);
    for (int id : {IDC_OPEN_FILE, IDC_OPEN_MULTIPLE})
        if (auto* button = Item<CShadeButton>(id))
            button->SetShade(CShadeButton::SHS_METAL, 8, 40, 4, RGB(55, 55, 255));
    if (auto* speed = Item<CComboBox>(IDC_SPEED))
        speed->SetCurSel(kSpeedMedium);
    if (auto* rate = Item<CComboBox>(IDC_RATE))
        rate->SetCurSel(0);
    if (auto* slider = Item<CSliderCtrl>(IDC_POSITION)) {
        slider->SetRange(0, 0);
        slider->setEnabled(false);
        connect(slider, &CSliderCtrl::ReleasedCapture, this,
                [this, slider] { OnSliderReleased(slider->GetPos()); });
    }
}

void CPlaybackPage::OnCommand(int id) {
    if (id == IDC_OPEN_FILE)
        OnOpenFile();
    else if (id == IDC_OPEN_MULTIPLE)
        OnOpenMultipleFiles();
    else if ((id == IDC_STEP_BACK || id == IDC_STEP_FORWARD) && control_ != nullptr)
        control_->StepPlayback(id == IDC_STEP_BACK ? -1 : 1);
}

void CPlaybackPage::OnNotify(int id, unsigned code) {
    if (code != CBN_SELCHANGE || control_ == nullptr)
        return;
    if (id == IDC_SPEED && SelectedRate() == 0) {
        control_->SetPlaybackInterval(SelectedInterval());
    } else if (id == IDC_RATE) {
        control_->SetPlaybackRate(SelectedRate());
        control_->SetPlaybackInterval(SelectedInterval());
    }
}

unsigned CPlaybackPage::SelectedInterval() const {
    if (SelectedRate() > 0)
        return kRealTimeInterval;
    const auto* speed = Item<CComboBox>(IDC_SPEED);
    return IntervalOf(speed != nullptr ? speed->GetCurSel() : kSpeedMedium);
}

double CPlaybackPage::SelectedRate() const {
    const auto* rate = Item<CComboBox>(IDC_RATE);
    const int chosen = rate != nullptr ? rate->GetCurSel() : 0;
    return chosen >= 1 && chosen <= static_cast<int>(std::size(kRates)) ? kRates[chosen - 1] : 0;
}

void CPlaybackPage::ShowIndexing(std::uint64_t done, std::uint64_t total) {
    const int percent = total > 0 ? static_cast<int>(std::min<std::uint64_t>(100, done * 100 / total)) : 0;
    SetDlgItemText(IDC_POSITION_TEXT, QString::asprintf("Indexing the file... %d %%", percent));
    if (auto* slider = Item<CSliderCtrl>(IDC_POSITION))
        slider->setEnabled(false);
}

void CPlaybackPage::ShowPosition(std::size_t ping, std::size_t total, std::int64_t timeMs, bool records) {
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(timeMs, QTimeZone::utc());
    SetDlgItemText(IDC_POSITION_TEXT, QStringLiteral("%1 %2 of %3   %4 UTC")
                                          .arg(records ? QStringLiteral("Record") : QStringLiteral("Ping"))
                                          .arg(total > 0 ? ping + 1 : 0)
                                          .arg(total)
                                          .arg(when.toString(QStringLiteral("HH:mm:ss.zzz"))));
    auto* slider = Item<CSliderCtrl>(IDC_POSITION);
    if (slider == nullptr)
        return;
    slider->setEnabled(total > 0);
    slider->SetRange(0, total > 0 ? static_cast<int>(total - 1) : 0);
    slider->SetPageSize(std::max(1, static_cast<int>(total / 20)));
    // A drag under way keeps the operator's thumb.
    if (!slider->isSliderDown())
        slider->SetPos(static_cast<int>(ping));
}

void CPlaybackPage::ShowNotice(const QString& text) {
    SetDlgItemText(IDC_NOTICE, text);
}

QString CPlaybackPage::PositionText() const {
    return GetDlgItemText(IDC_POSITION_TEXT);
}

QString CPlaybackPage::NoticeText() const {
    return GetDlgItemText(IDC_NOTICE);
}

int CPlaybackPage::SliderPosition() const {
    const auto* slider = Item<CSliderCtrl>(IDC_POSITION);
    return slider != nullptr ? slider->GetPos() : 0;
}

int CPlaybackPage::SliderMaximum() const {
    const auto* slider = Item<CSliderCtrl>(IDC_POSITION);
    return slider != nullptr ? slider->GetRangeMax() : 0;
}

void CPlaybackPage::OnSliderReleased(int position) {
    if (control_ != nullptr && position >= 0)
        control_->SeekPlayback(static_cast<std::size_t>(position));
}

QString CPlaybackPage::CurrentPathText() const {
    return GetDlgItemText(IDC_CURRENT_PATH);
}
QString CPlaybackPage::FileSizeLabelText() const {
    return GetDlgItemText(IDC_FILE_SIZE);
}
QString CPlaybackPage::FileNameText() const {
    return GetDlgItemText(IDC_FILE_NAME);
}
QString CPlaybackPage::FileCountText() const {
    return GetDlgItemText(IDC_FILE_COUNT);
}

bool CPlaybackPage::ShowFile(const QString& path, const QString& countText) {
    // Opened only to learn its name and length, as the operator will see them.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString name = QFileInfo(path).fileName();
    SetDlgItemText(IDC_CURRENT_PATH, path.left(std::max<qsizetype>(0, path.size() - name.size() - 1)));
    SetDlgItemText(IDC_FILE_NAME, name);
    SetDlgItemText(IDC_FILE_SIZE, FileSizeText(static_cast<double>(file.size()) / 1e6));
    SetDlgItemText(IDC_FILE_COUNT, countText);
    file.close();
    return true;
}

QString CPlaybackPage::StartFolder() const {
    // The record folder of the settings, where recordings are, when this machine has it.
    const auto& folder = console_.Settings().Record().recordFolder;
    const QString path =
        QString::fromLocal8Bit(folder, static_cast<qsizetype>(strnlen(folder, sizeof folder)));
    return !path.isEmpty() && QDir(path).exists() ? path : QString();
}

void CPlaybackPage::OnOpenFile() {
    const QStringList chosen = platform::OperatorDialogs().OpenFileIn(this, StartFolder(), kFilter, {}, 0);
    if (chosen.isEmpty())
        return;
    const QString path = chosen.front();
    if (!ShowFile(path, QStringLiteral("1"))) {
        platform::OperatorDialogs().MessageBox(this, kAccessError, {}, MB_OK);
        return;
    }
    if (control_ != nullptr)
        control_->OpenPlaybackFile(0, path, SelectedInterval());
}

void CPlaybackPage::OnOpenMultipleFiles() {
    QStringList chosen = platform::OperatorDialogs().OpenFileIn(this, StartFolder(), kFilter, kChooseFiles,
                                                                OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
    if (chosen.isEmpty())
        return;
    if (control_ != nullptr)
        control_->ClosePlaybackFiles();
    files_.clear();
    // A set plays at most 50 files: the first 50 chosen.
    if (chosen.size() > kMaxSetFiles)
        chosen = chosen.mid(0, kMaxSetFiles);
    std::stable_sort(chosen.begin(), chosen.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    files_ = chosen;
    setActive_ = true;
    next_ = 0;
    PlayNext();
}

void CPlaybackPage::PlayNext() {
    if (next_ >= files_.size()) {
        PostMessage(consoleWindow_, WM_PLAYBACK_SET_FINISHED);
        return;
    }
    const QString path = files_.at(next_);
    if (!ShowFile(path, QString::asprintf("%d", static_cast<int>(files_.size() - next_)))) {
        platform::OperatorDialogs().MessageBox(this, kSetAccessError, {}, MB_OK);
        return;
    }
    ++next_;
    if (control_ != nullptr)
        control_->OpenPlaybackFile(1, path, SelectedInterval());
}

void CPlaybackPage::OnMessage(unsigned message, WPARAM, LPARAM) {
    messages_.push_back(message);
    if (message == WM_PLAYBACK_DONE) {
        if (setActive_)
            PlayNext();
    } else if (message == WM_PLAYBACK_START_SET) {
        setActive_ = true;
        next_ = 0;
        PlayNext();
    }
}
