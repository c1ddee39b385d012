#pragma once
// The heading window: the compass tape at the vehicle's heading and the heading rate beside it.

#include "nav/NavRecordLog.h"
#include "platform/Dialog.h"

#include <cstdint>
#include <optional>

class CColorLabel;
class CHeadingDial;

class CHeadingDlg : public CDialog {
    Q_OBJECT
public:
    static DialogTemplate WindowTemplate();

    explicit CHeadingDlg(QWidget* parent = nullptr);

    // One Blue Fin navigation record (the block from payload offset 64).
    void UpdateNav(const std::uint8_t* navBlock);

    // The whole degree the tape is turned to for a heading field in radians: floor of the
    // degrees. A NaN or infinite heading has none (the tape stays where it was); a finite one
    // far beyond a turn is first brought within one turn, which shows the same picture.
    static std::optional<int> TapeDegrees(float headingRadians);

    const NavRecordLog& Received() const { return received_; }
    CHeadingDial* Dial() const;
    CColorLabel* RateLabel() const;

protected:
    void OnInitDialog() override;

private:
    NavRecordLog received_;
};
