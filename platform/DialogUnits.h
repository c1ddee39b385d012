#pragma once
// Dialog units and the dialog fonts. The templates are laid out in the base units of MS Sans
// Serif 8 at 96 dpi: 1 unit is 6/4 px across and 13/8 px down, rounded to the nearest pixel as
// the templates' original dialog manager does. The Windows faces the templates name are drawn
// with their metric twins from fonts-liberation2.

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

// The dialog base units in pixels: the average character width and the height of MS Sans Serif 8.
constexpr int kDialogBaseUnitX = 6;
constexpr int kDialogBaseUnitY = 13;

// number * numerator / denominator through 64 bits, rounded to the nearest integer with halves
// away from zero. A zero denominator gives -1.
int MulDiv(int number, int numerator, int denominator);

// Each coordinate is converted on its own (x and width separately), so a control's size does
// not depend on where it sits.
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);
QSize MapDialogSize(const QSize& units);
QRect MapDialogRect(const QRect& units);

// Points at 96 dpi to pixels, as the dialog fonts are made (8 pt gives 11 px).
int PointsToPixels(int points);
// Tenths of a point at 96 dpi to whole pixels (88 gives 12 px).
int TenthPointsToPixels(int tenths);

// Registers "MS Sans Serif" and "Arial" as "Liberation Sans" with Qt's font substitution. The
// font helpers below call it; calling it again does nothing.
void RegisterFontSubstitutions();

// The default font of every template control: MS Sans Serif 8, drawn at the size whose average
// character width matches the base unit, so texts fit the controls laid out for it.
QFont DialogFont();
// The font a template names: DialogFont for MS Sans Serif 8, the layout's own face and size,
// MakeFont for any other.
QFont TemplateFont(const QString& face, int pointSize);
// Font sizes follow one rule. A point size is the em: 12 pt at 96 dpi is a 16 px em. A pixel
// height, as a font description gives it, is the height of the character cell (ascent plus
// descent) when positive, so the em is smaller (about 0.9 of it for Arial) and the text fits
// the rows laid out for it; a negative pixel height is the em itself. Sizes are set in pixels,
// so text measures the same on every screen.
QFont MakeFont(const QString& face, int pointSize, bool bold = false);
QFont MakePointFont(const QString& face, int tenthsOfPoint, bool bold = false);
QFont MakePixelFont(const QString& face, int pixelHeight, bool bold = false);

// The em in pixels of the largest face size whose character cell is at most cellHeight pixels.
int EmForCellHeight(const QString& face, int cellHeight);

// The dialog font becomes the application's own, once, so what a window opens outside its own
// tree (menus, tooltips, message boxes) reads in the same letters as its controls.
void UseDialogFontForApplication();
