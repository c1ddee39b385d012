#pragma once
// The "Playback" page of the console's panel, shown only in Playback mode: what to play (one
// file, or a set of files played one after another) and how fast.
//
// A shell: the page's controls and its file set come later. For now it is a child page with its
// template and size, created, shown, hidden and destroyed by the panel like the finished page, and
// it keeps the messages the console posts to it (WM_PLAYBACK_DONE, WM_PLAYBACK_START_SET).

#include "platform/Dialog.h"

#include <vector>

class IConsole;

class CPlaybackPage : public CDialog {
    Q_OBJECT
public:
    static DialogTemplate PageTemplate();

    // The console outlives the page.
    explicit CPlaybackPage(IConsole& console, QWidget* parent = nullptr);

    void OnMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;

    const std::vector<unsigned>& Messages() const { return messages_; }
    IConsole& Console() const { return console_; }

private:
    IConsole& console_;
    std::vector<unsigned> messages_;
};
