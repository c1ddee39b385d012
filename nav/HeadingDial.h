#pragma once
// The compass tape: a strip of degree marks that scrolls in whole degrees under a fixed blue
// centre line at the heading. Tall marks and labels every 5 degrees, large labels every 15, in
// red at the multiples of 45. About 45 degrees fill the tape's width.

#include "controls/ColorRef.h"
#include "nav/StaticTextCache.h"

#include <QImage>
#include <QWidget>
#include <cstdint>

class CHeadingDial : public QWidget {
    Q_OBJECT
public:
    // How a tape of a width lays out: p pixels per degree, half span h degrees, the degree of the
    // first column (at x = -30) and the centre line's x.
    struct Layout {
        int pixelsPerDegree = 2;
        int halfSpan = 0;
        int startDegree = 0;
        int centreX = 0;
        // The degree of column k (at x = -30 + k * p).
        int DegreeAt(int column) const { return (startDegree + column) % 360; }
    };
    static Layout LayoutFor(int width, int heading);
    // Laid-out degree labels, one set per font, kept by whoever draws often.
    struct LabelTexts {
        CStaticTextCache small{400};
        CStaticTextCache large{400};
    };
    // The tape for a heading, width by height pixels; labels laid out afresh without texts.
    static void Draw(QImage& image, int heading, LabelTexts* texts = nullptr);

    explicit CHeadingDial(QWidget* parent = nullptr);

    // Stores the heading (degrees) and draws at once; returns the previous heading.
    int SetHeading(int degrees);
    int Heading() const { return static_cast<int>(heading_); }
    void SetStyle(std::uint16_t style);
    std::uint16_t Style() const { return style_; }

    // The tape as last drawn.
    const QImage& Picture() const { return picture_; }
    std::uint64_t Redraws() const { return redraws_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Render();

    float heading_ = 0;
    std::uint16_t style_ = 0;
    QImage picture_;
    LabelTexts texts_;
    bool stale_ = true;
    std::uint64_t redraws_ = 0;
};
