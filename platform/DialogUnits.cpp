#include "platform/DialogUnits.h"

#include <QFontMetricsF>
#include <cmath>
#include <cstdint>
#include <mutex>

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const std::int64_t half = (denominator < 0 ? -denominator : denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = ((product < 0 ? -product : product) + half) /
                                   (denominator < 0 ? -static_cast<std::int64_t>(denominator) : denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int DialogUnitsToPixelsX(int units) {
    return MulDiv(units, kDialogBaseUnitX, 4);
}

int DialogUnitsToPixelsY(int units) {
    return MulDiv(units, kDialogBaseUnitY, 8);
}

QSize MapDialogSize(const QSize& units) {
    return {DialogUnitsToPixelsX(units.width()), DialogUnitsToPixelsY(units.height())};
}

QRect MapDialogRect(const QRect& units) {
    return {DialogUnitsToPixelsX(units.x()), DialogUnitsToPixelsY(units.y()),
            DialogUnitsToPixelsX(units.width()), DialogUnitsToPixelsY(units.height())};
}

int PointsToPixels(int points) {
    return MulDiv(points, 96, 72);
}

void RegisterFontSubstitutions() {
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    });
}

QFont MakePixelFont(const QString& face, int pixelHeight, bool bold) {
    RegisterFontSubstitutions();
    QFont font(face);
    font.setPixelSize(pixelHeight > 0 ? pixelHeight : 1);
    font.setBold(bold);
    // The bitmap-era faces had no hinting surprises; keep the outline fonts close to them.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QFont MakeFont(const QString& face, int pointSize, bool bold) {
    return MakePixelFont(face, PointsToPixels(pointSize), bold);
}

QFont DialogFont() {
    // The templates are laid out in units of MS Sans Serif 8, whose average character is 6 px
    // wide. Liberation Sans at 8 pt (11 px) runs wider and clips labels sized for it, so the
    // dialog font is the pixel size whose average character width comes closest to 6 px (10 px
    // for Liberation Sans). The average is taken over the 52 letters, as the base units are.
    static const QFont font = [] {
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        QFont best = MakeFont(QStringLiteral("MS Sans Serif"), 8);
        double bestError = 1e9;
        for (int px = 8; px <= 13; ++px) {
            const QFont candidate = MakePixelFont(QStringLiteral("MS Sans Serif"), px);
            const double average = QFontMetricsF(candidate).horizontalAdvance(letters) / letters.size();
            const double error = std::abs(average - kDialogBaseUnitX);
            if (error < bestError) {
                bestError = error;
                best = candidate;
            }
        }
        return best;
    }();
    return font;
}

QFont TemplateFont(const QString& face, int pointSize) {
    if (face == QStringLiteral("MS Sans Serif") && pointSize == 8)
        return DialogFont();
    return MakeFont(face, pointSize);
}
