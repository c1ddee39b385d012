#include "playback/PlaybackPage.h"

#include "resources/ResourceIds.h"

DialogTemplate CPlaybackPage::PageTemplate() {
    return DialogTemplate{
        .id = IDD_PLAYBACK, .caption = {}, .size = {327, 190}, .style = WS_CHILD, .controls = {}};
}

CPlaybackPage::CPlaybackPage(IConsole& console, QWidget* parent)
    : CDialog(PageTemplate(), parent), console_(console) {}

void CPlaybackPage::OnMessage(unsigned message, WPARAM, LPARAM) {
    messages_.push_back(message);
}
