#pragma once
// A push, check or radio button whose face is a generated texture: the owner picks a shading
// style, noise, hover highlight and tint with SetShade, and may add an icon. The button keeps its
// own check state so check and radio buttons behave as plain ones do for their owner.

#include "controls/ColorRef.h"
#include "controls/ShadeImage.h"
#include "controls/ShadeRandom.h"
#include "platform/DialogTemplate.h"
#include "platform/WindowMessage.h"

#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <array>
#include <cstdint>

class CShadeButton : public QPushButton, public ITemplateControl, public IMessageHandler {
    Q_OBJECT
public:
    enum class Kind { Push, Check, Radio };
    enum class TextAlign { Left, Center, Right };
    // The six images SetShade builds.
    enum class Face { Normal, Pressed, Disabled, Hover, FocusHorizontal, FocusVertical };
    // What a paint shows, by priority: disabled, pressed (pushed or checked), hover, normal.
    enum class Look { Normal, Hover, Pressed, Disabled };

    // Shading styles the console uses; any number outside 1..8 gives plain noise.
    static constexpr int SHS_NOISE = 0;
    static constexpr int SHS_HBUMP = 4;
    static constexpr int SHS_HARDBUMP = 7;
    static constexpr int SHS_METAL = 8;

    // Icon alignments
    static constexpr int ICON_LEFT = 256;   // at the left focus margin, vertically centred
    static constexpr int ICON_RIGHT = 512;  // inside the right focus margin, vertically centred
    static constexpr int ICON_CENTER = 768; // centred across, bottom at the middle, caption below

    // Posted to the other buttons of a radio group when one becomes checked (wParam: the number
    // of that check). Private to this control: it only goes from one shaded button to another.
    static constexpr unsigned WM_SHADE_UNCHECK = 0x0400 + 0x0120;

    // Dynamic property holding a control's template style bits. A sibling whose style has
    // WS_GROUP starts a new radio group; the builder may set it on any control, and adoption sets
    // it on the shaded buttons.
    static constexpr const char* kStyleProperty = "windowStyle";

    explicit CShadeButton(QWidget* parent = nullptr);

    // Kind, push-like, flat, text alignment, default button and group mark from the template's
    // style bits, and its caption.
    void AdoptTemplate(const ControlTemplate& control) override;
    void SetButtonStyle(DWORD style);

    // Builds all six images for the button's current size. colouring is the percentage by which
    // the normal face is tinted toward colour (capped at 100), highlight the percentage by which
    // the hover face is brightened toward the system highlight colour.
    void SetShade(int style, int granularity, int highlight, int colouring, COLORREF colour);

    // Loads the icons (pressedIconId 0 or a missing icon: the normal icon is used when pressed).
    // False, and no icon, when iconId does not name an icon.
    bool SetIcon(int iconId, int alignment = ICON_CENTER, int pressedIconId = 0);
    void SetIcon(const QPixmap& icon, int alignment = ICON_CENTER, const QPixmap& pressedIcon = {});

    // Any non-zero state checks a check or radio button; push buttons stay unchecked. Checking a
    // radio button unchecks the other shaded buttons of its group (by posted message).
    void SetCheck(int state);
    int GetCheck() const { return checked_ ? 1 : 0; }

    void SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return textColour_; }
    void SetTextAlign(TextAlign align);
    TextAlign GetTextAlign() const { return textAlign_; }
    // Reseeds the noise of the next SetShade (each button starts from its own fixed seed).
    void SetRandomSeed(std::uint64_t seed) { random_.Seed(seed); }

    Kind GetKind() const { return kind_; }
    bool IsPushLike() const { return pushLike_; }
    bool IsFlat() const { return flat_; }
    int BorderWidth() const { return border_; }
    int FocusMargin() const { return margin_; }
    bool IsHover() const { return hover_; }
    bool IsMouseDown() const { return mouseDown_; }
    int IconAlignment() const { return iconAlign_; }
    // Where the icon is drawn (unpressed); empty without an icon.
    QRect IconRect() const;
    const ShadeImage& FaceImage(Face face) const { return faces_[static_cast<std::size_t>(face)]; }

    Look CurrentLook() const;
    // The whole button as a paint draws it in that look; paintEvent copies this to the screen.
    QImage Render(Look look, bool focused) const;

    void OnMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Shade {
        int style = 0, granularity = 0, highlight = 0, colouring = 0;
        COLORREF colour = 0;
    };

    void OnClicked();
    void UncheckGroup();
    void BuildFaces();
    void FillNormalFace(int style, int g);
    ShadeImage& FaceRef(Face face) { return faces_[static_cast<std::size_t>(face)]; }
    const QImage& Cached(Face face) const { return cached_[static_cast<std::size_t>(face)]; }

    std::array<ShadeImage, 6> faces_;
    std::array<QImage, 6> cached_; // faces_ as Qt images, made once per SetShade
    bool shaded_ = false;
    Shade shade_;
    ShadeRandom random_;

    bool checked_ = false;
    std::uint64_t checkSerial_ = 0; // which radio check is the newest
    Kind kind_ = Kind::Push;
    bool pushLike_ = true;
    bool flat_ = false;
    bool hover_ = false;
    bool mouseDown_ = false;
    QPoint lastMousePos_;
    int border_ = 1;
    std::uint16_t margin_ = 4;

    COLORREF textColour_;
    TextAlign textAlign_ = TextAlign::Center;

    QPixmap icon_, pressedIcon_, disabledIcon_;
    QSize iconSize_;
    int iconAlign_ = ICON_CENTER;
};
