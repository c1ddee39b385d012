#include "platform/ProgramFolder.h"

#include <QFile>
#include <unistd.h>
#include <vector>

namespace platform {

QString ProgramFolder() {
    // readlink does not say whether it truncated, so grow until the target fits with room over.
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < buffer.size()) {
            const QString path = QFile::decodeName(QByteArray(buffer.data(), n));
            return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
        }
        if (buffer.size() >= 1 << 20)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace platform
