#pragma once
// Laid-out texts kept for reuse: the read-outs write the same few hundred texts (degree labels,
// depth numbers, list cells) over and over, and laying a text out costs far more than drawing it.
// Bounded: when full it starts again from empty.

#include <QHash>
#include <QStaticText>
#include <QString>

class CStaticTextCache {
public:
    explicit CStaticTextCache(int capacity = 512) : capacity_(capacity) {}

    const QStaticText& Get(const QString& text) {
        return Get(text, [&text] { return text; });
    }
    // The text made by make() the first time, kept under key.
    template <typename Make> const QStaticText& Get(const QString& key, Make make) {
        auto it = texts_.find(key);
        if (it == texts_.end()) {
            if (texts_.size() >= capacity_)
                texts_.clear();
            QStaticText laidOut(make());
            laidOut.setTextFormat(Qt::PlainText);
            laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
            it = texts_.insert(key, laidOut);
        }
        return it.value();
    }

private:
    int capacity_;
    QHash<QString, QStaticText> texts_;
};
