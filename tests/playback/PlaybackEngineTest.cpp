#include "playback/PlaybackEngine.h"

#include "resources/WindowMessages.h"

#include <deque>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Logs every call of the engine in order; opens fail for paths containing "fail"; waits run
// only when the test says "wait".
class FakeHost : public IPlaybackHost {
public:
    bool OpenXtf(const std::string& path) override { return Open("OpenXtf", path); }
    void ReopenXtf() override { log.push_back("ReopenXtf"); }
    void CloseXtf() override { log.push_back("CloseXtf"); }
    void ReleaseXtf() override { log.push_back("ReleaseXtf"); }
    bool OpenZorv(const std::string& path) override { return Open("OpenZorv", path); }
    void ReopenZorv() override { log.push_back("ReopenZorv"); }
    void CloseZorv() override { log.push_back("CloseZorv"); }
    void ReleaseZorv() override { log.push_back("ReleaseZorv"); }
    void StartZorvTimer(unsigned ms) override { log.push_back("StartZorvTimer " + std::to_string(ms)); }
    void StopZorvTimer() override { log.push_back("StopZorvTimer"); }
    void StartXtfTimer(unsigned ms) override { log.push_back("StartXtfTimer " + std::to_string(ms)); }
    void StopXtfTimer() override { log.push_back("StopXtfTimer"); }
    void ShowTitle(PlaybackTitle title) override {
        log.push_back(title == PlaybackTitle::Idle         ? "Title idle"
                      : title == PlaybackTitle::PlayingXtf ? "Title xtf"
                                                           : "Title zorv");
    }
    void Tell(const char* text) override { log.push_back(std::string("Tell ") + text); }
    void NotifyPage(unsigned message) override {
        log.push_back(message == WM_PLAYBACK_DONE ? "Page done" : "Page start-set");
    }
    std::int64_t NowSeconds() override { return ++now; }
    void After(unsigned ms, std::function<void()> then) override {
        log.push_back("Wait " + std::to_string(ms));
        waits.push_back(std::move(then));
    }
    void RunWaits() {
        while (!waits.empty()) {
            auto then = std::move(waits.front());
            waits.pop_front();
            then();
        }
    }

    std::vector<std::string> log;
    std::deque<std::function<void()>> waits;
    std::int64_t now = 100;

private:
    bool Open(const char* what, const std::string& path) {
        log.push_back(std::string(what) + " " + path);
        return path.find("fail") == std::string::npos;
    }
};

// Steps: "open P" (single file, 40 ms), "set P" (file of a set), "play", "stop", "done" (a
// reader's end notice), "finished" (the page's set finished), "speed N", "close", "wait".
void RunStep(CPlaybackEngine& engine, FakeHost& host, const std::string& step) {
    std::istringstream in(step);
    std::string verb, arg;
    in >> verb >> arg;
    if (verb == "open")
        engine.OpenPlaybackFile(0, arg, 40);
    else if (verb == "set")
        engine.OpenPlaybackFile(1, arg, 40);
    else if (verb == "play")
        engine.Play();
    else if (verb == "stop")
        engine.Stop();
    else if (verb == "done")
        engine.OnPlaybackDone();
    else if (verb == "finished")
        engine.OnSetFinished();
    else if (verb == "speed")
        engine.SetPlaybackInterval(static_cast<unsigned>(std::stoul(arg)));
    else if (verb == "close")
        engine.ClosePlaybackFiles();
    else if (verb == "wait")
        host.RunWaits();
    else
        FAIL() << "unknown step " << step;
}

struct EngineCase {
    const char* name;
    std::vector<std::string> setup; // run first, its calls not checked
    std::vector<std::string> steps; // run next
    std::vector<std::string> calls; // what the steps call, in order
    bool playing;
};

void PrintTo(const EngineCase& c, std::ostream* os) {
    *os << c.name;
}

