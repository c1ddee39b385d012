#pragma once
// A console connected, as the operator connects it, to a PLC simulator in the same process, with
// its settings and the simulator's data in a temporary folder: the start of the tools that look
// at the console at work.

#include "ToolSupport.h"
#include "app/PanelTab.h"
#include "app/VedAruApp.h"
#include "app/VedAruDlg.h"
#include "link/DisplaySetupPage.h"
#include "link/SystemSetupPage.h"
#include "platform/ComboBox.h"
#include "platform/IpAddressCtrl.h"
#include "settings/ConfigFile.h"
#include "sim/PlcSimulator.h"

#include <QLineEdit>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

// A simulator with options, less its port, with its data under dataRoot and nothing printed; null,
// with the reason printed, when it does not start. It listens on the console's default port, so
// the pictures show the setup page a newcomer sees, or where that is taken on one the system picks.
inline std::unique_ptr<vesksim::CPlcSimulator> StartQuietSimulator(vesksim::SimOptions options,
                                                                   const QString& dataRoot) {
    options.dataRoot = dataRoot.toStdString();
    options.quiet = true;
    std::string error;
    for (const unsigned port : {unsigned{kDefaultPlcPort}, 0u}) {
        options.port = port;
        auto simulator = std::make_unique<vesksim::CPlcSimulator>(options);
        if (simulator->Start(&error))
            return simulator;
    }
    std::fprintf(stderr, "simulator: %s\n", error.c_str());
    return nullptr;
}

class SimulatedSession {
public:
    // The three steps in one, for a tool with nothing to change between them.
    bool Start(const vesksim::SimOptions& options) {
        if (!StartSimulator(options))
            return false;
        OpenConsole();
        return Connect();
    }

    // The simulator with options (less its port and data root, which the session chooses), and the
    // console's settings file read; Settings() may change it before the console opens.
    bool StartSimulator(const vesksim::SimOptions& options) {
        if (!work_.isValid())
            return false;
        simulator_ = StartQuietSimulator(options, work_.filePath(QStringLiteral("plc-data")));
        if (simulator_ == nullptr)
            return false;
        settings_ = std::make_unique<CConfigFile>(work_.path().toStdString() + "/");
        settings_->Load();
        return true;
    }
    // The console in the console's colours, created and shown; beforeCreate, when given, sees it
    // first.
    void OpenConsole(const std::function<void(CVedAruDlg&)>& beforeCreate = {}) {
        CVedAruApp::ApplyConsolePalette();
        console_ = std::make_unique<CVedAruDlg>(*settings_);
        if (beforeCreate)
            beforeCreate(*console_);
        console_->Create();
        console_->show();
    }
    // The simulator's address and port on the setup page, then "Connect"; false, with the reason
    // printed, when the console did not connect.
    bool Connect() {
        CSystemSetupPage* setup = console_->Panel()->SetupPage();
        setup->Item<CIpAddressCtrl>(CSystemSetupPage::IDC_PLC_ADDRESS)->SetAddress(127, 0, 0, 1);
        setup->Item<QLineEdit>(CSystemSetupPage::IDC_PLC_PORT)->setText(QString::number(simulator_->Port()));
        ClickButton(setup->GetDlgItem(CSystemSetupPage::IDC_CONNECT));
        // The link comes up once the PLC has answered the hello.
        if (!WaitFor([this] { return console_->IsConnected(); })) {
            std::fprintf(stderr, "the console did not connect\n");
            return false;
        }
        return true;
    }
    // Every stream asked for on the displays page ("Select All", then "Add").
    void SubscribeAll() {
        CDisplaySetupPage* displays = console_->Panel()->DisplaySetupPage();
        displays->Item<CComboBox>(CDisplaySetupPage::IDC_SENSORS)->SetCurSel(0);
        ClickButton(displays->GetDlgItem(CDisplaySetupPage::IDC_ADD));
    }
    // Ends the console as "QUIT" does, then the simulator.
    void Stop() {
        if (console_ != nullptr)
            console_->EndConsole();
        if (simulator_ != nullptr)
            simulator_->Stop();
    }

    CConfigFile& Settings() { return *settings_; }
    CVedAruDlg& Console() { return *console_; }
    vesksim::CPlcSimulator& Simulator() { return *simulator_; }

private:
    QTemporaryDir work_;
    std::unique_ptr<vesksim::CPlcSimulator> simulator_;
    std::unique_ptr<CConfigFile> settings_;
    std::unique_ptr<CVedAruDlg> console_;
};
