#include "controls/ColorLabel.h"

#include <QPainter>

CColorLabel::CColorLabel(QWidget* parent)
    : QLabel(parent), textColour_(ToColorRef(palette().color(QPalette::ButtonText))),
      bkColour_(ToColorRef(palette().color(QPalette::Button))) {
    setTextFormat(Qt::PlainText); // texts from the PLC are shown as they stand
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(true);
    // Every pixel is painted here, so nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CColorLabel::SetTextColor(COLORREF colour) {
    textColour_ = colour == kSystemColour ? ToColorRef(palette().color(QPalette::ButtonText)) : colour;
    update();
}

void CColorLabel::SetBkColor(COLORREF colour) {
    bkColour_ = colour == kSystemColour ? ToColorRef(palette().color(QPalette::Button)) : colour;
    update();
}

void CColorLabel::AdoptTemplate(const ControlTemplate& control) {
    setText(control.caption);
    Qt::Alignment horizontal = Qt::AlignLeft;
    switch (control.style & SS_TYPEMASK) {
    case SS_CENTER:
        horizontal = Qt::AlignHCenter;
        break;
    case SS_RIGHT:
        horizontal = Qt::AlignRight;
        break;
    default:
        break;
    }
    setAlignment(horizontal | Qt::AlignTop);
}

void CColorLabel::Paint(QPainter& painter) const {
    const QRect area = rect();
    painter.fillRect(area, ToQColor(bkColour_));
    painter.setPen(ToQColor(textColour_));
    painter.setFont(font());
    const int wrap = wordWrap() ? Qt::TextWordWrap : 0;
    painter.drawText(area, static_cast<int>(alignment()) | wrap, text());
}

QImage CColorLabel::Render() const {
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Paint(painter);
    return image;
}

void CColorLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter);
}
