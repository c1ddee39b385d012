#pragma once
// Laid-out texts kept for reuse: the read-outs write the same few hundred texts (degree labels,
// depth numbers, list cells) over and over, and laying a text out costs far more than drawing it.
// Bounded: when full it starts again from empty. Each text is laid out in the font it is drawn in,
// so its size is known before it is drawn (an opaque cell behind it, centring); a text laid out
// without one would be measured in the application's font.

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

class CStaticTextCache {
public:
    explicit CStaticTextCache(int capacity = 512) : capacity_(capacity) {}

    const QStaticText& Get(const QString& text, const QFont& font) {
        return Get(text, font, [&text] { return text; });
    }
    // The text made by make() the first time, kept under key. Another font starts the cache anew.
    template <typename Make> const QStaticText& Get(const QString& key, const QFont& font, Make make) {
        if (font != font_) {
            texts_.clear();
            font_ = font;
        }
        auto it = texts_.find(key);
        if (it == texts_.end()) {
            if (texts_.size() >= capacity_)
                texts_.clear();
            QStaticText laidOut(make());
            laidOut.setTextFormat(Qt::PlainText);
            laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
            laidOut.prepare(QTransform(), font);
            it = texts_.insert(key, laidOut);
        }
        return it.value();
    }

private:
    int capacity_;
    QFont font_;
    QHash<QString, QStaticText> texts_;
};
