#include "monitor/SystemReport.h"

#include "monitor/PlcText.h"
#include "platform/FileSizeText.h"
#include "platform/ListCtrl.h"
#include "platform/WindowMessage.h"
#include "resources/WindowMessages.h"

#include <QObject>
#include <cstdio>

namespace {

constexpr std::uint32_t kListBack = 0x00002300; // RGB(0, 35, 0)
constexpr std::uint32_t kListText = 0x0037FF00; // RGB(0, 255, 55)

struct Column {
    const char* title;
    int width;
};

struct ViewColumns {
    int view;
    std::vector<Column> columns;
};

const std::vector<Column>& ColumnsOf(int view) {
    static const std::vector<Column> kGeneral = {
        {"Logging", 55}, {"File Name", 140}, {"File Size", 100}, {"Version", 75}};
    static const std::vector<Column> kModules = {{"Name", 260}, {"Version", 65}, {"ID #", 48}};
    static const std::vector<Column> kRunlist = {
        {"Name", 210}, {"Index", 43}, {"Port", 40}, {"Subsystem ID", 80}};
    static const std::vector<Column> kHealth = {{"Name", 200}, {"ID#", 65}, {"Status", 100}};
    static const std::vector<Column> kNone;
    switch (view) {
    case CSystemReport::VIEW_GENERAL:
        return kGeneral;
    case CSystemReport::VIEW_MODULES:
        return kModules;
    case CSystemReport::VIEW_RUNLIST:
        return kRunlist;
    case CSystemReport::VIEW_HEALTH:
        return kHealth;
    default:
        return kNone;
    }
}

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString HealthText(std::int32_t health) {
    switch (health) {
    case -1:
        return QStringLiteral("UNKNOWN");
    case 0:
        return QStringLiteral("FAIL");
    case 1:
        return QStringLiteral("PASS");
    default:
        // Not a value the PLC is known to send: show it as it came rather than guess.
        return QString::number(health);
    }
}

} // namespace

void CSystemReport::Attach(CListCtrl* list, ISonarPageHooks* pages, QObject* console) {
    list_ = list;
    pages_ = pages;
    console_ = console;
    ++attachCount_;
    view_ = VIEW_NONE;
    if (list_ != nullptr) {
        list_->SetBkColor(kListBack);
        list_->SetTextBkColor(kListBack);
        list_->SetTextColor(kListText);
    }
}

void CSystemReport::OnReportMessage(int kind, const char* text) {
    kinds_.push_back(kind);
    const std::string_view message = text != nullptr ? std::string_view(text) : std::string_view();
    switch (kind) {
    case KIND_VERSION:
        version_ = ReportParser::Version(message);
        Rebuild(VIEW_GENERAL);
        break;
    case KIND_MODULES:
        modules_ = ReportParser::Modules(message);
        Rebuild(VIEW_MODULES);
        break;
    case KIND_RUNLIST:
        runList_ = ReportParser::RunList(message);
        if (!runList_.empty() && !pagesTold_) {
            for (const RunListEntry& entry : runList_)
                if (entry.index >= 0 && entry.index < kSonarDevices && pages_ != nullptr)
                    pages_->SetPageDevice(entry.index, entry.index);
            pagesTold_ = true;
        }
        // An emptied list is shown empty too, rather than with the rows of the last one.
        Rebuild(VIEW_RUNLIST);
        break;
    case KIND_LOGGING:
        if (!ReportParser::Logging(message, &logging_))
            break;
        PostLoggingNotice();
        Rebuild(VIEW_GENERAL);
        break;
    case KIND_HEALTH:
        ReportParser::ApplyHealth(ReportParser::Health(message), runList_);
        Rebuild(VIEW_HEALTH);
        break;
    default:
        break; // kinds 2 and 6 carry nothing the report shows
    }
}

void CSystemReport::OnPulseFileList(int device, const char* text) {
    for (auto& list : pulseFiles_)
        list.clear();
    if (device < 0 || device >= kSonarDevices)
        return;
    const std::string_view message = text != nullptr ? std::string_view(text) : std::string_view();
    pulseFiles_[device] = ReportParser::PulseFiles(message);
    if (pages_ == nullptr)
        return;
    for (const std::string& name : pulseFiles_[device])
        pages_->RelayPulseFile(device, Utf8(name));
}

void CSystemReport::ShowView(int view) {
    views_.push_back(view);
    Build(view);
}

void CSystemReport::ClearLists() {
    ++clearCount_;
    modules_.clear();
    runList_.clear();
    for (auto& list : pulseFiles_)
        list.clear();
}

void CSystemReport::Rebuild(int view) {
    if (view_ == view)
        Build(view);
}

void CSystemReport::PostLoggingNotice() {
    PostMessage(console_, logging_.flag == 1 ? WM_PLC_LOGGING_ON : WM_PLC_LOGGING_OFF);
}

std::vector<std::vector<QString>> CSystemReport::ViewRows(int view) const {
    std::vector<std::vector<QString>> rows;
    switch (view) {
    case VIEW_GENERAL:
        rows.push_back({logging_.flag == 1 ? QStringLiteral("ON") : QStringLiteral("OFF"),
                        Utf8(logging_.fileName), FileSizeText(static_cast<double>(logging_.sizeMB)),
                        Utf8(version_)});
        break;
    case VIEW_MODULES:
        for (const ModuleEntry& m : modules_)
            rows.push_back({Utf8(m.name), Utf8(ReportParser::VersionText(static_cast<double>(m.version))),
                            QString::number(plctext::TruncateToInt(static_cast<double>(m.id)))});
        break;
    case VIEW_RUNLIST:
        for (const RunListEntry& r : runList_)
            rows.push_back({Utf8(r.name), QString::number(r.index), QString::number(r.port),
                            QString::number(r.subsystemId)});
        break;
    case VIEW_HEALTH:
        for (const RunListEntry& r : runList_)
            rows.push_back({Utf8(r.name), QString::number(r.index), HealthText(r.health)});
        break;
    default:
        break;
    }
    return rows;
}

void CSystemReport::Build(int view) {
    if (list_ == nullptr)
        return;
    list_->DeleteAllItems();
    if (view != view_) {
        list_->DeleteAllColumns();
        view_ = view;
        int index = 0;
        for (const Column& column : ColumnsOf(view))
            list_->InsertColumn(index++, QString::fromLatin1(column.title), column.width, Qt::AlignHCenter);
    }
    for (const std::vector<QString>& cells : ViewRows(view)) {
        const int row = list_->InsertItem(list_->GetItemCount(), cells[0]);
        for (std::size_t c = 1; c < cells.size(); ++c)
            list_->SetItemText(row, static_cast<int>(c), cells[c]);
    }
    if (view == VIEW_GENERAL)
        PostLoggingNotice();
}
