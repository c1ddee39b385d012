#include "platform/FileSizeText.h"

QString FileSizeText(double megabytes) {
    // Three decimals: a kilobyte's resolution for the files on disk, every digit the PLC sends.
    return QString::number(megabytes, 'f', 3) + QStringLiteral("MB");
}
