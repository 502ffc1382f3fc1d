/*
 * Checks the WAV and sound bank code by writing data with the kit's own writers and reading it
 * back. The error tests build one good file, change a few bytes of a fresh copy per case and
 * compare the result code, so each failure comes from a single change. They depend on the byte
 * offsets of the writers' layout and must follow if that layout moves. The last test goes through
 * the public system instead, opening a bank from memory and following its sub-sounds until the
 * container is released.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/SoundKit/SoundKit.h"
#include "Platform/SoundKit/SoundKitFormats.h"
#include "Platform/SoundKit/SoundKitHooks.h"

namespace
{
// Rises from -1.0 to 0.99 in steps of 0.01 and starts again every 200 samples. It never reaches
// 1.0, which 16-bit samples cannot hold exactly.
std::vector<float> Ramp(size_t count)
{
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<float>(i % 200) / 100.0f - 1.0f;
    return samples;
}

// Overwrites four bytes, lowest first, whatever the byte order of the machine: 0x40000000 becomes
// 00 00 00 40. The vector must already reach past at + 3, since nothing is appended.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

TEST(SoundKitWav, WrittenFilesReadBack)
{
    std::vector<float> samples = Ramp(600);
    for (FMOD::SOUND_FORMAT format : {FMOD::SOUND_FORMAT_PCM16, FMOD::SOUND_FORMAT_PCMFLOAT})
    {
        std::vector<uint8_t> bytes = SoundKit::WriteWav(samples.data(), 300, 2, 22050, format);
        SoundKit::DecodedSound sound;
        ASSERT_EQ(FMOD::OK, SoundKit::ReadWav(bytes.data(), bytes.size(), sound));
        EXPECT_EQ(2, sound.channels);
        EXPECT_EQ(22050, sound.rate);
        EXPECT_EQ(format, sound.format);
        // Has to stop the test on a mismatch, because the loop below indexes the decoded samples
        // by the length of the input.
        ASSERT_EQ(300u, sound.Frames());
        // A 16-bit step is 1/32768, so rounding to the nearest one is off by half a step at most.
        // Float samples are stored as they are and must match exactly.
        for (size_t i = 0; i < samples.size(); ++i)
            EXPECT_NEAR(samples[i], sound.samples[i], format == FMOD::SOUND_FORMAT_PCM16 ? 0.5 / 32768 : 0.0) << i;
    }
}

TEST(SoundKitWav, RawSampleFormats)
{
    struct Case
    {
        FMOD::SOUND_FORMAT format;
        std::vector<uint8_t> bytes;
        std::vector<float> expected;
    };
    // The bytes are little-endian and cover the sign handling. In 8 bits, 0xC0 is 192, and (192 -
    // 128) / 128 = 0.5. In 24 bits, 00 00 C0 is 0xC00000, which is -4194304 once sign-extended,
    // and divided by 8388608 gives -0.5. All the expected values are exact in float, so they can
    // be compared for equality.
    const Case cases[] = {
        {FMOD::SOUND_FORMAT_PCM8, {0x80, 0x00, 0xC0}, {0.0f, -1.0f, 0.5f}},
        {FMOD::SOUND_FORMAT_PCM16, {0x00, 0x80, 0x00, 0x40}, {-1.0f, 0.5f}},
        {FMOD::SOUND_FORMAT_PCM24, {0x00, 0x00, 0xC0, 0x00, 0x00, 0x40}, {-0.5f, 0.5f}},
        {FMOD::SOUND_FORMAT_PCM32, {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40}, {-1.0f, 0.5f}},
        {FMOD::SOUND_FORMAT_PCMFLOAT, {0x00, 0x00, 0x80, 0x3F}, {1.0f}},
    };
    for (const Case& c : cases)
    {
        SoundKit::DecodedSound sound;
        ASSERT_EQ(FMOD::OK, SoundKit::ReadRawSamples(c.bytes.data(), c.bytes.size(), c.format, 1, sound));
        EXPECT_EQ(c.expected, sound.samples) << c.format;
    }
    SoundKit::DecodedSound sound;
    // Each of these two calls has one fault only: a format that has no raw samples, then a valid
    // format with no channels.
    EXPECT_EQ(FMOD::ERR_FORMAT, SoundKit::ReadRawSamples(nullptr, 0, FMOD::SOUND_FORMAT_VORBIS, 1, sound));
    EXPECT_EQ(FMOD::ERR_FILE_BAD, SoundKit::ReadRawSamples(nullptr, 0, FMOD::SOUND_FORMAT_PCM16, 0, sound));
}

TEST(SoundKitWav, BrokenFilesGetErrors)
{
    std::vector<float> samples(64, 0.25f);
    // 64 mono 16-bit samples make 128 data bytes after the 44-byte header.
    const std::vector<uint8_t> good = SoundKit::WriteWav(samples.data(), 64, 1, 48000, FMOD::SOUND_FORMAT_PCM16);
    // Offsets in the writer's layout: 12 "fmt ", 16 its size, 20 tag, 22 channels, 24 rate,
    // 32 block align, 34 bits, 36 "data", 40 its size.
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        FMOD::RESULT expected;
    };
    // Broken structure and unknown formats must give different codes. 40 channels is above
    // kMaxChannels, and a block align of 3 contradicts the 2 bytes of a mono 16-bit frame. The
    // size 0xFFFFFFF0 added to the chunk's start at 20 would wrap to 4 in 32 bits, so it catches a
    // bounds check done that way. Renaming "fmt " makes the reader meet the data with no format
    // known.
    const Case cases[] = {
        {"intact", [](std::vector<uint8_t>&) {}, FMOD::OK},
        {"only the header", [](std::vector<uint8_t>& b) { b.resize(12); }, FMOD::ERR_FILE_BAD},
        {"short format chunk", [](std::vector<uint8_t>& b) { Put32(b, 16, 8); }, FMOD::ERR_FILE_BAD},
        {"no channels", [](std::vector<uint8_t>& b) { Put16(b, 22, 0); }, FMOD::ERR_FILE_BAD},
        {"too many channels", [](std::vector<uint8_t>& b) { Put16(b, 22, 40); }, FMOD::ERR_FILE_BAD},
        {"rate zero", [](std::vector<uint8_t>& b) { Put32(b, 24, 0); }, FMOD::ERR_FILE_BAD},
        {"block align", [](std::vector<uint8_t>& b) { Put16(b, 32, 3); }, FMOD::ERR_FILE_BAD},
        {"12-bit samples", [](std::vector<uint8_t>& b) { Put16(b, 34, 12); }, FMOD::ERR_FORMAT},
        {"compressed tag", [](std::vector<uint8_t>& b) { Put16(b, 20, 2); }, FMOD::ERR_FORMAT},
        {"format chunk past the end", [](std::vector<uint8_t>& b) { Put32(b, 16, 0xFFFFFFF0u); }, FMOD::ERR_FILE_BAD},
        {"data before format", [](std::vector<uint8_t>& b) { std::memcpy(b.data() + 12, "fmtX", 4); }, FMOD::ERR_FILE_BAD},
        {"not a wave", [](std::vector<uint8_t>& b) { std::memcpy(b.data() + 8, "AVI ", 4); }, FMOD::ERR_FORMAT},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        SoundKit::DecodedSound sound;
        EXPECT_EQ(c.expected, SoundKit::ReadWav(bytes.data(), bytes.size(), sound)) << c.name;
    }
    // A data chunk that claims more than is there is read as far as it goes.
    std::vector<uint8_t> cut = good;
    // The header still claims 128 data bytes, but only 20 are left, which is 10 mono frames of 2
    // bytes.
    cut.resize(44 + 20);
    SoundKit::DecodedSound sound;
    ASSERT_EQ(FMOD::OK, SoundKit::ReadWav(cut.data(), cut.size(), sound));
    EXPECT_EQ(10u, sound.Frames());
}

TEST(SoundKitBank, WrittenBanksReadBackWithEverySampleFormat)
{
    // 4800 samples are a tenth of a second at 48000 Hz, or 44 full cycles of the tone.
    std::vector<float> sine(4800);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 48000.0));
    std::vector<SoundKit::SoundBankEntry> entries(3);
    entries[0].format = FMOD::SOUND_FORMAT_PCM16;
    entries[0].samples = Ramp(200);
    entries[0].channels = 2;
    entries[0].rate = 44100;
    entries[1].format = FMOD::SOUND_FORMAT_PCMFLOAT;
    entries[1].samples = Ramp(50);
    entries[2].format = FMOD::SOUND_FORMAT_VORBIS;
    entries[2].rate = 48000;
    ASSERT_EQ(FMOD::OK, SoundKit::EncodeVorbis(sine.data(), sine.size(), 1, 48000, 0.5f, entries[2].vorbis));
    std::vector<uint8_t> bank = SoundKit::WriteSoundBank(entries);

    std::vector<SoundKit::DecodedSound> sounds;
    ASSERT_EQ(FMOD::OK, SoundKit::ReadSoundBank(bank.data(), bank.size(), sounds));
    ASSERT_EQ(3u, sounds.size());
    EXPECT_EQ(2, sounds[0].channels);
    EXPECT_EQ(44100, sounds[0].rate);
    EXPECT_EQ(100u, sounds[0].Frames());
    EXPECT_NEAR(entries[0].samples[7], sounds[0].samples[7], 0.5 / 32768);
    EXPECT_EQ(entries[1].samples, sounds[1].samples);
    EXPECT_EQ(FMOD::SOUND_FORMAT_VORBIS, sounds[2].format);
    // The table stores no frame count for Vorbis, so this length comes from the stream itself. It
    // is checked first because the loop below indexes by it.
    ASSERT_EQ(sine.size(), sounds[2].Frames());
    double error = 0;
    for (size_t i = 0; i < sine.size(); ++i)
        error += (sine[i] - sounds[2].samples[i]) * (sine[i] - sounds[2].samples[i]);
    // Vorbis is lossy, so the root mean square of the error is limited instead of comparing
    // samples. The sine's own level is about 0.354, which makes 0.01 roughly 3 percent of it.
    EXPECT_LT(std::sqrt(error / static_cast<double>(sine.size())), 0.01) << "the decoded sine is close to the encoded one";
}

TEST(SoundKitBank, BrokenBanksGetErrors)
{
    std::vector<SoundKit::SoundBankEntry> entries(1);
    entries[0].samples = Ramp(10);
    const std::vector<uint8_t> good = SoundKit::WriteSoundBank(entries);
    // Header 12 bytes, then the entry: 12 format, 16 channels, 20 rate, 24 frames,
    // 28 offset, 32 size.
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        FMOD::RESULT expected;
    };
    // The entry describes 10 mono 16-bit frames, so 11 frames would need 22 bytes against the 20
    // stored. The table ends at byte 36, which puts offset 4 inside it. The count 0x40000000 times
    // 24 bytes is exactly 0 in 32 bits, so it would slip through a size check done in that width.
    const Case cases[] = {
        {"intact", [](std::vector<uint8_t>&) {}, FMOD::OK},
        {"other version", [](std::vector<uint8_t>& b) { Put32(b, 4, 2); }, FMOD::ERR_FORMAT},
        {"count beyond the table", [](std::vector<uint8_t>& b) { Put32(b, 8, 0x40000000u); }, FMOD::ERR_FILE_BAD},
        {"offset inside the table", [](std::vector<uint8_t>& b) { Put32(b, 28, 4); }, FMOD::ERR_FILE_BAD},
        {"data past the end", [](std::vector<uint8_t>& b) { Put32(b, 32, 0xFFFFFF00u); }, FMOD::ERR_FILE_BAD},
        {"offset past the end", [](std::vector<uint8_t>& b) { Put32(b, 28, 0xFFFFFF00u); }, FMOD::ERR_FILE_BAD},
        {"frames disagree with the size", [](std::vector<uint8_t>& b) { Put32(b, 24, 11); }, FMOD::ERR_FILE_BAD},
        {"no channels", [](std::vector<uint8_t>& b) { Put32(b, 16, 0); }, FMOD::ERR_FILE_BAD},
        {"unknown format", [](std::vector<uint8_t>& b) { Put32(b, 12, 3); }, FMOD::ERR_FORMAT},
        {"header cut", [](std::vector<uint8_t>& b) { b.resize(8); }, FMOD::ERR_FILE_BAD},
        {"vorbis that is not", [](std::vector<uint8_t>& b) { Put32(b, 12, FMOD::SOUND_FORMAT_VORBIS); }, FMOD::ERR_FORMAT},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        std::vector<SoundKit::DecodedSound> sounds;
        EXPECT_EQ(c.expected, SoundKit::ReadSoundBank(bytes.data(), bytes.size(), sounds)) << c.name;
        // A failed read must hand back no sounds at all, not the ones decoded before the fault.
        if (c.expected != FMOD::OK)
        {
            EXPECT_TRUE(sounds.empty()) << c.name;
        }
    }
}

TEST(SoundKitBank, BanksOpenAsContainersOfSubSounds)
{
    SoundKit::ResetHooks();
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    ASSERT_EQ(FMOD::OK, system->init(8, 0, nullptr));
    std::vector<SoundKit::SoundBankEntry> entries(2);
    entries[0].samples = Ramp(100);
    entries[1].samples = Ramp(300);
    entries[1].rate = 22050;
    std::vector<uint8_t> bank = SoundKit::WriteSoundBank(entries);
    FMOD::CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    // A sound opened from memory has no file to measure, so the length has to be given here.
    info.length = static_cast<unsigned>(bank.size());
    FMOD::Sound* container = nullptr;
    ASSERT_EQ(FMOD::OK, system->createSound(reinterpret_cast<const char*>(bank.data()), FMOD::MODE_OPENMEMORY, &info, &container));
    int count = 0;
    container->getNumSubSounds(&count);
    EXPECT_EQ(2, count);
    FMOD::Sound* second = nullptr;
    // Sub-sounds count from 0, so this is the entry with 300 frames at 22050 Hz; both differ from
    // the first entry, which shows that the right one came back.
    ASSERT_EQ(FMOD::OK, container->getSubSound(1, &second));
    unsigned length = 0;
    second->getLength(&length, FMOD::TIMEUNIT_PCM);
    EXPECT_EQ(300u, length);
    float frequency = 0;
    second->getDefaults(&frequency, nullptr);
    EXPECT_EQ(22050.0f, frequency);
    FMOD::Channel* channel = nullptr;
    EXPECT_EQ(FMOD::ERR_INVALID_PARAM, system->playSound(-1, container, false, &channel)) << "a container does not play";
    // Started unpaused and left running, so that a live channel exists when the container goes.
    ASSERT_EQ(FMOD::OK, system->playSound(-1, second, false, &channel));
    EXPECT_EQ(FMOD::ERR_INVALID_PARAM, second->release()) << "sub-sounds go with their container";
    EXPECT_EQ(FMOD::OK, container->release());
    bool playing = true;
    // Releasing the container took the sub-sound with it, so the channel that was playing it must
    // no longer be a valid handle.
    EXPECT_EQ(FMOD::ERR_INVALID_HANDLE, channel->isPlaying(&playing));
    system->release();
}
} // namespace
