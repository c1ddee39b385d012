#pragma once
// Pictures compared pixel for pixel with a reviewed reference in tests/data/reference/. A change
// of look is then a new reference that someone has looked at, never a silent drift.
//
// On a difference the test fails and writes NAME.actual.png and NAME.diff.png (the differing
// pixels in magenta over a dimmed copy of the reference) into $VESK_REFERENCE_OUT, or the system's
// temporary folder. With VESK_UPDATE_REFERENCES=1 in the environment a missing or different
// reference is written from the picture instead, and the test fails so that the new file is
// looked at before it is committed.

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <array>
#include <cmath>
#include <gtest/gtest.h>

#ifndef VESK_TEST_DATA_DIR
#error "VESK_TEST_DATA_DIR must name the tests' data folder"
#endif

namespace test_support {

inline QString ReferencePath(const QString& name) {
    return QStringLiteral(VESK_TEST_DATA_DIR "/reference/") + name + QStringLiteral(".png");
}

inline ::testing::AssertionResult MatchesReference(const QImage& picture, const QString& name) {
    const QImage actual = picture.convertToFormat(QImage::Format_RGB32);
    const QString path = ReferencePath(name);
    const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
    const bool update = qEnvironmentVariableIntValue("VESK_UPDATE_REFERENCES") == 1;

    long differing = 0;
    QRect box;
    if (!reference.isNull() && reference.size() == actual.size()) {
        for (int y = 0; y < actual.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
            const auto* r = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
            for (int x = 0; x < actual.width(); ++x) {
                if ((a[x] & 0xFFFFFF) != (r[x] & 0xFFFFFF)) {
                    ++differing;
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        if (differing == 0)
            return ::testing::AssertionSuccess();
    }
    if (update) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        actual.save(path);
        return ::testing::AssertionFailure() << "wrote the reference " << path.toStdString()
                                             << ": look at it, then run again without VESK_UPDATE_REFERENCES";
    }
    QString out = qEnvironmentVariable("VESK_REFERENCE_OUT");
    if (out.isEmpty())
        out = QDir::tempPath();
    QDir().mkpath(out);
    const QString actualPath = out + QLatin1Char('/') + name + QStringLiteral(".actual.png");
    actual.save(actualPath);
    if (reference.isNull())
        return ::testing::AssertionFailure()
               << "no reference " << path.toStdString() << "; the picture is in " << actualPath.toStdString();
    if (reference.size() != actual.size())
        return ::testing::AssertionFailure()
               << name.toStdString() << ": " << actual.width() << "x" << actual.height()
               << " against the reference's " << reference.width() << "x" << reference.height()
               << "; the picture is in " << actualPath.toStdString();
    QImage diff(actual.size(), QImage::Format_RGB32);
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), r = reference.pixel(x, y);
            diff.setPixel(x, y,
                          (a & 0xFFFFFF) != (r & 0xFFFFFF)
                              ? qRgb(255, 0, 255)
                              : qRgb(qRed(r) / 3 + 40, qGreen(r) / 3 + 40, qBlue(r) / 3 + 40));
        }
    }
    const QString diffPath = out + QLatin1Char('/') + name + QStringLiteral(".diff.png");
    diff.save(diffPath);
    return ::testing::AssertionFailure()
           << name.toStdString() << ": " << differing << " pixels differ within (" << box.x() << ", "
           << box.y() << ", " << box.width() << " x " << box.height() << "); see " << actualPath.toStdString()
           << " and " << diffPath.toStdString();
}

// For pictures with noise of their own (the shaded buttons' metal, seeded by creation order): the
// same size as the reference and each colour channel's mean within `tolerance` of the reference's.
inline ::testing::AssertionResult MatchesReferenceOnAverage(const QImage& picture, const QString& name,
                                                            double tolerance) {
    const QImage reference = QImage(ReferencePath(name)).convertToFormat(QImage::Format_RGB32);
    const bool update = qEnvironmentVariableIntValue("VESK_UPDATE_REFERENCES") == 1;
    if (update && (reference.isNull() || reference.size() != picture.size()))
        return MatchesReference(picture, name); // writes it
    if (reference.isNull() || reference.size() != picture.size())
        return MatchesReference(picture, name); // says what is missing or which size differs
    const auto means = [](const QImage& image) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        double sum[3] = {0, 0, 0};
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x) {
                const QRgb c = rgb.pixel(x, y);
                sum[0] += qRed(c);
                sum[1] += qGreen(c);
                sum[2] += qBlue(c);
            }
        const double n = static_cast<double>(rgb.width()) * rgb.height();
        return std::array<double, 3>{sum[0] / n, sum[1] / n, sum[2] / n};
    };
    const auto a = means(picture), r = means(reference);
    for (int c = 0; c < 3; ++c) {
        if (std::fabs(a[c] - r[c]) > tolerance)
            return ::testing::AssertionFailure()
                   << name.toStdString() << ": mean (" << a[0] << ", " << a[1] << ", " << a[2]
                   << ") against the reference's (" << r[0] << ", " << r[1] << ", " << r[2] << ")";
    }
    return ::testing::AssertionSuccess();
}

} // namespace test_support
