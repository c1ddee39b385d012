#pragma once
// How every tool writes a picture: as PNG at the path, named on standard output when written and
// on standard error when not.

#include <QImage>
#include <QString>
#include <cstdio>

inline bool SaveImage(const QImage& image, const QString& path) {
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}
