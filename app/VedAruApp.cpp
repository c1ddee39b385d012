#include "app/VedAruApp.h"

#include "app/VedAruDlg.h"

#include <QApplication>
#include <QDialog>
#include <QPalette>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// SIGTERM and SIGINT through a self-pipe: the handler only writes a byte, and the UI thread
// reads it through a socket notifier, whichever thread the signal interrupted.
class CStopSignals {
public:
    explicit CStopSignals(std::function<void()> onStop) : onStop_(std::move(onStop)) {
        if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
            fds_[0] = fds_[1] = -1;
            return;
        }
        writeEnd_ = fds_[1];
        notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            char drained[16];
            while (::read(fds_[0], drained, sizeof drained) > 0) {
            }
            onStop_();
        });
        struct sigaction action {};
        action.sa_handler = &CStopSignals::Handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        installed_ =
            ::sigaction(SIGTERM, &action, &oldTerm_) == 0 && ::sigaction(SIGINT, &action, &oldInt_) == 0;
    }
    ~CStopSignals() {
        if (installed_) {
            ::sigaction(SIGTERM, &oldTerm_, nullptr);
            ::sigaction(SIGINT, &oldInt_, nullptr);
        }
        writeEnd_ = -1;
        notifier_.reset();
        for (int fd : fds_)
            if (fd >= 0)
                ::close(fd);
    }
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

private:
    static void Handler(int) {
        const int saved = errno;
        if (writeEnd_ >= 0) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = ::write(writeEnd_, &byte, 1);
        }
        errno = saved;
    }

    static inline volatile sig_atomic_t writeEnd_ = -1;
    std::function<void()> onStop_;
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction oldTerm_ {};
    struct sigaction oldInt_ {};
    bool installed_ = false;
};

// Shuts the console down once no dialog is open in front of it: an open dialog is closed first
// (it answers as if the operator had closed it), and its caller unwinds before the console's
// windows and pages go.
void StopWhenUnblocked(CVedAruDlg* console) {
    if (console->IsShuttingDown())
        return;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(50, console, [console] { StopWhenUnblocked(console); });
        return;
    }
    console->EndConsole();
}

} // namespace

CVedAruApp::CVedAruApp(std::string settingsFolder) : settings_(std::move(settingsFolder)) {}

void CVedAruApp::ApplyConsolePalette() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette;
    const QColor face(212, 208, 200);
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(232, 230, 226));
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    palette.setColor(QPalette::Mid, QColor(160, 160, 160));
    palette.setColor(QPalette::Shadow, QColor(64, 64, 64));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(10, 36, 106));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    QApplication::setPalette(palette);
}

int CVedAruApp::Run() {
    settings_.Load();
    ApplyConsolePalette();
    // The console runs its own loop and the display windows come and go: nothing but the
    // console's end ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    CVedAruDlg console(settings_);
    console.Displays().UseAttitudeCharts(&attitudeChart_, &rateChart_);
    console_ = &console;
    CStopSignals stopSignals([&console] { StopWhenUnblocked(&console); });
    console.DoModal();
    console_ = nullptr;
    return 0;
}
