// The content tool's movie writer read back by the engine's WebM media: the track's size,
// rate, length and frame count, each frame decoded in order at its time with the luma it
// was drawn with, seeks through its cues to its key frames; and the settings that make no
// movie.

#include "Tools/NuvroPack/GameContent/WebmMovieWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Modules/Video/VP8VideoMedia.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// Both sides are even, so each chroma plane is exactly half the size each way, 16 x 8.
constexpr int kWidth = 32;
constexpr int kHeight = 16;

// Neighbouring frames differ by 20, ten times the error of 2 that the checks allow, so a frame out
// of order cannot pass for the right one. Frame 0 gives 30 and frame 9 gives 210; from index 12
// (270) the value would no longer fit the byte FlatMovie casts it to.
int DrawnLuma(int index)
{
    return 30 + index * 20;
}

WebmMovieSettings FlatMovie(int frames)
{
    WebmMovieSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.framesPerSecond = 10;
    settings.frames = frames;
    settings.keyEvery = 4;
    // The fill covers whatever size luma already has, so it relies on the writer sizing the planes
    // before it calls draw. Chroma is left as it comes.
    settings.draw = [](int index, WebmMoviePicture& picture) { std::fill(picture.luma.begin(), picture.luma.end(), static_cast<uint8_t>(DrawnLuma(index))); };
    return settings;
}

// Reads just the first kWidth bytes of each row, so the image may be wider than the picture.
int MeanLuma(const ImageReference& image)
{
    long sum = 0;
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x)
            sum += image.GetRowPtr(row)[x];
    return static_cast<int>(std::lround(double(sum) / (kWidth * kHeight)));
}

class WebmMovieWriterTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateGlobalFileSystem(); }
    void TearDown() override
    {
        // A test that wrote no file leaves m_Path empty, and nothing is removed.
        DestroyGlobalFileSystem();
        if (!m_Path.empty())
            std::remove(m_Path.c_str());
    }
    std::string WriteToFile(const std::vector<uint8_t>& bytes)
    {
        // The process id keeps test processes running side by side off each other's file. A second
        // call within one test would overwrite the first movie.
        m_Path = ::testing::TempDir() + "WebmMovieWriterTest-" + std::to_string(getpid()) + ".webm";
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the media opens the path.
        std::ofstream(m_Path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return m_Path;
    }
    std::string m_Path;
};

TEST_F(WebmMovieWriterTest, TheEnginesMediaPlaysEveryFrameInOrderWithItsPicture)
{
    const std::vector<uint8_t> movie = WriteWebmMovie(FlatMovie(10));
    ASSERT_FALSE(movie.empty());
    const std::string path = WriteToFile(movie);
    VP8VideoMedia media;
    SimpleMediaAttributes request;
    ASSERT_TRUE(media.OpenRange(path.c_str(), 0, 0, "r", request));
    uint32_t width = 0, height = 0;
    media.GetAttributes().GetSize(width, height);
    EXPECT_EQ(static_cast<uint32_t>(kWidth), width);
    EXPECT_EQ(static_cast<uint32_t>(kHeight), height);
    EXPECT_FLOAT_EQ(10.0f, media.GetAttributes().GetFrameRate());
    EXPECT_EQ(10, media.GetFrameCount());
    EXPECT_DOUBLE_EQ(1.0, media.GetDuration());

    // The luma image is 64 wide for a 32 wide movie; MeanLuma looks at its left half.
    Image y{kWidth * 2, kHeight, kTexFormatAlpha8};
    Image u{kWidth / 2, kHeight / 2, kTexFormatAlpha8};
    Image v{kWidth / 2, kHeight / 2, kTexFormatAlpha8};
    for (int index = 0; index < 10; ++index)
    {
        VideoFrameInfo info;
        ASSERT_TRUE(media.DecodeFrameYUV(&y, &u, &v, info)) << index;
        EXPECT_EQ(index, info.index);
        EXPECT_NEAR(index * 0.1, info.time, 1e-9);
        EXPECT_NEAR(DrawnLuma(index), MeanLuma(y), 2) << index;
    }
    // All ten frames are consumed by now, so an eleventh decode has to report the end.
    VideoFrameInfo end;
    EXPECT_FALSE(media.DecodeFrameYUV(&y, &u, &v, end));

    // Seeks go through the cues to the key frames at 0, 4 and 8 and decode on to the
    // target.
    for (int target : {7, 2, 6})
    {
        // The order matters: 7 is sought after the end was reached and decodes on from key frame
        // 4, 2 goes back to key frame 0, and 6 goes forward to 4 again.
        ASSERT_TRUE(media.Seek(target * 0.1, 0.0)) << target;
        VideoFrameInfo info;
        ASSERT_TRUE(media.DecodeFrameYUV(&y, &u, &v, info)) << target;
        EXPECT_EQ(target, info.index);
        EXPECT_NEAR(DrawnLuma(target), MeanLuma(y), 2) << target;
    }
    EXPECT_TRUE(media.Close());
}

TEST_F(WebmMovieWriterTest, SettingsThatMakeNoMovieGiveNoBytes)
{
    const struct
    {
        const char* what;
        void (*change)(WebmMovieSettings&);
    } cases[] = {
        {"no frames", [](WebmMovieSettings& s) { s.frames = 0; }},
        {"no width", [](WebmMovieSettings& s) { s.width = 0; }},
        {"too high", [](WebmMovieSettings& s) { s.height = 4097; }},
        {"no frame rate", [](WebmMovieSettings& s) { s.framesPerSecond = 0; }},
        {"no key interval", [](WebmMovieSettings& s) { s.keyEvery = 0; }},
        {"no drawing", [](WebmMovieSettings& s) { s.draw = nullptr; }},
        {"a picture of another size", [](WebmMovieSettings& s) { s.draw = [](int, WebmMoviePicture& picture) { picture.luma.resize(3); }; }},
        {"a cluster longer than its block times reach", [](WebmMovieSettings& s) {
             // One cluster holds all 40 frames a second apart, so its last block would lie 39000
             // ms from the cluster's time, past the 32767 that a block's signed 16-bit time can
             // hold.
             s.framesPerSecond = 1;
             s.keyEvery = 40;
             s.frames = 40;
         }},
    };
    for (const auto& c : cases)
    {
        // Each case starts from fresh settings, so its own change alone accounts for the empty
        // result.
        WebmMovieSettings settings = FlatMovie(4);
        c.change(settings);
        EXPECT_TRUE(WriteWebmMovie(settings).empty()) << c.what;
    }
}
} // namespace
