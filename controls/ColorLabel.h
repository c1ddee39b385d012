#pragma once
// A static text in owner-chosen text and background colours, used for the value read-outs.

#include "controls/ColorRef.h"
#include "platform/DialogTemplate.h"

#include <QLabel>

class CColorLabel : public QLabel, public ITemplateControl {
    Q_OBJECT
public:
    // Passed to SetTextColor / SetBkColor: use the system button-text / button-face colour.
    static constexpr COLORREF kSystemColour = 0xFFFFFFFFu;

    explicit CColorLabel(QWidget* parent = nullptr);

    void SetTextColor(COLORREF colour);
    void SetBkColor(COLORREF colour);
    COLORREF GetTextColor() const { return textColour_; }
    COLORREF GetBkColor() const { return bkColour_; }

    void SetWindowText(const QString& text) { setText(text); }
    QString GetWindowText() const { return text(); }

    // Caption and the SS_LEFT / SS_CENTER / SS_RIGHT alignment of the template's static.
    void AdoptTemplate(const ControlTemplate& control) override;

    // The label as it paints, for tests and previews.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Paint(QPainter& painter) const;

    COLORREF textColour_;
    COLORREF bkColour_;
};