class PlaybackEngineTest : public ::testing::TestWithParam<EngineCase> {};

TEST_P(PlaybackEngineTest, Calls) {
    const EngineCase& c = GetParam();
    FakeHost host;
    CPlaybackEngine engine(host);
    for (const std::string& step : c.setup)
        RunStep(engine, host, step);
    host.log.clear();
    for (const std::string& step : c.steps)
        RunStep(engine, host, step);
    EXPECT_EQ(host.log, c.calls);
    EXPECT_EQ(engine.IsPlaying(), c.playing);
}

INSTANTIATE_TEST_SUITE_P(
    StateMachine, PlaybackEngineTest,
    ::testing::Values(EngineCase{"XtfPlayStartsItsTimerWithTheInterval",
                                 {"open a.xtf"},
                                 {"play"},
                                 {"StartXtfTimer 40", "Title xtf"},
                                 true},
                      EngineCase{"ZorvPlayStartsThePlayersTimer",
                                 {"open a.szorv"},
                                 {"play"},
                                 {"StartZorvTimer 40", "Title zorv"},
                                 true},
                      EngineCase{"XtfStopBeforeAnyEndPausesAfterTheWait",
                                 {"open a.xtf", "play"},
                                 {"stop", "wait"},
                                 {"StopXtfTimer", "Wait 200", "Title idle"},
                                 false},
                      EngineCase{"XtfStopAfterTheFirstEndRewinds",
                                 {"open a.xtf", "play", "done", "wait", "play"},
                                 {"stop", "wait"},
                                 {"StopXtfTimer", "Wait 200", "ReopenXtf", "Title idle"},
                                 false},
                      EngineCase{"XtfEndOfDataStopsAndRewinds",
                                 {"open a.xtf", "play"},
                                 {"done", "wait"},
                                 {"StopXtfTimer", "Wait 200", "ReopenXtf", "Title idle"},
                                 false},
                      EngineCase{"ZorvStopRewindsBeforeAnyEnd",
                                 {"open a.szorv", "play"},
                                 {"stop"},
                                 {"StopZorvTimer", "ReopenZorv", "Title idle"},
                                 false},
                      EngineCase{"ZorvStopRewindsAfterAnEnd",
                                 {"open a.szorv", "play", "done", "play"},
                                 {"stop"},
                                 {"StopZorvTimer", "ReopenZorv", "Title idle"},
                                 false},
                      EngineCase{"StopWhileNotPlayingDoesNothing", {"open a.szorv"}, {"stop"}, {}, false},
                      EngineCase{"XtfSpeedChangeWhilePlayingRestartsTheTimer",
                                 {"open a.xtf", "play"},
                                 {"speed 10"},
                                 {"StopXtfTimer", "StartXtfTimer 10"},
                                 true},
                      EngineCase{"ZorvSpeedChangeWhilePlayingRestartsTheTimer",
                                 {"open a.szorv", "play"},
                                 {"speed 25"},
                                 {"StopZorvTimer", "StartZorvTimer 25"},
                                 true},
                      EngineCase{"SpeedChangeWhileStoppedIsUsedByTheNextPlay",
                                 {"open a.xtf"},
                                 {"speed 100", "play"},
                                 {"StartXtfTimer 100", "Title xtf"},
                                 true},
                      EngineCase{"OpeningXtfReleasesAPlayingRecordFile",
                                 {"open a.szorv", "play"},
                                 {"open b.xtf"},
                                 {"StopZorvTimer", "Title idle", "ReleaseZorv", "OpenXtf b.xtf"},
                                 false},
                      EngineCase{"OpeningARecordFileReleasesAnXtfFile",
                                 {"open a.xtf"},
                                 {"open b.szorv", "play"},
                                 {"ReleaseXtf", "OpenZorv b.szorv", "StartZorvTimer 40", "Title zorv"},
                                 true},
                      EngineCase{"FailedXtfOpenThenPlayDoesNothing",
                                 {},
                                 {"open fail.xtf", "play"},
                                 {"OpenXtf fail.xtf", "Tell File could not be opened for reading"},
                                 false},
                      EngineCase{"FailedRecordOpenThenPlayDoesNothing",
                                 {},
                                 {"open fail.szorv", "play"},
                                 {"OpenZorv fail.szorv", "Tell Error opening ZORV file"},
                                 false},
                      EngineCase{"FailedOpenOfTheKindPlayingStopsIt",
                                 {"open a.xtf", "play"},
                                 {"open fail.xtf"},
                                 {"OpenXtf fail.xtf", "StopXtfTimer", "Title idle",
                                  "Tell File could not be opened for reading"},
                                 false},
                      EngineCase{"UnknownTypeTellsAndOpensNothing",
                                 {},
                                 {"open notes.txt", "play"},
                                 {"Tell File Type Not Recognized"},
                                 false},
                      EngineCase{"TheExtensionDecidesNotAFolderNamedXtf",
                                 {},
                                 {"open /survey/xtf/line1.szorv"},
                                 {"OpenZorv /survey/xtf/line1.szorv"},
                                 false},
                      EngineCase{"ExtensionsInAnyCase",
                                 {},
                                 {"open /S/LINE.XTF", "open /s/Line.SZorv"},
                                 {"OpenXtf /S/LINE.XTF", "ReleaseXtf", "OpenZorv /s/Line.SZorv"},
                                 false},
                      EngineCase{"FileSetEndTellsThePageAfterTheStop",
                                 {"set a.xtf", "play"},
                                 {"done", "wait"},
                                 {"StopXtfTimer", "Wait 200", "ReopenXtf", "Title idle", "Page done"},
                                 false},
                      EngineCase{"NextFileOfASetStartsAtOnce",
                                 {"set a.xtf", "play", "done", "wait"},
                                 {"set b.szorv"},
                                 {"ReleaseXtf", "OpenZorv b.szorv", "StartZorvTimer 40", "Title zorv"},
                                 true},
                      EngineCase{"SingleFileEndDoesNotTellThePage",
                                 {"open a.szorv", "play"},
                                 {"done"},
                                 {"StopZorvTimer", "ReopenZorv", "Title idle"},
                                 false},
                      EngineCase{"PlayAfterAFinishedSetStartsTheSetAgain",
                                 {"set a.szorv", "play", "done", "finished"},
                                 {"play"},
                                 {"Page start-set"},
                                 false},
                      // A single file chosen after a set, or while one plays, ends the set:
                      // it waits for Play and then plays itself, not the set's first file.
                      EngineCase{"SingleFileAfterAFinishedSetPlaysItself",
                                 {"set a.szorv", "play", "done", "finished"},
                                 {"open b.xtf", "play"},
                                 {"ReleaseZorv", "OpenXtf b.xtf", "StartXtfTimer 40", "Title xtf"},
                                 true},
                      EngineCase{"SingleFileWhileASetPlaysWaitsForPlay",
                                 {"set a.szorv", "play"},
                                 {"open b.xtf"},
                                 {"StopZorvTimer", "Title idle", "ReleaseZorv", "OpenXtf b.xtf"},
                                 false},
                      // ... and its own end then tells the page nothing: no set goes on after it.
                      EngineCase{"TheEndOfASingleFileChosenWhileASetPlayedTellsThePageNothing",
                                 {"set a.szorv", "play", "open b.szorv", "play"},
                                 {"done"},
                                 {"StopZorvTimer", "ReopenZorv", "Title idle"},
                                 false},
                      EngineCase{"ASecondSetAfterASetPlaysOnAndTellsItsEnd",
                                 {"set a.szorv", "play", "done", "finished", "play"},
                                 {"set c.szorv", "done"},
                                 {"OpenZorv c.szorv", "StartZorvTimer 40", "Title zorv", "StopZorvTimer",
                                  "ReopenZorv", "Title idle", "Page done"},
                                 false},
                      EngineCase{"ASetOpenedAfterASingleFileThatEndedASetPlaysItsOwnFirstFile",
                                 {"set a.szorv", "play", "done", "finished", "open b.szorv"},
                                 {"set c.szorv", "play"},
                                 {"OpenZorv c.szorv", "StartZorvTimer 40", "Title zorv"},
                                 true},
                      EngineCase{"PlayDuringTheStopWaitRunsAfterIt",
                                 {"open a.xtf", "play"},
                                 {"stop", "play", "wait"},
                                 {"StopXtfTimer", "Wait 200", "Title idle", "StartXtfTimer 40", "Title xtf"},
                                 true},
                      EngineCase{"CloseStopsWhatPlaysAndClosesTheFile",
                                 {"open a.xtf", "play"},
                                 {"close", "play"},
                                 {"StopXtfTimer", "Title idle", "CloseXtf", "StartXtfTimer 40", "Title xtf"},
                                 true}),
    [](const ::testing::TestParamInfo<EngineCase>& info) { return std::string(info.param.name); });

