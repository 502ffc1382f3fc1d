// The player's -audio-out: the sound kit's mix goes into a WAV file, mixed in step with
// the frames' clock. The default bundle's camera plays its tone clip on awake, so the
// file holds that tone from its start and silence after it. The file is read straight
// from the RIFF layout here, not through the kit that wrote it.

#include <cmath>
#include <cstring>
#include <regex>

#include "Classes/PlayerCaptureTestFixture.h"

namespace
{
struct WavSound
{
    int formatTag = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    // Interleaved.
    std::vector<float> samples;
};

uint32_t ReadLittleEndian(const std::vector<uint8_t>& bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

// RIFF "WAVE" with a "fmt " chunk and a "data" chunk of 32-bit floats; chunks walked by
// their sizes.
::testing::AssertionResult ReadFloatWav(const std::string& path, WavSound& sound)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return ::testing::AssertionFailure() << path << " is no RIFF WAVE file (" << bytes.size() << " bytes)";
    if (ReadLittleEndian(bytes, 4, 4) != bytes.size() - 8)
        return ::testing::AssertionFailure() << "the RIFF size " << ReadLittleEndian(bytes, 4, 4) << " is not the file's " << bytes.size() - 8;
    bool data = false;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const uint32_t size = ReadLittleEndian(bytes, at + 4, 4);
        if (size > bytes.size() - at - 8)
            return ::testing::AssertionFailure() << "a chunk of " << size << " bytes runs past the file";
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16)
        {
            sound.formatTag = int(ReadLittleEndian(bytes, at + 8, 2));
            sound.channels = int(ReadLittleEndian(bytes, at + 10, 2));
            sound.rate = int(ReadLittleEndian(bytes, at + 12, 4));
            sound.bits = int(ReadLittleEndian(bytes, at + 22, 2));
        }
        else if (std::memcmp(&bytes[at], "data", 4) == 0)
        {
            sound.samples.resize(size / 4);
            std::memcpy(sound.samples.data(), &bytes[at + 8], sound.samples.size() * 4);
            data = true;
        }
        at += 8 + size + (size & 1);
    }
    if (!data || sound.formatTag != 3 || sound.bits != 32 || sound.channels < 1 || sound.rate < 1)
        return ::testing::AssertionFailure() << "no float data: format " << sound.formatTag << ", " << sound.bits << " bits, " << sound.channels
                                             << " channels";
    return ::testing::AssertionSuccess();
}

// The frequency from the rising zero crossings between the first and the last, each
// placed between its two samples.
double MeasureFrequency(const std::vector<float>& mono, size_t begin, size_t end, int rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = begin + 1; i < end; ++i)
        if (mono[i - 1] < 0.0f && mono[i] >= 0.0f)
        {
            const double at = double(i - 1) + double(-mono[i - 1]) / double(mono[i] - mono[i - 1]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    return crossings < 2 ? 0.0 : (crossings - 1) * double(rate) / (last - first);
}

class PlayerAudioOutTest : public PlayerCaptureTest
{
protected:
    // Sound needs no frames drawn: the runs go without graphics.
    void SetUp() override { m_Folder = TestEnvironment::MakeTempFolder("audio-out"); }
};

TEST_F(PlayerAudioOutTest, TheFileHoldsTheCameraToneAtItsPitchAndLevelFromTheStartAndSilenceAfterIt)
{
    const std::string path = m_Folder + "/mix.wav";
    const Run run = RunPlayer({"--frames", "60", "--audio-out", path, "-nographics"});
    ASSERT_EQ(run.status, 0) << run.output;
    // Also not when the tone's voice ends in the mix between two frames.
    EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
    std::smatch figures;
    ASSERT_TRUE(std::regex_search(run.output, figures, std::regex("Mixed ([0-9.]+) s of sound \\(([0-9]+) Hz, mix period ([0-9]+) frames\\) into ")))
        << run.output;
    const double mixedSeconds = std::stod(figures[1]);
    const int rate = std::stoi(figures[2]);
    const size_t period = std::stoul(figures[3]);
    ASSERT_GT(period, 0u);
    // The sound follows the frames' virtual clock; the tone must end inside it.
    ASSERT_GT(mixedSeconds, 0.6);

    WavSound sound;
    ASSERT_TRUE(ReadFloatWav(path, sound));
    EXPECT_EQ(sound.rate, rate);
    const size_t frames = sound.samples.size() / size_t(sound.channels);
    // The run's time, mixed in whole periods up to one ahead (the printed time is rounded
    // to a millisecond).
    const double wanted = mixedSeconds * rate;
    EXPECT_GE(double(frames), wanted - rate / 1000.0);
    EXPECT_LT(double(frames), wanted + period + rate / 1000.0);

    // Every channel carries the same mono tone.
    std::vector<float> mono(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        mono[i] = sound.samples[i * sound.channels];
        for (int c = 1; c < sound.channels; ++c)
            ASSERT_EQ(sound.samples[i * sound.channels + c], mono[i]) << "frame " << i << ", channel " << c;
    }
    constexpr float kAudible = 1e-4f;
    size_t begin = frames, end = 0;
    for (size_t i = 0; i < frames; ++i)
        if (std::fabs(mono[i]) > kAudible)
        {
            begin = std::min(begin, i);
            end = i + 1;
        }
    ASSERT_LT(begin, end) << "the file is silent";
    // The clip starts with a zero sample: the first audible one is its second.
    EXPECT_LE(begin, period + 1) << "the tone starts later than one mix period into the file";

    // The clip: 440 Hz for 0.5 s at half of full scale.
    const double seconds = double(end - begin) / rate;
    EXPECT_NEAR(seconds, 0.5, 2.0 / rate);
    EXPECT_NEAR(MeasureFrequency(mono, begin, end, rate), 440.0, 2.0);
    float peak = 0.0f;
    double power = 0.0;
    for (size_t i = begin; i < end; ++i)
    {
        peak = std::max(peak, std::fabs(mono[i]));
        power += double(mono[i]) * mono[i];
    }
    EXPECT_NEAR(peak, 0.5f, 0.005f);
    // A sine's, not a clipped or a stepped wave's.
    EXPECT_NEAR(std::sqrt(power / double(end - begin)), 0.5 / std::sqrt(2.0), 0.005);
    for (size_t i = end; i < frames; ++i)
        ASSERT_EQ(mono[i], 0.0f) << "sound after the tone, at frame " << i;
}

// A file that cannot be written stops the player before it starts; one without the
// option gets the device and no file.
TEST_F(PlayerAudioOutTest, AnUnwritableFileOrAMissingNameIsRefusedWithStatusTwo)
{
    const struct
    {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--audio-out", m_Folder + "/no-such-folder/mix.wav"}, "nuvro-player: -audio-out " + m_Folder + "/no-such-folder/mix.wav: the file cannot be written"},
        {{"--audio-out"}, "nuvro-player: -audio-out needs the WAV file to write (see --help)"},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), {"--frames", "1", "-nographics"});
        const Run run = RunPlayer(arguments);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Nuvro player starting"), std::string::npos) << run.output;
    }
}
} // namespace
