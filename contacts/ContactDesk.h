#pragma once
// Everything the console keeps of contacts, in one place for it to wire up: the list, its files
// in the contacts folder, the Contacts window, the marks on the side-scan waterfalls (an overlay
// for each of them), and the key E that drops an event at the vehicle's present place and time
// from any console window.

#include "contacts/ContactList.h"
#include "contacts/ContactMarks.h"
#include "contacts/ContactStore.h"
#include "contacts/ContactsDlg.h"
#include "geo/GeoPoint.h"
#include "link/DisplayRouting.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CExtraSettings;

class CContactDesk : public QObject, public ISonarLineSink {
    Q_OBJECT
public:
    static constexpr const char* kFolderKey = "contacts.folder";
    static constexpr const char* kDataFolderName = "VeskVedAru";

    // Where the files go: the "contacts.folder" setting when it names an absolute folder, else
    // the record folder (a PLC path such as "C:\DatastoreVesk") mapped under the user's data
    // folder as the simulator maps it under its data root: <dataHome>/VeskVedAru/DatastoreVesk/.
    // Ends with a separator; empty when there is nowhere to keep them.
    static std::string FolderFor(const std::string& recordFolder, const CExtraSettings& extras,
                                 const std::string& dataHome);

    // The settings outlive the desk; parent owns the window.
    CContactDesk(CExtraSettings& extras, std::string folder, QWidget* parent = nullptr);
    ~CContactDesk() override;

    CContactList& List() { return list_; }
    CContactStore& Store() { return store_; }
    CContactsDlg* Window() const { return window_.get(); }
    // Add it to the side-scan waterfall windows (IWaterfallOverlay); it outlives them.
    CContactMarks& Marks() { return marks_; }

    // Reads back the classes and the list, makes the window (hidden) and puts it at its place.
    // True when it was open when the console last ended.
    bool Start();
    void ShowWindow(bool show);
    bool IsWindowShown() const;
    // The window's place and the classes into the settings (the caller saves them).
    void StoreSettings();
    // Writes whatever is pending now and waits for the files (the console is ending).
    void Flush() { store_.FlushAndWait(); }

    // The vehicle's latest navigation fix, for events; nothing when none has come.
    void SetPresentFix(std::function<std::optional<geo::NavFix>()> fix) { presentFix_ = std::move(fix); }
    // Every sonar line as the displays receive it (add the desk as a sink): an XTF file's pings
    // carry the vehicle's place themselves, so the newest of them is a fix for events too.
    void OnSonarLine(int channel, const std::uint8_t* bytes, std::uint32_t count,
                     const geo::LineFacts& facts) override;
    // The recording being played ("" when live): entries made now carry its file name. From
    // now on the present is the recording's (or live again): the navigation's fix of now and
    // the lines' of before are of what was shown before, and an event takes neither (an XTF
    // file's pings bring their own places, which the navigation does not get).
    void SetRecording(std::string fileName);
    const std::string& Recording() const { return recording_; }

    // An event at the vehicle's present place and time: the newer of the navigation's fix and
    // the newest line's, of those come since the recording last changed (the clock's time and
    // no position when neither has come). Its number.
    int DropEvent();

    // The key E anywhere in the application drops an event, except where a text is being typed.
    void InstallEventKey();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CExtraSettings& extras_;
    CContactList list_;
    CContactStore store_;
    CContactMarks marks_;
    std::unique_ptr<CContactsDlg> window_;
    QWidget* parent_;
    std::function<std::optional<geo::NavFix>()> presentFix_;
    std::string recording_;
    std::optional<geo::NavFix> lineFix_;  // of the newest line that had one
    std::optional<geo::NavFix> staleFix_; // the navigation's newest when the recording changed
    bool keyInstalled_ = false;
};
