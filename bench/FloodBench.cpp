// A PLC gone wrong: over loopback, a rogue PLC written to the wire protocol streams side-scan,
// sub-bottom and navigation records as fast as the link takes them into a console with every
// display open. Measured is what the operator sees:
// - the console's clock: its ticks and the longest gap between two;
// - how long an event posted to the UI thread (as a click is) waits before it is handled;
// - how long a "Disconnect" clicked in the flood takes to reach the wire as the client's goodbye;
// - the resident memory, at the start of the flood and at its largest.
// With "noack" the rogue PLC never acknowledges a request, and the operator presses "ADD" with
// "Select All" as soon as the console is connected: four Subscribes that each time out; the
// "Disconnect" comes 2 s in, while they wait.
// Bounded and self-stopping:
//   bench_flood [seconds (default 20)] [samples per side (default 8000; 500000 is the largest)] [noack]

#include "app/ConsoleTemplates.h"
#include "app/PanelTab.h"
#include "app/VedAruDlg.h"
#include "controls/ShadeButton.h"
#include "link/DisplaySetupPage.h"
#include "link/SystemSetupPage.h"
#include "nav/DataTableDlg.h"
#include "platform/ComboBox.h"
#include "platform/testing/TestDoubles.h"
#include "remotevesk/WireProtocol.h"
#include "remotevesk/WireSocket.h"
#include "ruskel/ZorvTestRecords.h"
#include "settings/ConfigFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double ResidentMB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// Accepts one link, answers the hello and every request at once, and otherwise sends the frames
// round and round without pause until the client says goodbye or the run ends.
class RoguePlc {
public:
    RoguePlc(std::vector<std::vector<std::uint8_t>> records, bool acknowledges)
        : acknowledges_(acknowledges) {
        for (const auto& r : records)
            wire::EncodeRecord(frames_, r.data(), r.size());
        frameStarts_.push_back(0);
        for (const auto& r : records)
            frameStarts_.push_back(frameStarts_.back() + wire::kHeaderSize + r.size());
        listening_ = listener_.Listen("127.0.0.1", 0);
        thread_ = std::thread([this] { Run(); });
    }
    ~RoguePlc() {
        stop = true;
        thread_.join();
    }
    bool Listening() const { return listening_; }
    unsigned Port() const { return listener_.Port(); }

    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> recordsSent{0}, bytesSent{0};
    std::atomic<Clock::rep> goodbyeAt{0}; // when the client's goodbye was read, 0 before

private:
    // Answers go out between record frames, never inside one: once the send position is at the
    // start of a frame. False when the link failed.
    bool SendPendingAtFrameStart(int fd, std::size_t at) {
        if (pending_.empty() || std::find(frameStarts_.begin(), frameStarts_.end(), at) == frameStarts_.end())
            return true;
        if (!wire::SendAll(fd, pending_.data(), pending_.size()))
            return false;
        pending_.clear();
        return true;
    }
    void Run() {
        wire::CSocket socket = listener_.Accept(10000);
        if (!socket.Valid())
            return;
        const int fd = socket.Get();
        wire::CFrameParser parser;
        std::vector<std::uint8_t> answer;
        std::size_t at = 0; // send position in frames_
        while (!stop) {
            pollfd p{fd, POLLIN | POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
                auto room = parser.Prepare(64 * 1024);
                const ssize_t n = ::recv(fd, room.data(), room.size(), MSG_DONTWAIT);
                if (n == 0)
                    return;
                if (n > 0)
                    parser.Commit(static_cast<std::size_t>(n));
                wire::FrameView frame;
                while (parser.Next(frame) == wire::CFrameParser::Result::Frame) {
                    answer.clear();
                    if (frame.header.type == wire::FrameType::ClientHello) {
                        wire::EncodeServerHello(answer, "rogue PLC");
                        streaming_ = true;
                    } else if (frame.header.type == wire::FrameType::Goodbye) {
                        goodbyeAt = Clock::now().time_since_epoch().count();
                        return;
                    } else if (wire::IsRequest(frame.header.type) && acknowledges_) {
                        wire::EncodeAck(answer, frame.header.requestId, wire::AckResult::Accepted);
                    }
                    // Answers go between record frames, never inside one.
                    pending_.insert(pending_.end(), answer.begin(), answer.end());
                }
                if (!SendPendingAtFrameStart(fd, at))
                    return;
            }
            if (streaming_ && (p.revents & POLLOUT)) {
                const ssize_t n =
                    ::send(fd, frames_.data() + at, frames_.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    return;
                if (n > 0) {
                    const std::size_t from = at;
                    at += static_cast<std::size_t>(n);
                    bytesSent += static_cast<std::uint64_t>(n);
                    for (std::size_t k = 1; k < frameStarts_.size(); ++k)
                        if (frameStarts_[k] > from && frameStarts_[k] <= at)
                            ++recordsSent;
                    if (at == frames_.size())
                        at = 0;
                    if (!SendPendingAtFrameStart(fd, at))
                        return;
                }
            }
        }
    }

    const bool acknowledges_;
    wire::CListener listener_;
    bool listening_ = false;
    bool streaming_ = false;
    std::vector<std::uint8_t> frames_;
    std::vector<std::size_t> frameStarts_;
    std::vector<std::uint8_t> pending_;
    std::thread thread_;
};

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(4, std::atoi(argv[1])) : 20;
    const auto samples =
        static_cast<std::uint32_t>(argc > 2 ? std::clamp(std::atol(argv[2]), 100L, 500'000L) : 8000);
    const bool noAck = argc > 3 && std::strcmp(argv[3], "noack") == 0;

    // No real dialogs, sounds or clock changes from a bench run.
    InstallTestDoubles();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir folder;
    CConfigFile settings(folder.path().toStdString() + "/");
    settings.Load();
    settings.Record().queryAllOnConnect = 0;
    settings.Record().autoSyncOnConnect = 0;
    settings.Record().autoHealthCheck = 0;
    settings.Save();

    using zorvtest::Record;
    RoguePlc plc(
        {Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh, 0,
                zorvtest::SideScanPayload(samples, samples)),
         Record(ruskel::kRecordSideScan, ruskel::kSonarSideScanLow, 1,
                zorvtest::SideScanPayload(samples, samples)),
         Record(ruskel::kRecordSubBottom, ruskel::kSonarSubBottom, 2, zorvtest::SubBottomPayload(samples)),
         Record(ruskel::kRecordNavigation, 0, 3, zorvtest::NavigationPayload())},
        !noAck);
    if (!plc.Listening()) {
        std::fprintf(stderr, "bench_flood: cannot listen on loopback\n");
        return 1;
    }

    CVedAruDlg console(settings);
    if (!console.Create()) {
        std::fprintf(stderr, "bench_flood: the console did not start\n");
        return 1;
    }
    console.show();
    for (int id : kDisplayToggleIds)
        if (CShadeButton* toggle = console.Button(id))
            toggle->click();

    // The clock: the console's own one-second timer, watched from outside.
    std::vector<Clock::time_point> ticks;
    for (QTimer* timer : console.findChildren<QTimer*>())
        if (timer->interval() == static_cast<int>(CVedAruDlg::kClockIntervalMs))
            QObject::connect(timer, &QTimer::timeout, [&] { ticks.push_back(Clock::now()); });

    const auto connectBy = Clock::now() + std::chrono::seconds(5);
    const bool connecting = console.ConnectToPlc(QStringLiteral("127.0.0.1"), plc.Port());
    while (connecting && !console.IsConnected() && Clock::now() < connectBy)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!console.IsConnected()) {
        std::fprintf(stderr, "bench_flood: the console did not connect\n");
        return 1;
    }
    const auto start = Clock::now();
    if (noAck)
        QTimer::singleShot(0, &console, [&console] {
            CDisplaySetupPage* displays = console.Panel()->DisplaySetupPage();
            displays->Item<CComboBox>(CDisplaySetupPage::IDC_SENSORS)->SetCurSel(0);
            if (auto* add = qobject_cast<QAbstractButton*>(displays->GetDlgItem(CDisplaySetupPage::IDC_ADD)))
                add->click();
        });
    const double startMB = ResidentMB();
    double largestMB = startMB;

