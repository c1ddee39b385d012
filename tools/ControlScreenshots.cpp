// Renders the lamps and the shaded buttons offscreen into PNGs, to look at them without a
// display: controls-lamps.png (every lamp, enlarged four times) and controls-buttons.png (the
// console's button looks in each state). Run it through the control_screenshots target, or:
//
//     QT_QPA_PLATFORM=offscreen build/dev/tools/vesk_control_screenshots docs/screenshots

#include "controls/ColorLabel.h"
#include "controls/LampStatic.h"
#include "controls/ShadeButton.h"
#include "resources/ResourceIds.h"
#include "SaveImage.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPainter>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QColor kDialogGrey(212, 208, 200);

QImage Enlarged(const QImage& image, int factor) {
    return image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage LampSheet() {
    constexpr int zoom = 4, cell = 16 * zoom, pad = 10;
    const char* rows[] = {"round red",  "round green",  "round yellow",  "round blue",
                          "square red", "square green", "square yellow", "square blue"};
    const char* columns[] = {"lit", "dark", "grey"};
    const int labelWidth = 110, top = 30;
    QImage sheet(labelWidth + 3 * (cell + pad) + 200, top + 8 * (cell + pad) + 40, QImage::Format_RGB32);
    sheet.fill(kDialogGrey);
    QPainter p(&sheet);
    p.setPen(Qt::black);

    CLampStatic lamp;
    lamp.resize(16, 16);
    for (int c = 0; c < 3; ++c)
        p.drawText(QRect(labelWidth + c * (cell + pad), 6, cell, 20), Qt::AlignCenter, columns[c]);
    for (int r = 0; r < 8; ++r) {
        const int y = top + r * (cell + pad);
        p.drawText(QRect(4, y, labelWidth - 8, cell), Qt::AlignVCenter | Qt::AlignLeft, rows[r]);
        for (unsigned c = 0; c < 3; ++c) {
            lamp.SetLamp((r % 4) * 16, c, r < 4 ? CLampStatic::ROUND : CLampStatic::SQUARE);
            QImage back(16, 16, QImage::Format_ARGB32);
            back.fill(kDialogGrey);
            lamp.RenderOnto(back);
            p.drawImage(labelWidth + static_cast<int>(c) * (cell + pad), y, Enlarged(back, zoom));
        }
    }

    // Beside the enlarged grid: the lamps at their real size, on the dialog grey and on the dark
    // read-out green, and the two rules of placement (centred in 24 x 24, top-left in 18 x 14).
    const int x0 = labelWidth + 3 * (cell + pad) + 20;
    p.drawText(QRect(x0, 6, 180, 20), Qt::AlignLeft, "actual size");
    for (int pass = 0; pass < 2; ++pass) {
        const QColor back = pass == 0 ? kDialogGrey : QColor(0, 35, 0);
        QImage strip(3 * 18, 8 * 18, QImage::Format_ARGB32);
        strip.fill(back);
        for (int r = 0; r < 8; ++r)
            for (unsigned c = 0; c < 3; ++c) {
                lamp.SetLamp((r % 4) * 16, c, r < 4 ? CLampStatic::ROUND : CLampStatic::SQUARE);
                QImage cellImage(16, 16, QImage::Format_ARGB32);
                cellImage.fill(back);
                lamp.RenderOnto(cellImage);
                QPainter sp(&strip);
                sp.drawImage(static_cast<int>(c) * 18 + 1, r * 18 + 1, cellImage);
            }
        p.drawImage(x0 + pass * 70, top, strip);
    }
    const int y1 = top + 8 * 18 + 20;
    p.drawText(QRect(x0, y1, 190, 20), Qt::AlignLeft, "24x24 and 18x14 (x4):");
    for (int k = 0; k < 2; ++k) {
        const QSize client = k == 0 ? QSize(24, 24) : QSize(18, 14);
        CLampStatic placed;
        placed.resize(client);
        placed.SetLamp(CLampStatic::GREEN, CLampStatic::LIT);
        QImage back(client, QImage::Format_ARGB32);
        back.fill(QColor(160, 160, 170));
        placed.RenderOnto(back);
        p.drawImage(x0 + k * 100, y1 + 24, Enlarged(back, zoom));
    }
    return sheet;
}

struct ButtonCase {
    const char* label;
    const char* caption;
    QSize size;
    int style, granularity, highlight, colouring;
    COLORREF colour;
    int icon = 0;
    DWORD buttonStyle = BS_PUSHBUTTON;
};

QImage ButtonSheet(const QPalette& palette) {
    const std::vector<ButtonCase> cases{
        {"display toggle, closed (7)", "SSS HF", {75, 60}, 7, 8, 40, 4, RGB(55, 55, 255)},
        {"display toggle, open (7)", "SSS HF", {75, 60}, 7, 8, 20, 14, RGB(0, 80, 244)},
        {"QUIT (7)", "QUIT", {153, 35}, 7, 8, 40, 2, RGB(55, 55, 255)},
        {"Record (8)", "Record", {61, 55}, 8, 8, 40, 2, RGB(55, 255, 55)},
        {"STOP (8)", "STOP", {61, 55}, 8, 8, 40, 2, RGB(255, 0, 0)},
        {"View (8)", "View", {42, 22}, 8, 8, 40, 4, RGB(55, 55, 255)},
        {"Mute (8)", "Mute", {46, 22}, 8, 8, 40, 4, RGB(255, 55, 55)},
        {"report button (8)", "General", {75, 21}, 8, 8, 40, 2, RGB(55, 55, 255)},
        {"shrink, icon 183 (8)", "", {33, 29}, 8, 8, 40, 38, RGB(55, 55, 55), IDI_ARROW_UP},
        {"grow, icon 184 (8)", "", {33, 29}, 8, 8, 40, 38, RGB(55, 55, 55), IDI_ARROW_DOWN},
        {"sonar up, icon 170 (8)", "", {34, 17}, 8, 8, 40, 18, RGB(0, 55, 0), IDI_SONAR_UP},
        {"sonar down, icon 171 (8)", "", {34, 17}, 8, 8, 40, 18, RGB(0, 55, 0), IDI_SONAR_DOWN},
        {"UPDATE (8)", "UPDATE", {75, 30}, 8, 8, 40, 6, RGB(55, 0, 0)},
        {"Accept (8)", "Accept", {60, 24}, 8, 8, 20, 4, RGB(180, 180, 0)},
        {"ping toggle (8, check)",
         "ENABLED",
         {81, 35},
         8,
         8,
         40,
         18,
         RGB(0, 55, 0),
         0,
         BS_AUTOCHECKBOX | BS_PUSHLIKE},
        {"horizontal bump (4)", "Bump", {75, 30}, 4, 8, 40, 4, RGB(55, 55, 255)},
        {"icon and caption (4)", "Down", {75, 40}, 4, 8, 40, 4, RGB(55, 55, 255), IDI_ARROW_DOWN},
        {"default button (8)", "OK", {60, 26}, 8, 8, 40, 4, RGB(55, 55, 255), 0, BS_DEFPUSHBUTTON},
        {"noise (0)", "Noise", {75, 30}, 0, 8, 40, 4, RGB(55, 55, 255)},
    };
    const char* looks[] = {"normal", "hover", "pressed", "disabled", "focused"};
    const int labelWidth = 170, columnWidth = 165, top = 28, gap = 10;
    int height = top;
    for (const ButtonCase& c : cases)
        height += c.size.height() + gap;
    QImage sheet(labelWidth + 5 * columnWidth, height + 10, QImage::Format_RGB32);
    sheet.fill(kDialogGrey);
    QPainter p(&sheet);
    p.setPen(Qt::black);
    for (int l = 0; l < 5; ++l)
        p.drawText(QRect(labelWidth + l * columnWidth, 4, columnWidth, 20), Qt::AlignLeft, looks[l]);

    QWidget parent;
    parent.setPalette(palette);
    int y = top;
    for (const ButtonCase& c : cases) {
        CShadeButton button(&parent);
        button.SetButtonStyle(c.buttonStyle);
        button.setText(c.caption);
        button.resize(c.size);
        button.SetRandomSeed(1234);
        button.SetShade(c.style, c.granularity, c.highlight, c.colouring, c.colour);
        if (c.icon != 0)
            button.SetIcon(c.icon, CShadeButton::ICON_CENTER);
        p.drawText(QRect(4, y, labelWidth - 8, c.size.height()), Qt::AlignVCenter | Qt::AlignLeft, c.label);
        const CShadeButton::Look order[] = {CShadeButton::Look::Normal, CShadeButton::Look::Hover,
                                            CShadeButton::Look::Pressed};
        for (int l = 0; l < 3; ++l)
            p.drawImage(labelWidth + l * columnWidth, y, button.Render(order[l], false));
        button.setEnabled(false);
        p.drawImage(labelWidth + 3 * columnWidth, y, button.Render(CShadeButton::Look::Disabled, false));
        button.setEnabled(true);
        p.drawImage(labelWidth + 4 * columnWidth, y, button.Render(CShadeButton::Look::Normal, true));
        y += c.size.height() + gap;
    }
    return sheet;
}

QImage LabelSheet() {
    QImage sheet(260, 60, QImage::Format_RGB32);
    sheet.fill(kDialogGrey);
    QPainter p(&sheet);
    CColorLabel clock;
    clock.resize(73, 22);
    clock.SetBkColor(RGB(0, 35, 0));
    clock.SetTextColor(RGB(0, 255, 55));
    clock.setAlignment(Qt::AlignCenter);
    clock.setText("12:34:56");
    p.drawImage(10, 10, clock.Render());
    CColorLabel idle;
    idle.resize(73, 22);
    idle.SetBkColor(RGB(0, 35, 0));
    idle.SetTextColor(RGB(255, 0, 0));
    idle.setAlignment(Qt::AlignCenter);
    idle.setText("SYSTEM IDLE");
    p.drawImage(95, 10, idle.Render());
    CColorLabel plain;
    plain.resize(73, 22);
    plain.setText("system");
    p.drawImage(180, 10, plain.Render());
    return sheet;
}

// The grey desktop the console was first drawn for: face (212, 208, 200), shadow 128, white
// highlight. The faces take their ramp from these, so it shows how much they depend on them.
QPalette ClassicPalette() {
    QPalette p(QColor(212, 208, 200));
    p.setColor(QPalette::Dark, QColor(128, 128, 128));
    p.setColor(QPalette::Light, QColor(255, 255, 255));
    p.setColor(QPalette::Midlight, QColor(212, 208, 200));
    p.setColor(QPalette::Shadow, QColor(64, 64, 64));
    p.setColor(QPalette::ButtonText, QColor(0, 0, 0));
    return p;
}

bool Save(const QImage& image, const QDir& dir, const char* name) {
    return SaveImage(image, dir.filePath(QString::fromLatin1(name)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The console's dialogs use an 8-point sans serif at 96 dpi: 11 pixels.
    QFont font("Sans Serif");
    font.setPixelSize(11);
    app.setFont(font);
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(".")) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    bool ok = Save(LampSheet(), dir, "controls-lamps.png");
    ok = Save(ButtonSheet(app.palette()), dir, "controls-buttons.png") && ok;
    ok = Save(ButtonSheet(ClassicPalette()), dir, "controls-buttons-classic.png") && ok;
    ok = Save(LabelSheet(), dir, "controls-labels.png") && ok;
    return ok ? 0 : 1;
}
