#include "resources/ResourceLoader.h"

#include "resources/ResourceIds.h"

#include <QFile>
#include <vector>

namespace {

enum class Kind { Icon, Bitmap, Wave };

struct Entry {
    int id;
    Kind kind;
    QStringList paths; // largest first
};

const std::vector<Entry>& Table() {
    static const std::vector<Entry> table{
        {IDR_MAINFRAME, Kind::Icon, {":/vesk/icons/vesk-32.png", ":/vesk/icons/vesk-16.png"}},
        {IDI_SONAR_UP, Kind::Icon, {":/vesk/icons/sonar-up.png"}},
        {IDI_SONAR_DOWN, Kind::Icon, {":/vesk/icons/sonar-down.png"}},
        {IDI_ARROW_UP, Kind::Icon, {":/vesk/icons/arrow-up.png"}},
        {IDI_ARROW_DOWN, Kind::Icon, {":/vesk/icons/arrow-down.png"}},
        {IDB_LAMPS, Kind::Bitmap, {":/vesk/bitmaps/lamps.png"}},
        {IDB_LOGO, Kind::Bitmap, {":/vesk/bitmaps/logo.png"}},
        {IDR_ALARM_WAVE, Kind::Wave, {":/vesk/sounds/alarm.wav"}},
    };
    return table;
}

const Entry* Find(int id, Kind kind) {
    InitVeskResources();
    for (const Entry& e : Table())
        if (e.id == id && e.kind == kind)
            return &e;
    return nullptr;
}

} // namespace

void InitVeskResources() {
    // A static library's resources register only when something references them; this call is
    // that reference, so every binary linking the library finds them.
    static const bool registered = [] {
        Q_INIT_RESOURCE(vesk);
        return true;
    }();
    (void)registered;
}

QStringList ResourcePaths(int id) {
    InitVeskResources();
    for (const Entry& e : Table())
        if (e.id == id)
            return e.paths;
    return {};
}

IconResource LoadIconResource(int id, int preferredSize) {
    const Entry* e = Find(id, Kind::Icon);
    if (e == nullptr)
        return {};
    QPixmap chosen;
    for (const QString& path : e->paths) {
        QPixmap p(path);
        if (p.isNull())
            continue;
        if (chosen.isNull() || p.width() == preferredSize)
            chosen = p;
        if (p.width() == preferredSize)
            break;
    }
    if (chosen.isNull())
        return {};
    return {chosen, QPoint(chosen.width() / 2, chosen.height() / 2)};
}

QIcon LoadIconSet(int id) {
    const Entry* e = Find(id, Kind::Icon);
    QIcon icon;
    if (e != nullptr)
        for (const QString& path : e->paths)
            icon.addFile(path);
    return icon;
}

QImage LoadBitmapResource(int id) {
    const Entry* e = Find(id, Kind::Bitmap);
    return e == nullptr ? QImage() : QImage(e->paths.front());
}

QByteArray LoadWaveResource(int id) {
    const Entry* e = Find(id, Kind::Wave);
    if (e == nullptr)
        return {};
    QFile file(e->paths.front());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
