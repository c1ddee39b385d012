#include "platform/DialogUnits.h"

#include <QApplication>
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

int TenthPointsToPixels(int tenths) {
    return MulDiv(tenths, 96, 720);
}

void RegisterFontSubstitutions() {
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    });
}

namespace {

QFont EmFont(const QString& face, int em, bool bold) {
    RegisterFontSubstitutions();
    QFont font(face);
    font.setPixelSize(em > 0 ? em : 1);
    font.setBold(bold);
    // The bitmap-era faces had no hinting surprises; keep the outline fonts close to them.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

double CellAt(const QString& face, int em) {
    const QFontMetricsF metrics(EmFont(face, em, false));
    return metrics.ascent() + metrics.descent();
}

} // namespace

int EmForCellHeight(const QString& face, int cellHeight) {
    if (cellHeight <= 1)
        return 1;
    // The face's cell-to-em ratio from a large size, where hinting no longer rounds it, gives
    // the first guess; the metrics at the guessed size have the last word.
    constexpr int kReference = 1024;
    const double ratio = CellAt(face, kReference) / kReference;
    int em = ratio > 0 ? static_cast<int>(std::floor(cellHeight / ratio)) + 1 : cellHeight;
    while (em > 1 && CellAt(face, em) > cellHeight)
        --em;
    return em;
}

QFont MakePixelFont(const QString& face, int pixelHeight, bool bold) {
    if (pixelHeight < 0)
        return EmFont(face, -pixelHeight, bold);
    return EmFont(face, EmForCellHeight(face, pixelHeight), bold);
}

QFont MakePointFont(const QString& face, int tenthsOfPoint, bool bold) {
    return EmFont(face, TenthPointsToPixels(tenthsOfPoint), bold);
}

QFont MakeFont(const QString& face, int pointSize, bool bold) {
    return MakePointFont(face, pointSize * 10, bold);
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
            const QFont candidate = EmFont(QStringLiteral("MS Sans Serif"), px, false);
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

void UseDialogFontForApplication() {
    static std::once_flag once;
    std::call_once(once, [] { QApplication::setFont(DialogFont()); });
}
