#include "platform/AlarmSound.h"
#include "platform/testing/TestDoubles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Put16(QByteArray& b, unsigned v) {
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>(v >> 8 & 0xFF));
}
void Put32(QByteArray& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
QByteArray Chunk(const char* id, const QByteArray& body, bool pad = true) {
    QByteArray c(id, 4);
    Put32(c, static_cast<std::uint32_t>(body.size()));
    c += body;
    if (pad && body.size() % 2 != 0)
        c.append('\0');
    return c;
}
QByteArray Fmt(unsigned channels, unsigned bits, std::uint32_t rate, unsigned format = 1,
               int blockAlign = -1) {
    QByteArray f;
    Put16(f, format);
    Put16(f, channels);
    Put32(f, rate);
    const unsigned align = blockAlign >= 0 ? static_cast<unsigned>(blockAlign) : channels * bits / 8;
    Put32(f, rate * align);
    Put16(f, align);
    Put16(f, bits);
    return Chunk("fmt ", f);
}
QByteArray Riff(const QByteArray& chunks) {
    QByteArray r("RIFF");
    Put32(r, static_cast<std::uint32_t>(chunks.size() + 4));
    return r + "WAVE" + chunks;
}
// A short, silent, well-formed wave.
QByteArray GoodWave(unsigned channels = 1, unsigned bits = 16, std::uint32_t rate = 8000, int frames = 800) {
    return Riff(
        Fmt(channels, bits, rate) +
        Chunk("data", QByteArray(frames * static_cast<int>(channels * bits / 8), bits == 8 ? '\x80' : '\0')));
}

struct GoodCase {
    const char* name;
    QByteArray wav;
    WaveFormat expected;
};

TEST(ParseWave, FindsFormatAndSamplesPastOtherChunks) {
    const QByteArray samples5(5, '\x80');
    const GoodCase cases[] = {
        {"mono 8-bit", GoodWave(1, 8, 11025, 100), {1, 11025, 8, 44, 100}},
        {"stereo 16-bit", GoodWave(2, 16, 44100, 10), {2, 44100, 16, 44, 40}},
        // A LIST chunk of odd length (padded) before fmt, and the odd data chunk last, unpadded.
        {"odd chunks",
         Riff(Chunk("LIST", "abc") + Fmt(1, 8, 8000) + Chunk("data", samples5, false)),
         {1, 8000, 8, 56, 5}},
        // Data before fmt, and a partial frame at its end that is dropped.
        {"data first", Riff(Chunk("data", QByteArray(7, '\0')) + Fmt(2, 16, 22050)), {2, 22050, 16, 20, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = ParseWave(c.wav);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->channels, c.expected.channels);
        EXPECT_EQ(f->sampleRate, c.expected.sampleRate);
        EXPECT_EQ(f->bitsPerSample, c.expected.bitsPerSample);
        EXPECT_EQ(f->dataOffset, c.expected.dataOffset);
        EXPECT_EQ(f->dataBytes, c.expected.dataBytes);
    }
}

TEST(ParseWave, EveryTruncationOfAGoodWaveIsRefused) {
    const QByteArray wav =
        Riff(Chunk("LIST", "info") + Fmt(2, 16, 8000) + Chunk("data", QByteArray(16, '\0')));
    ASSERT_TRUE(ParseWave(wav).has_value());
    for (qsizetype n = 0; n < wav.size(); ++n)
        EXPECT_FALSE(ParseWave(wav.constData(), static_cast<std::size_t>(n)).has_value()) << n << " bytes";
    EXPECT_FALSE(ParseWave(nullptr, 100).has_value());
}

TEST(ParseWave, RefusesWhatCannotBePlayed) {
    QByteArray chunkPastRiff = Riff(Fmt(1, 8, 8000) + Chunk("data", QByteArray(8, '\0')));
    chunkPastRiff[40] = 9; // data claims 9 bytes where 8 follow, though the RIFF size is right
    QByteArray badMagic = GoodWave();
    badMagic[8] = 'X';
    QByteArray shortFmtBody;
    Put16(shortFmtBody, 1);
    Put16(shortFmtBody, 1);
    const struct {
        const char* name;
        QByteArray wav;
    } cases[] = {
        {"not RIFF", QByteArray("RIFX") + GoodWave().mid(4)},
        {"not WAVE", badMagic},
        {"chunk past RIFF end", chunkPastRiff},
        {"fmt too short", Riff(Chunk("fmt ", shortFmtBody) + Chunk("data", QByteArray(8, '\0')))},
        {"float samples", Riff(Fmt(1, 32, 8000, 3) + Chunk("data", QByteArray(8, '\0')))},
        {"24-bit", Riff(Fmt(1, 24, 8000) + Chunk("data", QByteArray(9, '\0')))},
        {"three channels", Riff(Fmt(3, 16, 8000) + Chunk("data", QByteArray(12, '\0')))},
        {"no rate", Riff(Fmt(1, 16, 0) + Chunk("data", QByteArray(8, '\0')))},
        {"wrong block align", Riff(Fmt(2, 16, 8000, 1, 2) + Chunk("data", QByteArray(8, '\0')))},
        {"no data", Riff(Fmt(1, 16, 8000))},
        {"no fmt", Riff(Chunk("data", QByteArray(8, '\0')))},
        {"less than a frame", Riff(Fmt(2, 16, 8000) + Chunk("data", QByteArray(3, '\0')))},
        {"stray bytes after the chunks", Riff(Fmt(1, 8, 8000) + Chunk("data", QByteArray(8, '\0')) + "xyz")},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ParseWave(c.wav).has_value()) << c.name;
}

TEST(CountingSound, CountsEveryPlayAndKeepsTheWave) {
    CCountingSound& sound = platform::testing::Sound();
    EXPECT_EQ(&platform::AlarmSound(), &sound);
    EXPECT_EQ(sound.PlayCount(), 0);

    const QByteArray wav = GoodWave();
    EXPECT_TRUE(platform::AlarmSound().PlayAsync(wav));
    EXPECT_FALSE(platform::AlarmSound().PlayAsync("not a wave"));
    EXPECT_EQ(sound.PlayCount(), 2);
    EXPECT_EQ(sound.LastWave(), QByteArray("not a wave"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("alarm.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wav);
    file.close();
    EXPECT_TRUE(platform::AlarmSound().PlayResource(file.fileName()));
    EXPECT_EQ(sound.PlayCount(), 3);
    EXPECT_EQ(sound.LastWave(), wav);
    // A resource that cannot be read never reaches the player.
    EXPECT_FALSE(platform::AlarmSound().PlayResource(dir.filePath("missing.wav")));
    EXPECT_EQ(sound.PlayCount(), 3);

    sound.Reset();
    EXPECT_EQ(sound.PlayCount(), 0);
    EXPECT_TRUE(sound.LastWave().isEmpty());
}

TEST(AlarmSound, WithNothingInstalledIsSilent) {
    auto counting = platform::InstallAlarmSound(nullptr);
    const bool played = platform::AlarmSound().PlayAsync(GoodWave());
    platform::InstallAlarmSound(std::move(counting));
    EXPECT_FALSE(played);
    EXPECT_EQ(platform::testing::Sound().PlayCount(), 0);
}

TEST(AlsaSound, DeviceThatCannotExistMeansPromptSilence) {
    QElapsedTimer elapsed;
    elapsed.start();
    {
        CAlsaSound sound("vesk_no_such_device");
        EXPECT_TRUE(sound.PlayAsync(GoodWave()));
        ASSERT_TRUE(sound.WaitIdle(5000));
        EXPECT_EQ(sound.DeviceFailures(), 1u);
        EXPECT_EQ(sound.FramesWritten(), 0u);
        // Idle again, so the next alarm tick is taken (and fails as quietly).
        EXPECT_TRUE(sound.PlayAsync(GoodWave()));
        ASSERT_TRUE(sound.WaitIdle(5000));
        EXPECT_EQ(sound.DeviceFailures(), 2u);
    }
    EXPECT_LT(elapsed.elapsed(), 3000);
}

TEST(AlsaSound, MalformedWaveIsRefusedWithoutTouchingTheDevice) {
    CAlsaSound sound("vesk_no_such_device");
    QByteArray truncated = GoodWave();
    truncated.chop(1);
    EXPECT_FALSE(sound.PlayAsync(truncated));
    EXPECT_FALSE(sound.PlayAsync({}));
    EXPECT_TRUE(sound.WaitIdle(0));
    EXPECT_EQ(sound.DeviceFailures(), 0u);
}

// ALSA's "null" PCM takes samples and discards them: no hardware, no speaker.
TEST(AlsaSound, WritesEveryFrameToASinkThatTakesThem) {
    CAlsaSound sound("null");
    ASSERT_TRUE(sound.PlayAsync(GoodWave(2, 16, 8000, 1200)));
    ASSERT_TRUE(sound.WaitIdle(5000));
    if (sound.DeviceFailures() != 0)
        GTEST_SKIP() << "this machine's ALSA configuration has no null PCM";
    EXPECT_EQ(sound.FramesWritten(), 1200u);
    ASSERT_TRUE(sound.PlayAsync(GoodWave(1, 8, 11025, 300)));
    ASSERT_TRUE(sound.WaitIdle(5000));
    EXPECT_EQ(sound.FramesWritten(), 1500u);
}

} // namespace