    // A prober thread posts a stamped event every 50 ms, as input arrives; the click on
    // "Disconnect" comes the same way, three quarters into the run.
    std::mutex latencyLock;
    std::vector<double> latencies;
    std::atomic<bool> probing{true};
    std::atomic<Clock::rep> clickedAt{0};
    QObject receiver;
    QAbstractButton* disconnect = qobject_cast<QAbstractButton*>(
        console.Panel()->SetupPage()->GetDlgItem(CSystemSetupPage::IDC_DISCONNECT));
    std::thread prober([&] {
        // Against a PLC that never answers, while the requests of "ADD" still wait.
        const auto clickAt = start + std::chrono::milliseconds(noAck ? 2000 : seconds * 750);
        while (probing) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const auto posted = Clock::now();
            QMetaObject::invokeMethod(
                &receiver,
                [&, posted] {
                    std::lock_guard lock(latencyLock);
                    latencies.push_back(Ms(Clock::now() - posted));
                },
                Qt::QueuedConnection);
            if (clickedAt.load() == 0 && posted >= clickAt) {
                clickedAt = posted.time_since_epoch().count();
                QMetaObject::invokeMethod(
                    &receiver,
                    [disconnect] {
                        if (disconnect != nullptr)
                            disconnect->click();
                    },
                    Qt::QueuedConnection);
            }
        }
    });

    const auto end = start + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        largestMB = std::max(largestMB, ResidentMB());
    }
    probing = false;
    prober.join();
    plc.stop = true;
    const double elapsed = Ms(Clock::now() - start) / 1000.0;
    const std::uint64_t sentBeforeEnd = plc.recordsSent.load();
    const std::uint64_t shown = console.Displays().DataTable()->Received().count;

    double longestGap = ticks.empty() ? Ms(end - start) : Ms(ticks.front() - start);
    for (std::size_t i = 1; i < ticks.size(); ++i)
        longestGap = std::max(longestGap, Ms(ticks[i] - ticks[i - 1]));
    std::vector<double> sorted;
    {
        std::lock_guard lock(latencyLock);
        sorted = latencies;
    }
    std::sort(sorted.begin(), sorted.end());
    const auto percentile = [&](double p) {
        return sorted.empty()
                   ? -1.0
                   : sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
    };
    const Clock::rep goodbye = plc.goodbyeAt.load();
    const double disconnectMs =
        goodbye != 0 && clickedAt.load() != 0 ? Ms(Clock::duration(goodbye - clickedAt.load())) : -1.0;

    std::printf("flood: %d s, %u samples per side, every display open%s\n", seconds, samples,
                noAck ? ", requests never acknowledged, ADD at the start" : "");
    std::printf("  records sent          %llu (%.0f a second, %.0f MB/s)\n",
                static_cast<unsigned long long>(sentBeforeEnd), sentBeforeEnd / elapsed,
                plc.bytesSent.load() / elapsed / 1e6);
    std::printf("  navigation shown      %llu records (one in four sent is navigation)\n",
                static_cast<unsigned long long>(shown));
    std::printf("  clock ticks           %zu in %.1f s; longest gap %.0f ms\n", ticks.size(), elapsed,
                longestGap);
    std::printf("  posted-event wait     median %.1f ms, 99th %.1f ms, longest %.1f ms (%zu probes)\n",
                percentile(0.5), percentile(0.99), sorted.empty() ? -1.0 : sorted.back(), sorted.size());
    std::printf("  Disconnect to the wire %.1f ms%s\n", disconnectMs,
                disconnectMs < 0 ? " (no goodbye seen)" : "");
    std::printf("  resident memory       %.0f MB at the start, %.0f MB at most\n", startMB, largestMB);
    console.EndConsole();
    return 0;
}
