#include "playback/PlaybackPage.h"

#include "controls/ColorLabel.h"
#include "controls/ColorRef.h"
#include "controls/ShadeButton.h"
#include "platform/ComboBox.h"
#include "platform/OperatorDialogs.h"
#include "platform/WindowMessage.h"
#include "resources/ResourceIds.h"
#include "resources/WindowMessages.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>

const QString CPlaybackPage::kFilter =
    QStringLiteral("ZORV Files (*.szorv)|*.szorv|XTF Files (*.xtf)|*.xtf||");
const QString CPlaybackPage::kNoFiles = QStringLiteral("No Files or Folder Selected");

namespace {

constexpr std::array<unsigned, 5> kIntervals = {10, 25, 40, 65, 100};
const QString kAccessError = QStringLiteral("Error Accessing file, check file status/permissions");
const QString kSetAccessError = QStringLiteral("Error Accessing file(s), check file status/permissions");
const QString kChooseFiles = QStringLiteral("Choose Files to Playback...");

} // namespace

QString FileSizeText(std::int64_t bytes) {
    if (bytes > 1'000'000)
        return QString::asprintf("%6f MB", static_cast<double>(static_cast<float>(bytes) * 0.000001f));
    return QString::asprintf("%d KB", static_cast<int>(bytes / 1000));
}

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
    Builder().CreateAs<CColorLabel>({IDC_CURRENT_PATH, IDC_FILE_SIZE, IDC_FILE_NAME, IDC_FILE_COUNT});
    Builder().CreateAs<CShadeButton>({IDC_OPEN_FILE, IDC_OPEN_MULTIPLE});
}

void CPlaybackPage::SetPlaybackControl(IPlaybackControl* control, QObject* consoleWindow) {
    control_ = control;
    consoleWindow_ = consoleWindow;
}

void CPlaybackPage::OnInitDialog() {
    for (int id : {IDC_CURRENT_PATH, IDC_FILE_SIZE, IDC_FILE_NAME, IDC_FILE_COUNT})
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
}

void CPlaybackPage::OnCommand(int id) {
    if (id == IDC_OPEN_FILE)
        OnOpenFile();
    else if (id == IDC_OPEN_MULTIPLE)
        OnOpenMultipleFiles();
}

void CPlaybackPage::OnNotify(int id, unsigned code) {
    if (id == IDC_SPEED && code == CBN_SELCHANGE && control_ != nullptr)
        control_->SetPlaybackInterval(SelectedInterval());
}

unsigned CPlaybackPage::SelectedInterval() const {
    const auto* speed = Item<CComboBox>(IDC_SPEED);
    return IntervalOf(speed != nullptr ? speed->GetCurSel() : kSpeedMedium);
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
    SetDlgItemText(IDC_FILE_SIZE, FileSizeText(file.size()));
    SetDlgItemText(IDC_FILE_COUNT, countText);
    file.close();
    return true;
}

void CPlaybackPage::OnOpenFile() {
    const QStringList chosen = platform::OperatorDialogs().OpenFile(this, kFilter, {}, 0);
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
    QStringList chosen = platform::OperatorDialogs().OpenFile(this, kFilter, kChooseFiles,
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
