#include "map/MapDesk.h"

#include "settings/ExtraSettings.h"
#include "settings/Layback.h"

CMapDesk::CMapDesk(CExtraSettings& extras, const geo::NavHistory& navigation, QWidget* parent)
    : extras_(extras), navigation_(navigation), parent_(parent) {}

CMapDesk::~CMapDesk() = default;

bool CMapDesk::Start() {
    window_ = std::make_unique<CMapDlg>(parent_);
    window_->Create();
    window_->SetNavSource(&navigation_);
    window_->Survey().SetLayback(LaybackOf(extras_));
    return window_->RestoreSettings(extras_);
}

void CMapDesk::ShowWindow(bool show) {
    if (window_ == nullptr) {
        return;
    }
    if (show) {
        window_->show();
        window_->raise();
        window_->Redraw();
    } else {
        window_->hide();
    }
}

bool CMapDesk::IsWindowShown() const {
    return window_ != nullptr && window_->isVisible();
}

void CMapDesk::StoreSettings() {
    if (window_ != nullptr) {
        window_->StoreSettings(extras_);
    }
}

void CMapDesk::OnSonarLine(int channel, const std::uint8_t* bytes, std::uint32_t count,
                           const geo::LineFacts& facts) {
    // Only whole lines of both sides: the facts' count is the port side's.
    if (window_ == nullptr || channel != kMosaicChannel || facts.samplesPerSide == 0 ||
        count != 2 * facts.samplesPerSide) {
        return;
    }
    window_->AddLine(facts, bytes);
}
