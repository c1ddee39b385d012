#include "playback/PlaybackEngine.h"

#include "resources/WindowMessages.h"

#include <cctype>

namespace {

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i])
            return false;
    return true;
}

} // namespace

CPlaybackEngine::FileKind CPlaybackEngine::KindOf(std::string_view path) {
    if (EndsWithNoCase(path, ".xtf"))
        return FileKind::Xtf;
    if (EndsWithNoCase(path, ".szorv"))
        return FileKind::Zorv;
    return FileKind::Unknown;
}

void CPlaybackEngine::OpenPlaybackFile(int fileSetFlag, const std::string& path, unsigned interval) {
    if (shutDown_)
        return;
    // The next file of a set plays on at once. A single file the operator chooses ends the set:
    // it waits for Play and is never replaced by the set's first file.
    const bool setPlaysOn = fileSetActive_ && fileSetFlag != 0;
    if (fileSetFlag == 0)
        fileSetFinished_ = false;
    ++generation_;
    switch (KindOf(path)) {
    case FileKind::Xtf: {
        if (zorvFileOpen_) {
            StopPlayingNow();
            host_.ReleaseZorv();
            zorvFileOpen_ = false;
        }
        const bool opened = host_.OpenXtf(path);
        if (!opened)
            StopPlayingNow(); // the XTF file that played is gone with the failed open
        xtfFileOpen_ = opened;
        fromStart_ = fromStart_ || opened;
        if (opened)
            interval_ = interval;
        else
            host_.Tell(kXtfOpenFailed);
        break;
    }
    case FileKind::Zorv: {
        if (xtfFileOpen_) {
            StopPlayingNow();
            host_.ReleaseXtf();
            xtfFileOpen_ = false;
        }
        const bool opened = host_.OpenZorv(path);
        if (!opened)
            StopPlayingNow();
        zorvFileOpen_ = opened;
        fromStart_ = fromStart_ || opened;
        if (opened)
            interval_ = interval;
        else
            host_.Tell(kZorvOpenFailed);
        break;
    }
    case FileKind::Unknown:
        host_.Tell(kUnknownType);
        break;
    }
    fileSetActive_ = fileSetFlag != 0;
    if (setPlaysOn)
        Play();
}

void CPlaybackEngine::Play() {
    if (shutDown_)
        return;
    if (stopping_) {
        playAfterStop_ = true;
        return;
    }
    if (playing_ || (!xtfFileOpen_ && !zorvFileOpen_))
        return;
    if (fileSetActive_ && fileSetFinished_) {
        host_.NotifyPage(WM_PLAYBACK_START_SET);
        fileSetFinished_ = false;
        return;
    }
    StartPlaying();
}

void CPlaybackEngine::StartPlaying() {
    // The elapsed time counts from a file's beginning: a paused file going on keeps it.
    if (fromStart_)
        startTime_ = host_.NowSeconds();
    fromStart_ = false;
    playing_ = true;
    if (xtfFileOpen_) {
        host_.StartXtfTimer(interval_);
        host_.ShowTitle(PlaybackTitle::PlayingXtf);
    } else {
        host_.StartZorvTimer(interval_);
        host_.ShowTitle(PlaybackTitle::PlayingZorv);
    }
}

void CPlaybackEngine::Stop(std::function<void()> then) {
    if (stopping_) {
        // The stop under way finishes first; this caller's steps follow it, and a Play asked
        // for meanwhile is taken back.
        playAfterStop_ = false;
        if (then)
            afterStop_.push_back(std::move(then));
        return;
    }
    if (playing_) {
        StopPlayback(std::move(then));
        return;
    }
    if (then)
        then();
}

void CPlaybackEngine::StopPlayback(std::function<void()> then) {
    playing_ = false;
    if (xtfFileOpen_) {
        host_.StopXtfTimer();
        if (then)
            afterStop_.push_back(std::move(then));
        if (!stopping_) {
            stopping_ = true;
            host_.After(kStopWaitMs, [this, generation = generation_] { FinishStop(generation); });
        }
        return;
    }
    if (zorvFileOpen_) {
        host_.StopZorvTimer();
        host_.ReopenZorv();
        fromStart_ = true;
    }
    host_.ShowTitle(PlaybackTitle::Idle);
    if (then)
        then();
}

void CPlaybackEngine::FinishStop(std::uint64_t generation) {
    if (shutDown_ || !stopping_)
        return;
    stopping_ = false;
    // A file opened or closed during the wait is not the one that stopped: leave it alone.
    if (generation == generation_ && xtfFileOpen_ && playbackEnded_) {
        host_.ReopenXtf();
        fromStart_ = true;
    }
    if (!playing_)
        host_.ShowTitle(PlaybackTitle::Idle);
    std::vector<std::function<void()>> steps;
    steps.swap(afterStop_);
    for (const auto& step : steps)
        step();
    if (playAfterStop_) {
        playAfterStop_ = false;
        Play();
    }
}

void CPlaybackEngine::SetPlaybackInterval(unsigned interval) {
    interval_ = interval;
    if (!playing_)
        return;
    if (xtfFileOpen_) {
        host_.StopXtfTimer();
        host_.StartXtfTimer(interval);
    } else if (zorvFileOpen_) {
        host_.StopZorvTimer();
        host_.StartZorvTimer(interval);
    }
}

void CPlaybackEngine::ClosePlaybackFiles() {
    ++generation_;
    StopPlayingNow();
    if (zorvFileOpen_)
        host_.CloseZorv();
    if (xtfFileOpen_)
        host_.CloseXtf();
}

void CPlaybackEngine::StopPlayingNow() {
    if (!playing_)
        return;
    if (xtfFileOpen_)
        host_.StopXtfTimer();
    else if (zorvFileOpen_)
        host_.StopZorvTimer();
    playing_ = false;
    host_.ShowTitle(PlaybackTitle::Idle);
}

void CPlaybackEngine::OnPlaybackDone() {
    playbackEnded_ = true;
    Stop([this] {
        if (fileSetActive_)
            host_.NotifyPage(WM_PLAYBACK_DONE);
    });
}

void CPlaybackEngine::Shutdown() {
    if (shutDown_)
        return;
    if (xtfFileOpen_) {
        host_.StopXtfTimer();
        host_.CloseXtf();
        host_.ReleaseXtf();
    }
    host_.StopZorvTimer();
    if (zorvFileOpen_)
        host_.CloseZorv();
    host_.ReleaseZorv();
    playing_ = false;
    stopping_ = false;
    playAfterStop_ = false;
    afterStop_.clear();
    xtfFileOpen_ = false;
    zorvFileOpen_ = false;
    shutDown_ = true;
}
