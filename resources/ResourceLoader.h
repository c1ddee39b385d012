#pragma once
// Looks resource ids up in the embedded resources. Unknown ids, or an id of another kind, give a
// null result rather than an error, as a missing resource does in a dialog.

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QStringList>

// An icon as the windows use it: the picture and its hot spot. Our icons put the hot spot at
// their centre, so twice the hot spot is the icon's size.
struct IconResource {
    QPixmap pixmap;
    QPoint hotSpot;

    bool isNull() const { return pixmap.isNull(); }
};

// Registers the embedded resources. The loaders call it themselves; call it before opening a
// ":/vesk/..." path directly.
void InitVeskResources();

// The Qt resource paths of an id, largest picture first; empty for an unknown id.
QStringList ResourcePaths(int id);

// The icon of that id at the given edge length, or its largest size when preferredSize is 0 or
// no picture has that size.
IconResource LoadIconResource(int id, int preferredSize = 0);
// Every size of the icon, for window icons.
QIcon LoadIconSet(int id);
// A bitmap as stored (the lamp sheet keeps its 8-bit palette format).
QImage LoadBitmapResource(int id);
// The bytes of a wave resource, RIFF header included.
QByteArray LoadWaveResource(int id);