TEST(PlaybackEngine, PlayTakesTheStartTimeAndShutdownEndsEverything) {
    FakeHost host;
    CPlaybackEngine engine(host);
    engine.OpenPlaybackFile(0, "a.xtf", 40);
    engine.Play();
    EXPECT_EQ(engine.StartTime(), 101);
    engine.Stop();
    engine.Shutdown();
    host.log.clear();
    host.RunWaits(); // the stop that waited is dropped
    engine.Play();
    engine.OpenPlaybackFile(0, "b.xtf", 40);
    EXPECT_TRUE(host.log.empty());
    EXPECT_FALSE(engine.IsPlaying());
}

// The elapsed time restarts when a file starts from its beginning, not when a paused one goes on.
TEST(PlaybackEngine, TheStartTimeRestartsOnlyWhenAFilePlaysFromItsBeginning) {
    FakeHost host;
    CPlaybackEngine engine(host);
    engine.OpenPlaybackFile(0, "a.xtf", 40);
    engine.Play();
    const std::int64_t first = engine.StartTime();
    engine.Stop();
    host.RunWaits();
    engine.Play(); // paused, goes on
    EXPECT_EQ(engine.StartTime(), first);
    engine.OnPlaybackDone(); // the end rewinds it
    host.RunWaits();
    engine.Play();
    const std::int64_t second = engine.StartTime();
    EXPECT_GT(second, first);
    // A record file rewinds at every stop.
    engine.OpenPlaybackFile(0, "r.szorv", 40);
    engine.Play();
    const std::int64_t third = engine.StartTime();
    EXPECT_GT(third, second);
    engine.Stop();
    engine.Play();
    EXPECT_GT(engine.StartTime(), third);
}

// A Play asked for during a waiting stop runs once: a later STOP is not undone by it.
TEST(PlaybackEngine, APlayQueuedDuringAStopRunsOnce) {
    FakeHost host;
    CPlaybackEngine engine(host);
    engine.OpenPlaybackFile(0, "a.xtf", 40);
    engine.Play();
    engine.Stop();
    engine.Play(); // while the stop waits
    host.RunWaits();
    EXPECT_TRUE(engine.IsPlaying());
    engine.Stop();
    host.RunWaits();
    EXPECT_FALSE(engine.IsPlaying());

    // A second STOP during the wait takes a queued Play back and still runs its own steps.
    engine.Play();
    engine.Stop();
    engine.Play();
    bool stepsRan = false;
    engine.Stop([&] { stepsRan = true; });
    EXPECT_FALSE(stepsRan);
    host.RunWaits();
    EXPECT_TRUE(stepsRan);
    EXPECT_FALSE(engine.IsPlaying());
}

} // namespace
