#pragma once
// A console connected, as the operator connects it, to a PLC simulator in the same process, with
// its settings and the simulator's data in a temporary folder: the start of the tools that look
// at the console at work.

#include "app/PanelTab.h"
#include "app/VedAruApp.h"
#include "app/VedAruDlg.h"
#include "link/SystemSetupPage.h"
#include "platform/IpAddressCtrl.h"
#include "settings/ConfigFile.h"
#include "sim/PlcSimulator.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

inline void ClickButton(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->click();
}

class SimulatedSession {
public:
    // options: the simulator's, less its port and data root, which the session chooses. False,
    // with the reason printed, when the simulator does not start or the console does not connect.
    bool Start(vesksim::SimOptions options) {
        if (!work_.isValid())
            return false;
        options.port = 0;
        options.dataRoot = work_.filePath(QStringLiteral("plc-data")).toStdString();
        options.quiet = true;
        simulator_ = std::make_unique<vesksim::CPlcSimulator>(options);
        std::string error;
        if (!simulator_->Start(&error)) {
            std::fprintf(stderr, "simulator: %s\n", error.c_str());
            return false;
        }
        settings_ = std::make_unique<CConfigFile>(work_.path().toStdString() + "/");
        settings_->Load();
        CVedAruApp::ApplyConsolePalette();
        console_ = std::make_unique<CVedAruDlg>(*settings_);
        console_->Create();
        console_->show();
        CSystemSetupPage* setup = console_->Panel()->SetupPage();
        setup->Item<CIpAddressCtrl>(CSystemSetupPage::IDC_PLC_ADDRESS)->SetAddress(127, 0, 0, 1);
        setup->Item<QLineEdit>(CSystemSetupPage::IDC_PLC_PORT)->setText(QString::number(simulator_->Port()));
        ClickButton(setup->GetDlgItem(CSystemSetupPage::IDC_CONNECT));
        if (!console_->IsConnected()) {
            std::fprintf(stderr, "the console did not connect\n");
            return false;
        }
        return true;
    }
    // Ends the console as "QUIT" does, then the simulator.
    void Stop() {
        if (console_ != nullptr)
            console_->EndConsole();
        if (simulator_ != nullptr)
            simulator_->Stop();
    }

    CVedAruDlg& Console() { return *console_; }
    vesksim::CPlcSimulator& Simulator() { return *simulator_; }

private:
    QTemporaryDir work_;
    std::unique_ptr<vesksim::CPlcSimulator> simulator_;
    std::unique_ptr<CConfigFile> settings_;
    std::unique_ptr<CVedAruDlg> console_;
};
