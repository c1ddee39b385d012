#include "controls/ShadeButton.h"

#include "platform/DialogBuilder.h"
#include "resources/ResourceLoader.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// The system colours of the faces and edges, read from the widget's active palette (system
// colours do not change with the window's state):
//   shadow = Dark (the 3D shadow), face = Button, highlight = Light (the 3D highlight),
//   light = Midlight (the light line of a raised edge), darkShadow = Shadow (its dark line),
//   grayText = Dark as well: grey text is the 3D shadow colour on a classic desktop, and the
//   palettes' own disabled text is too faint to read on the light faces.
struct SystemColours {
    QColor shadow, face, highlight, light, darkShadow, grayText;

    explicit SystemColours(const QPalette& p)
        : shadow(p.color(QPalette::Active, QPalette::Dark)),
          face(p.color(QPalette::Active, QPalette::Button)),
          highlight(p.color(QPalette::Active, QPalette::Light)),
          light(p.color(QPalette::Active, QPalette::Midlight)),
          darkShadow(p.color(QPalette::Active, QPalette::Shadow)),
          grayText(p.color(QPalette::Active, QPalette::Dark)) {}
};

std::uint8_t Wrap(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// Entries 0..128 run from shadow to face, then 128..255 from face to highlight.
void SetRamp(ShadeImage& image, const SystemColours& c) {
    const auto mix = [](const QColor& a, const QColor& b, int k) {
        return qRgb((a.red() * (128 - k) + b.red() * k) / 128, (a.green() * (128 - k) + b.green() * k) / 128,
                    (a.blue() * (128 - k) + b.blue() * k) / 128);
    };
    for (int i = 0; i <= 128; ++i)
        image.SetPaletteEntry(i, mix(c.shadow, c.face, i));
    for (int k = 1; k <= 128; ++k)
        image.SetPaletteEntry(127 + k, mix(c.face, c.highlight, k));
}

// Top and left in one colour, bottom and right in the other, one pixel wide.
void Frame(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

// A two-pixel 3D edge, raised or sunken.
void Edge(QPainter& p, const QRect& r, bool raised, const SystemColours& c) {
    if (raised) {
        Frame(p, r, c.light, c.darkShadow);
        Frame(p, r.adjusted(1, 1, -1, -1), c.highlight, c.shadow);
    } else {
        Frame(p, r, c.shadow, c.highlight);
        Frame(p, r.adjusted(1, 1, -1, -1), c.darkShadow, c.light);
    }
}

std::uint64_t NextSeed() {
    // Fixed per creation order, so a run is reproducible but buttons of one size differ.
    static std::atomic<std::uint64_t> counter{0};
    return 0x5EEDF00Dull + 7919ull * counter.fetch_add(1);
}

} // namespace

CShadeButton::CShadeButton(QWidget* parent)
    : QPushButton(parent), random_(NextSeed()),
      textColour_(ToColorRef(palette().color(QPalette::ButtonText))) {
    // The whole face is painted every time, so there is nothing to erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_Hover);
    // Connected first, so the owner's click handlers already see the new check state.
    connect(this, &QAbstractButton::clicked, this, &CShadeButton::OnClicked);
}

void CShadeButton::AdoptTemplate(const ControlTemplate& control) {
    setText(control.caption);
    SetButtonStyle(control.style);
}

void CShadeButton::SetButtonStyle(DWORD style) {
    setProperty(kStyleProperty, static_cast<unsigned>(style));
    const DWORD type = style & BS_TYPEMASK;
    kind_ = type == BS_AUTOCHECKBOX ? Kind::Check : type == BS_AUTORADIOBUTTON ? Kind::Radio : Kind::Push;
    pushLike_ = kind_ == Kind::Push || (style & BS_PUSHLIKE) != 0;
    flat_ = (style & BS_FLAT) != 0;
    if (kind_ == Kind::Push)
        checked_ = false;
    border_ = kind_ != Kind::Push && !pushLike_ ? 0 : 1;
    switch (style & BS_CENTER) {
    case BS_LEFT:
        textAlign_ = TextAlign::Left;
        break;
    case BS_RIGHT:
        textAlign_ = TextAlign::Right;
        break;
    default:
        textAlign_ = TextAlign::Center;
        break;
    }
    setDefault(type == BS_DEFPUSHBUTTON);
    update();
}

void CShadeButton::SetShade(int style, int granularity, int highlight, int colouring, COLORREF colour) {
    shade_ = {style, granularity, highlight, colouring, colour};
    shaded_ = true;
    BuildFaces();
    update();
}

void CShadeButton::BuildFaces() {
    const SystemColours sys(palette());
    const int w = width(), h = height(), m = margin_;

    ShadeImage& normal = FaceRef(Face::Normal);
    ShadeImage& hLine = FaceRef(Face::FocusHorizontal);
    ShadeImage& vLine = FaceRef(Face::FocusVertical);
    hLine.Create(std::max(1, w - 2 * m - 1), 1);
    vLine.Create(1, std::max(1, h - 2 * m));
    normal.Create(w, h);
    for (ShadeImage* image : {&hLine, &vLine, &normal})
        SetRamp(*image, sys);
    normal.BlendPalette(qRgb(GetRValue(shade_.colour), GetGValue(shade_.colour), GetBValue(shade_.colour)),
                        std::min(shade_.colouring, 100));

    // Dotted focus lines, in stored order: shadow and highlight pixels in turn.
    for (int i = 0; i < hLine.Width(); ++i)
        hLine.StoredRow(0)[i] = i % 2 == 0 ? 0 : 255;
    for (int i = 0; i < vLine.Height(); ++i)
        vLine.StoredRow(i)[0] = i % 2 == 0 ? 0 : 255;

    if (normal.HasPixels())
        FillNormalFace(shade_.style, shade_.granularity);

    FaceRef(Face::Disabled).CopyFrom(normal);
    ShadeImage& hover = FaceRef(Face::Hover);
    hover.CopyFrom(normal);
    hover.BlendPalette(sys.highlight.rgb(), std::min(shade_.highlight, 100));
    FaceRef(Face::Pressed).CopyFrom(hover);

    for (std::size_t i = 0; i < faces_.size(); ++i)
        cached_[i] = faces_[i].ToQImage();
}

// The face formulas: integer arithmetic, divisions truncating toward zero, every pixel kept
// modulo 256, rows j counted from the bottom stored row.
void CShadeButton::FillNormalFace(int style, int g) {
    ShadeImage& face = FaceRef(Face::Normal);
    const int w = face.Width(), h = face.Height();
    const int q = 32767 / std::max(1, 2 * g);
    const auto noise = [&] { return random_() / q - g; };
    const auto bump = [&](int j, int factor) {
        const int t = j * 255 / h - 127;
        return 128 + ((t * t * t / 128 / 128) * factor) / 128;
    };

    switch (style) {
    case SHS_HBUMP:
        for (int j = 0; j < h; ++j) {
            const int v = bump(j, 128 - g);
            std::uint8_t* row = face.StoredRow(j);
            for (int x = 0; x < w; ++x)
                row[x] = Wrap(v + noise());
        }
        break;

    case SHS_HARDBUMP: {
        // The bump rows, the rounded ends cut into them, then the noise once over every pixel.
        // Buttons too small for ends (b or H x H / 4 zero) keep the plain bump.
        const int b = std::min(16, w / 6);
        const int hh4 = h * h / 4;
        for (int j = 0; j < h; ++j) {
            const int v = bump(j, (64 - g) * 2);
            std::uint8_t* row = face.StoredRow(j);
            for (int x = 0; x < w; ++x)
                row[x] = Wrap(v);
            if (b > 0 && hh4 > 0) {
                const int boundary = (b * (j - h / 2) * (j - h / 2)) / hh4 - b + w / 2;
                for (int x = 0; x < w; ++x) {
                    const int d = x - w / 2;
                    if (d > boundary)
                        row[x] = Wrap((128 * (w - x)) / b + g);
                    if (boundary + d < 0)
                        row[x] = Wrap((255 - g) - (128 * x) / b);
                }
            }
            for (int x = 0; x < w; ++x)
                row[x] = Wrap(row[x] + noise());
        }
        break;
    }

    case SHS_METAL: {
        face.Fill(0);
        const int xStep = std::max(1, 32767 / w), yStep = std::max(1, 32767 / h);
        const int lStep = std::max(1, 32767 / std::min(w, h));
        for (int s = 0; s < 200; ++s) {
            const int x0 = random_() / xStep;
            const int y0 = random_() / yStep;
            const int length = (random_() / lStep) / 2;
            const auto c = static_cast<std::uint8_t>(random_() / 819);
            for (int i = 0; i < length; ++i) {
                if (x0 - i > 0 && y0 + i < h)
                    face.SetPixel(x0 - i, y0 + i, c);
                if (x0 + i < w && y0 - i > 0)
                    face.SetPixel(w - x0 + i, y0 - i, c);
            }
        }
        const int a = ((255 - g) - g - 40) / 2;
        for (int j = 0; j < h; ++j) {
            std::uint8_t* row = face.StoredRow(j);
            for (int x = 0; x < w; ++x) {
                int v = row[x] + a * (w - x) / w + (j * a) / h;
                v += random_() / q;
                row[x] = Wrap(v);
            }
        }
        break;
    }

    default:
        for (int j = 0; j < h; ++j) {
            std::uint8_t* row = face.StoredRow(j);
            for (int x = 0; x < w; ++x)
                row[x] = Wrap(128 + noise());
        }
        break;
    }
}

bool CShadeButton::SetIcon(int iconId, int alignment, int pressedIconId) {
    const IconResource icon = LoadIconResource(iconId);
    if (icon.isNull()) {
        SetIcon(QPixmap(), alignment);
        return false;
    }
    const IconResource pressed = pressedIconId != 0 ? LoadIconResource(pressedIconId) : IconResource{};
    // An icon's drawn size is twice its hot spot.
    const QSize size(2 * icon.hotSpot.x(), 2 * icon.hotSpot.y());
    const auto sized = [&](const QPixmap& p) {
        return p.isNull() || p.size() == size
                   ? p
                   : p.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    SetIcon(sized(icon.pixmap), alignment, sized(pressed.pixmap));
    return true;
}

void CShadeButton::SetIcon(const QPixmap& icon, int alignment, const QPixmap& pressedIcon) {
    icon_ = icon;
    pressedIcon_ = pressedIcon.isNull() ? icon : pressedIcon;
    iconSize_ = icon.size();
    iconAlign_ = alignment;
    disabledIcon_ = icon.isNull() ? QPixmap() : QIcon(icon).pixmap(iconSize_, QIcon::Disabled);
    update();
}

QRect CShadeButton::IconRect() const {
    if (icon_.isNull())
        return {};
    const int w = width(), h = height(), iw = iconSize_.width(), ih = iconSize_.height();
    if (iconAlign_ == ICON_LEFT)
        return {margin_, (h - ih) / 2, iw, ih};
    if (iconAlign_ == ICON_RIGHT)
        return {w - margin_ - iw, (h - ih) / 2, iw, ih};
    return {(w - iw) / 2, h / 2 - ih, iw, ih};
}

void CShadeButton::SetCheck(int state) {
    checked_ = state != 0 && kind_ != Kind::Push;
    update();
    if (checked_ && kind_ == Kind::Radio) {
        // Each check gets a new number and the uncheck carries it: an uncheck posted by an
        // older check (two radios checked before the messages run) leaves the newer one alone.
        static std::uint64_t lastCheck = 0;
        checkSerial_ = ++lastCheck;
        UncheckGroup();
    }
}

// The group of a button is the dialog group the dialog builder gave it (its WS_GROUP run in
// template order). A button not made by the builder uses its siblings under the same parent, in
// child order, from the nearest one at or before it whose style (kStyleProperty) has WS_GROUP up
// to the next such mark; with no marks all siblings form one group.
void CShadeButton::UncheckGroup() {
    std::vector<QWidget*> members;
    if (DlgItemGroup(this) >= 0) {
        members = DlgGroupMembers(this);
    } else if (QWidget* parent = parentWidget()) {
        const QList<QWidget*> siblings = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const auto startsGroup = [](const QWidget* w) {
            const QVariant style = w->property(kStyleProperty);
            return style.isValid() && (style.toUInt() & WS_GROUP) != 0;
        };
        qsizetype first = siblings.indexOf(this);
        while (first > 0 && !startsGroup(siblings[first]))
            --first;
        for (qsizetype i = first; i < siblings.size(); ++i) {
            if (i > first && startsGroup(siblings[i]))
                break;
            members.push_back(siblings[i]);
        }
    }
    for (QWidget* member : members)
        if (member != this && qobject_cast<CShadeButton*>(member) != nullptr)
            PostMessage(member, WM_SHADE_UNCHECK, static_cast<WPARAM>(checkSerial_));
}

void CShadeButton::OnMessage(unsigned message, WPARAM wParam, LPARAM) {
    if (message == WM_SHADE_UNCHECK && checkSerial_ < static_cast<std::uint64_t>(wParam)) {
        checked_ = false;
        update();
    }
}

void CShadeButton::OnClicked() {
    if (kind_ == Kind::Check)
        SetCheck(checked_ ? 0 : 1);
    else if (kind_ == Kind::Radio)
        SetCheck(1);
}

void CShadeButton::SetTextColor(COLORREF colour) {
    textColour_ = colour;
    update();
}

void CShadeButton::SetTextAlign(TextAlign align) {
    textAlign_ = align;
    update();
}

CShadeButton::Look CShadeButton::CurrentLook() const {
    if (!isEnabled())
        return Look::Disabled;
    if (isDown() || checked_)
        return Look::Pressed;
    if (hover_)
        return Look::Hover;
    return Look::Normal;
}

QImage CShadeButton::Render(Look look, bool focused) const {
    const SystemColours sys(palette());
    const QRect all = rect();
    QImage frame(size(), QImage::Format_ARGB32_Premultiplied);
    if (frame.isNull())
        return frame;
    frame.fill(sys.face);
    QPainter p(&frame);
    p.setFont(font());

    const QRect iconRect = IconRect();
    QRect textRect = all;
    if (textAlign_ != TextAlign::Center)
        textRect.adjust(margin_, 0, -margin_, 0);
    if (!iconRect.isEmpty()) {
        if (iconAlign_ == ICON_LEFT)
            textRect.setLeft(iconRect.right() + 1);
        else if (iconAlign_ == ICON_RIGHT)
            textRect.setRight(iconRect.left() - 1);
        else
            textRect.setTop(iconRect.bottom() + 1);
    }
    const int align = textAlign_ == TextAlign::Left    ? Qt::AlignLeft
                      : textAlign_ == TextAlign::Right ? Qt::AlignRight
                                                       : Qt::AlignHCenter;
    const int textFlags = align | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    QColor textColour = ToQColor(textColour_);

    const auto faceOr = [&](Face face, QPoint at) {
        if (!Cached(face).isNull())
            p.drawImage(at, Cached(face));
    };

    switch (look) {
    case Look::Disabled:
        faceOr(Face::Disabled, {0, 0});
        if (!disabledIcon_.isNull())
            p.drawPixmap(iconRect.topLeft(), disabledIcon_);
        if (border_ > 0 && !flat_)
            Edge(p, all, true, sys);
        // Embossed caption: highlight one pixel down and right, grey text in place.
        p.setPen(sys.highlight);
        p.drawText(textRect.translated(1, 1), textFlags, text());
        p.setPen(sys.grayText);
        p.drawText(textRect, textFlags, text());
        return frame;

    case Look::Pressed: {
        faceOr(Face::Pressed, {border_, border_});
        const QPoint shift = pushLike_ ? QPoint(1, 1) : QPoint(0, 0);
        if (!pressedIcon_.isNull())
            p.drawPixmap(iconRect.topLeft() + shift, pressedIcon_);
        textRect.translate(shift);
        if (border_ > 0) {
            if (flat_)
                Frame(p, all, sys.shadow, sys.highlight);
            else
                Edge(p, all, false, sys);
        }
        break;
    }

    case Look::Hover:
    case Look::Normal: {
        const bool hover = look == Look::Hover && !Cached(Face::Hover).isNull();
        faceOr(hover ? Face::Hover : Face::Normal, {0, 0});
        if (!icon_.isNull())
            p.drawPixmap(iconRect.topLeft(), icon_);
        if (border_ > 0 && (!flat_ || look == Look::Hover)) {
            if (isDefault()) {
                Edge(p, all, false, sys);
                Edge(p, all.adjusted(1, 1, -1, -1), true, sys);
            } else if (flat_) {
                Frame(p, all, sys.highlight, sys.shadow);
            } else {
                Edge(p, all, true, sys);
            }
        }
        break;
    }
    }

    if (focused && margin_ > 0) {
        const int m = margin_;
        const QImage& hLine = Cached(Face::FocusHorizontal);
        const QImage& vLine = Cached(Face::FocusVertical);
        if (!hLine.isNull() && !vLine.isNull()) {
            p.drawImage(QPoint(m, m), hLine);
            p.drawImage(QPoint(m, height() - m - 1), hLine);
            p.drawImage(QPoint(m, m), vLine);
            p.drawImage(QPoint(width() - m - 1, m), vLine);
        }
    }

    p.setPen(textColour);
    p.drawText(textRect, textFlags, text());
    return frame;
}

bool CShadeButton::event(QEvent* event) {
    if (DispatchMessageEvent(event, *this))
        return true;
    if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide)
        mouseDown_ = false; // the mouse capture ends with these
    return QPushButton::event(event);
}

void CShadeButton::paintEvent(QPaintEvent*) {
    // While the mouse is held, the pushed look follows the cursor. The state change schedules
    // its own paint; this one already shows the new state rather than leaving the old frame.
    if (mouseDown_) {
        const bool over = rect().contains(lastMousePos_);
        if (over != isDown())
            setDown(over);
    }
    const QImage frame = Render(CurrentLook(), hasFocus());
    QPainter painter(this);
    painter.drawImage(0, 0, frame);
}

void CShadeButton::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QPushButton::enterEvent(event);
}

void CShadeButton::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QPushButton::leaveEvent(event);
}

void CShadeButton::mousePressEvent(QMouseEvent* event) {
    lastMousePos_ = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        mouseDown_ = true;
    QPushButton::mousePressEvent(event);
}

void CShadeButton::mouseMoveEvent(QMouseEvent* event) {
    lastMousePos_ = event->position().toPoint();
    QPushButton::mouseMoveEvent(event);
}

void CShadeButton::mouseReleaseEvent(QMouseEvent* event) {
    lastMousePos_ = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        mouseDown_ = false;
    // The base class emits clicked() when the release is over the button; OnClicked then
    // toggles a check button or checks a radio button.
    QPushButton::mouseReleaseEvent(event);
}

void CShadeButton::focusOutEvent(QFocusEvent* event) {
    mouseDown_ = false;
    QPushButton::focusOutEvent(event);
}

void CShadeButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    // Faces are made for one size; a button that is laid out again gets faces of its new size.
    const ShadeImage& normal = FaceImage(Face::Normal);
    if (shaded_ && (normal.Width() != width() || normal.Height() != height()))
        BuildFaces();
}
