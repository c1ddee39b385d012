#include "nav/HeadingDial.h"

#include "platform/DialogUnits.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <algorithm>

CHeadingDial::Layout CHeadingDial::LayoutFor(int width, int heading) {
    Layout l;
    const int w = width + 60;
    l.pixelsPerDegree = std::max(2, static_cast<int>(static_cast<float>(w) * 0.0222222f));
    l.halfSpan = (w / 2) / l.pixelsPerDegree;
    int s = heading - l.halfSpan;
    if (s < 0)
        s = (s % 360) + 360;
    else if (s > 360)
        s = s % 360;
    l.startDegree = s % 360; // 360 itself is north again
    l.centreX = -30 + l.halfSpan * l.pixelsPerDegree;
    return l;
}

void CHeadingDial::Draw(QImage& image, int heading, LabelTexts* texts) {
    const int wc = image.width();
    const int hc = image.height();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(0, 0, wc, hc, Qt::white);
    const QPalette palette;
    p.setPen(palette.color(QPalette::Dark)); // button shadow: top and left
    p.drawLine(0, 0, wc - 1, 0);
    p.drawLine(0, 0, 0, hc - 1);
    p.setPen(palette.color(QPalette::Light)); // button highlight: bottom and right
    p.drawLine(0, hc - 1, wc - 1, hc - 1);
    p.drawLine(wc - 1, 0, wc - 1, hc - 1);
    p.setClipRect(1, 0, wc - 2, hc);

    const Layout l = LayoutFor(wc, heading);
    const int w = wc + 60;
    const QFont large = MakeFont(QStringLiteral("Arial"), 12);
    const QFont small = MakeFont(QStringLiteral("Arial"), 9);
    const QFontMetrics largeMetrics(large, &image);
    const QFontMetrics smallMetrics(small, &image);
    const int t = largeMetrics.height();
    const int textY = hc / 2 - t / 2;
    LabelTexts own;
    LabelTexts& labels = texts != nullptr ? *texts : own;
    auto label = [&](const QFont& font, const QFontMetrics&, int x, int d, QColor colour) {
        CStaticTextCache& cache = &font == &small ? labels.small : labels.large;
        const QStaticText& text = cache.Get(QString::number(d), font);
        const int tw = static_cast<int>(text.size().width());
        const QPointF at(x - tw / 2, textY);
        // A number the frame would cut is left out, and one that would touch it: its mark still
        // shows where it lies.
        constexpr int kGap = 2;
        if (at.x() < 1 + kGap || at.x() + tw > wc - 1 - kGap)
            return;
        p.setFont(font);
        p.fillRect(QRectF(at, text.size()), Qt::white);
        p.setPen(colour);
        p.drawStaticText(at, text);
    };
    int d = l.startDegree;
    for (int k = 0; k * l.pixelsPerDegree < w; ++k) {
        const int x = -30 + k * l.pixelsPerDegree;
        int reach = hc / 8;
        if (d % 10 == 0)
            reach = hc / 3 - t / 3;
        else if (d % 5 == 0)
            reach = hc / 5;
        p.setPen(Qt::black);
        p.drawLine(x, 0, x, reach);
        p.drawLine(x, hc - 1, x, hc - reach);
        if (d % 5 == 0)
            label(small, smallMetrics, x, d, Qt::black);
        if (d % 15 == 0)
            label(large, largeMetrics, x, d, d % 45 == 0 ? QColor(255, 0, 0) : QColor(Qt::black));
        if (++d == 360)
            d = 0;
    }
    p.setPen(QPen(QColor(0, 0, 255), 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(l.centreX, 0, l.centreX, hc);
}

CHeadingDial::CHeadingDial(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent); // no erase before the tape: no flicker
}

int CHeadingDial::SetHeading(int degrees) {
    const int previous = static_cast<int>(heading_);
    heading_ = static_cast<float>(degrees);
    if (isVisible())
        Render();
    else
        stale_ = true;
    return previous;
}

void CHeadingDial::SetStyle(std::uint16_t style) {
    style_ = style;
    stale_ = true;
    update();
}

void CHeadingDial::Render() {
    if (width() <= 0 || height() <= 0)
        return;
    if (picture_.size() != size())
        picture_ = QImage(size(), QImage::Format_RGB32);
    Draw(picture_, static_cast<int>(heading_), &texts_);
    stale_ = false;
    ++redraws_;
    update();
}

void CHeadingDial::paintEvent(QPaintEvent*) {
    if (stale_ || picture_.size() != size())
        Render();
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}
