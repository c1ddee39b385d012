#pragma once
// The console's panel: a tab control with its six setup pages, created once at start-up and
// destroyed once at shutdown. Tab i shows page i; the "Playback" tab exists only in Playback mode.
//
//     panel->InsertItem(...) for "Setup" .. "SBP";  panel->CreatePages();
//     panel->AddPlaybackTab();     // Playback mode
//     panel->RemovePlaybackTab();  // back to Collect: the "SBP" page returns if "Playback" was shown

#include "monitor/SystemReport.h"
#include "platform/TabCtrl.h"

#include <array>
#include <memory>

class CDialog;
class CDisplaySetupPage;
class CHfSonarPage;
class CLfSonarPage;
class CPlaybackPage;
class CSbpSonarPage;
class CSystemSetupPage;
class IConsole;

class CPanelTab : public CTabCtrl, public ISonarPageHooks {
    Q_OBJECT
public:
    static constexpr int kPageCount = 6;
    static constexpr int PAGE_SETUP = 0;
    static constexpr int PAGE_DISPLAYS = 1;
    static constexpr int PAGE_SSS_HF = 2;
    static constexpr int PAGE_SSS_LF = 3;
    static constexpr int PAGE_SBP = 4;
    static constexpr int PAGE_PLAYBACK = 5;
    static const std::array<const char*, kPageCount> kTabTexts;

    // The console outlives the panel; the pages act through it.
    explicit CPanelTab(IConsole& console, QWidget* parent = nullptr);
    ~CPanelTab() override;

    // The tabs "Setup" to "SBP", and "Playback" too when playback is set.
    void InsertTabs(bool playback);
    void AddPlaybackTab();
    // Removes the "Playback" tab, then HidePlaybackPage.
    void RemovePlaybackTab();

    // Current page 0; the six pages made as children of the control, hidden; then LayoutPages.
    // False (and no pages) when they exist already.
    bool CreatePages();
    // Places every page below the tabs; page 0 is shown, the others hidden.
    void LayoutPages();
    // Hides the playback page; when it was current the "SBP" page becomes current. The current
    // page is shown, focused and repainted at once.
    void HidePlaybackPage();
    // Each page ends (saving what it keeps) and is deleted.
    void DestroyPages();

    // Posts message (both parameters 0) to the page when it exists. False otherwise.
    bool NotifyPage(int index, unsigned message);
    // By sonar device: 0 the "SBP" page, 1 the "SSS LF" page, 2 the "SSS HF" page; other values
    // do nothing.
    void SetPageDevice(int sonar, int device) override;
    void RelayPulseFile(int sonar, const QString& name) override;
    // The display data setup page drops or brings back every subscription.
    void SuspendDisplaySetup();
    void ResumeDisplaySetup();
    // The sonar pages send what their last "UPDATE" and "Accept" of this run sent, again.
    void ResendSonarSettings();

    int CurrentPage() const { return current_; }
    CDialog* Page(int index) const;
    CSystemSetupPage* SetupPage() const { return setup_; }
    CDisplaySetupPage* DisplaySetupPage() const { return displays_; }
    CHfSonarPage* HfSonarPage() const { return hf_; }
    CLfSonarPage* LfSonarPage() const { return lf_; }
    CSbpSonarPage* SbpSonarPage() const { return sbp_; }
    CPlaybackPage* PlaybackPage() const { return playback_; }

private:
    // After the operator has picked a tab: the chosen tab's page replaces the current one.
    void ShowChosenPage();
    void ShowPage(int index);

    IConsole& console_;
    std::array<std::unique_ptr<CDialog>, kPageCount> pages_;
    CSystemSetupPage* setup_ = nullptr;
    CDisplaySetupPage* displays_ = nullptr;
    CHfSonarPage* hf_ = nullptr;
    CLfSonarPage* lf_ = nullptr;
    CSbpSonarPage* sbp_ = nullptr;
    CPlaybackPage* playback_ = nullptr;
    int current_ = 0;
};
