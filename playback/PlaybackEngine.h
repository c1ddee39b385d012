#pragma once
// The console's playback decisions: which reader a file goes to, Play, STOP and the end of the
// data, the speed, and the console's side of a file set. A plain class: the readers, timers,
// titles, message boxes and the playback page are reached through IPlaybackHost, which the
// console implements and tests replace.
//
// States per file kind: not open, open (ready), playing. At most one kind is open: opening one
// releases the other. STOP of a record file always rewinds it; STOP of an XTF file pauses it
// (the next Play goes on with the next packet) until the first end of data in the run, after
// which every STOP rewinds. The end of a file stops and rewinds it and, in a file set, tells the
// page, which opens the next file; that open starts it at once.
//
// The elapsed playback time (StartTime) restarts only when a file starts from its beginning: after
// it opens or rewinds, not when a paused XTF file goes on.
//
// StopPlayback of an XTF file waits 200 ms after stopping its timer, so that a tick already on
// its way has passed, before it decides about the rewind. The wait does not block: the remaining
// steps (rewind, idle title, whatever the caller does next) run when it is over, in their order,
// and a Play asked for meanwhile runs after them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class PlaybackTitle { Idle, PlayingXtf, PlayingZorv };

class IPlaybackHost {
public:
    virtual ~IPlaybackHost() = default;
    // The XTF reader, opened with the console window for its end notice.
    virtual bool OpenXtf(const std::string& path) = 0;
    virtual void ReopenXtf() = 0;
    virtual void CloseXtf() = 0;
    virtual void ReleaseXtf() = 0;
    // The record-file player: Setup with the record callback, then Open.
    virtual bool OpenZorv(const std::string& path) = 0;
    virtual void ReopenZorv() = 0;
    virtual void CloseZorv() = 0;
    virtual void ReleaseZorv() = 0;
    virtual void StartZorvTimer(unsigned ms) = 0;
    virtual void StopZorvTimer() = 0;
    // The console window's XTF playback timer.
    virtual void StartXtfTimer(unsigned ms) = 0;
    virtual void StopXtfTimer() = 0;
    virtual void ShowTitle(PlaybackTitle title) = 0;
    virtual void Tell(const char* text) = 0;
    // Posts WM_PLAYBACK_DONE or WM_PLAYBACK_START_SET to the playback page.
    virtual void NotifyPage(unsigned message) = 0;
    // Calendar seconds, for the elapsed playback time.
    virtual std::int64_t NowSeconds() = 0;
    // Runs then after ms on the same thread, without blocking it. Dropped when the host ends.
    virtual void After(unsigned ms, std::function<void()> then) = 0;
};

class CPlaybackEngine {
public:
    static constexpr unsigned kStopWaitMs = 200;
    enum class FileKind { Unknown, Xtf, Zorv };

    static constexpr const char* kXtfOpenFailed = "File could not be opened for reading";
    static constexpr const char* kZorvOpenFailed = "Error opening ZORV file";
    static constexpr const char* kUnknownType = "File Type Not Recognized";

    // By the path's extension, ".xtf" or ".szorv" in any case; nothing else in the path counts.
    static FileKind KindOf(std::string_view path);

    explicit CPlaybackEngine(IPlaybackHost& host) : host_(host) {}

    // fileSetFlag 1 for a file of a file set, 0 for a single file.
    void OpenPlaybackFile(int fileSetFlag, const std::string& path, unsigned interval);
    // The Play button (Record in Playback mode).
    void Play();
    // The STOP button in Playback mode: StopPlayback when playing. then runs once the stop is
    // over (at once when nothing plays).
    void Stop(std::function<void()> then = {});
    void StopPlayback(std::function<void()> then = {});
    void SetPlaybackInterval(unsigned interval);
    void ClosePlaybackFiles();
    // WM_PLAYBACK_DONE from a reader, and WM_PLAYBACK_SET_FINISHED from the page.
    void OnPlaybackDone();
    void OnSetFinished() { fileSetFinished_ = true; }
    // Console shutdown: nothing plays, both readers closed and released, a pending stop dropped.
    void Shutdown();

    bool IsPlaying() const { return playing_; }
    bool IsStopping() const { return stopping_; }
    bool XtfFileOpen() const { return xtfFileOpen_; }
    bool ZorvFileOpen() const { return zorvFileOpen_; }
    unsigned Interval() const { return interval_; }
    bool PlaybackEnded() const { return playbackEnded_; }
    bool FileSetActive() const { return fileSetActive_; }
    bool FileSetFinished() const { return fileSetFinished_; }
    std::int64_t StartTime() const { return startTime_; }

private:
    void StartPlaying();
    // Stops the running timer at once, without a rewind: for a file about to be replaced.
    void StopPlayingNow();
    void FinishStop(std::uint64_t generation);

    IPlaybackHost& host_;
    bool playing_ = false;
    bool stopping_ = false;
    bool playAfterStop_ = false;
    std::vector<std::function<void()>> afterStop_; // the callers' steps after a waiting stop
    bool shutDown_ = false;
    bool xtfFileOpen_ = false;
    bool zorvFileOpen_ = false;
    unsigned interval_ = 0;
    bool playbackEnded_ = false;
    bool fileSetActive_ = false;
    bool fileSetFinished_ = false;
    std::int64_t startTime_ = 0;
    bool fromStart_ = false; // the open file plays next from its beginning: the elapsed time restarts
    // Changes with every open and close, so a stop that waited does not rewind another file.
    std::uint64_t generation_ = 0;
};
