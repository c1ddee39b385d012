#include "app/PanelTab.h"

#include "imagery/HfSonarPage.h"
#include "imagery/LfSonarPage.h"
#include "imagery/SbpSonarPage.h"
#include "link/DisplaySetupPage.h"
#include "link/SystemSetupPage.h"
#include "platform/Dialog.h"
#include "playback/PlaybackPage.h"

const std::array<const char*, CPanelTab::kPageCount> CPanelTab::kTabTexts = {
    "Setup", "Displays", "SSS HF", "SSS LF", "SBP", "Playback"};

CPanelTab::CPanelTab(IConsole& console, QWidget* parent) : CTabCtrl(parent), console_(console) {
    // A click is handled by the control first; the keyboard changes tabs too, and the page follows
    // either way.
    connect(this, &CTabCtrl::TabClicked, this, [this] { ShowChosenPage(); });
    connect(this, &CTabCtrl::SelChange, this, [this] { ShowChosenPage(); });
}

CPanelTab::~CPanelTab() {
    // Before the widget's children go: a page ends while the console is still whole.
    DestroyPages();
}

void CPanelTab::InsertTabs(bool playback) {
    for (int i = 0; i < PAGE_PLAYBACK; ++i)
        InsertItem(i, QString::fromLatin1(kTabTexts[i]));
    if (playback)
        AddPlaybackTab();
}

void CPanelTab::AddPlaybackTab() {
    if (GetItemCount() == PAGE_PLAYBACK)
        InsertItem(PAGE_PLAYBACK, QString::fromLatin1(kTabTexts[PAGE_PLAYBACK]));
}

void CPanelTab::RemovePlaybackTab() {
    if (GetItemCount() > PAGE_PLAYBACK)
        DeleteItem(PAGE_PLAYBACK);
    HidePlaybackPage();
    SetCurSel(current_);
}

bool CPanelTab::CreatePages() {
    if (pages_[0] != nullptr)
        return false;
    current_ = 0;
    auto setup = std::make_unique<CSystemSetupPage>(console_, this);
    auto displays = std::make_unique<CDisplaySetupPage>(console_, this);
    auto hf = std::make_unique<CHfSonarPage>(console_, this);
    auto lf = std::make_unique<CLfSonarPage>(console_, this);
    auto sbp = std::make_unique<CSbpSonarPage>(console_, this);
    auto playback = std::make_unique<CPlaybackPage>(console_, this);
    setup_ = setup.get();
    displays_ = displays.get();
    hf_ = hf.get();
    lf_ = lf.get();
    sbp_ = sbp.get();
    playback_ = playback.get();
    pages_ = {std::move(setup), std::move(displays), std::move(hf),
              std::move(lf),    std::move(sbp),      std::move(playback)};
    for (const std::unique_ptr<CDialog>& page : pages_) {
        page->Create();
        page->ShowWindow(SW_HIDE);
    }
    LayoutPages();
    return true;
}

void CPanelTab::LayoutPages() {
    // The page area: from tab 0's left edge and one pixel below it, to one pixel inside the
    // client area's right and bottom edges (edges counted as the first pixel outside).
    const QRect client = GetClientRect();
    const QRect tab = GetItemRect(0);
    const int left = tab.left();
    const int top = tab.top() + tab.height() + 1;
    const QRect area(left, top, client.width() - 1 - left, client.height() - 1 - top);
    for (int i = 0; i < kPageCount; ++i) {
        if (pages_[i] == nullptr)
            continue;
        pages_[i]->setGeometry(area);
        pages_[i]->ShowWindow(i == 0 ? SW_SHOW : SW_HIDE);
    }
}

void CPanelTab::HidePlaybackPage() {
    if (CDialog* playback = Page(PAGE_PLAYBACK))
        playback->ShowWindow(SW_HIDE);
    if (current_ == PAGE_PLAYBACK)
        current_ = PAGE_SBP;
    if (CDialog* page = Page(current_)) {
        page->ShowWindow(SW_SHOW);
        page->setFocus();
        page->repaint();
    }
}

void CPanelTab::DestroyPages() {
    for (std::unique_ptr<CDialog>& page : pages_) {
        if (page == nullptr)
            continue;
        page->DestroyWindow();
        page.reset();
    }
    setup_ = nullptr;
    displays_ = nullptr;
    hf_ = nullptr;
    lf_ = nullptr;
    sbp_ = nullptr;
    playback_ = nullptr;
}

bool CPanelTab::NotifyPage(int index, unsigned message) {
    CDialog* page = Page(index);
    return page != nullptr && page->IsCreated() && PostMessage(page, message);
}

void CPanelTab::SetPageDevice(int sonar, int device) {
    switch (sonar) {
    case 0:
        if (sbp_ != nullptr)
            sbp_->SetDevice(device);
        break;
    case 1:
        if (lf_ != nullptr)
            lf_->SetDevice(device);
        break;
    case 2:
        if (hf_ != nullptr)
            hf_->SetDevice(device);
        break;
    default:
        break;
    }
}

void CPanelTab::RelayPulseFile(int sonar, const QString& name) {
    switch (sonar) {
    case 0:
        if (sbp_ != nullptr)
            sbp_->AddPulseFile(name);
        break;
    case 1:
        if (lf_ != nullptr)
            lf_->AddPulseFile(name);
        break;
    case 2:
        if (hf_ != nullptr)
            hf_->AddPulseFile(name);
        break;
    default:
        break;
    }
}

void CPanelTab::SuspendDisplaySetup() {
    if (displays_ != nullptr)
        displays_->UnsubscribeAll();
}

void CPanelTab::ResumeDisplaySetup() {
    if (displays_ != nullptr)
        displays_->ResubscribeAll();
}

void CPanelTab::ResendSonarSettings() {
    for (CSonarPage* page :
         {static_cast<CSonarPage*>(hf_), static_cast<CSonarPage*>(lf_), static_cast<CSonarPage*>(sbp_)})
        if (page != nullptr)
            page->ResendToPlc();
}

CDialog* CPanelTab::Page(int index) const {
    return index >= 0 && index < kPageCount ? pages_[index].get() : nullptr;
}

void CPanelTab::ShowChosenPage() {
    const int chosen = GetCurSel();
    if (chosen != current_ && Page(chosen) != nullptr)
        ShowPage(chosen);
}

void CPanelTab::ShowPage(int index) {
    if (CDialog* shown = Page(current_))
        shown->ShowWindow(SW_HIDE);
    CDialog* chosen = Page(index);
    chosen->ShowWindow(SW_SHOW);
    chosen->setFocus();
    current_ = index;
}
