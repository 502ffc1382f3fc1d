// The default bundle's scene as scripts/play runs it (640 x 360, the fixed step) matches
// the images kept in Tools/NuvroPack/Golden at frames 1, 30 and 60, pixel for pixel on
// this machine's software rasteriser. NUVRO_UPDATE_GOLDEN=1 in the test's environment
// writes the images from the run instead (after a change to the scene that is meant).

#include "Classes/PlayerCaptureTestFixture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr int kShowcaseFrames[] = {1, 30, 60};

TEST_F(PlayerCaptureTest, TheShowcaseFramesMatchTheirGoldenImagesExactly)
{
    const std::string folder = m_Folder + "/showcase";
    const Run run = RunPlayer({"--frames", "60", "--size", "640x360", "--capture-frames", "1,30,60", "--capture", folder});
    ASSERT_EQ(run.status, 0) << run.output;
    const bool update = std::getenv("NUVRO_UPDATE_GOLDEN") != nullptr;
    for (int number : kShowcaseFrames)
    {
        const std::string name = "Frame" + std::to_string(number) + ".png";
        const std::string golden = std::string(NUVRO_PACK_SOURCE_DIR) + "/Golden/" + name;
        CapturedFrame frame, expected;
        ASSERT_TRUE(ReadCapturedFrame(folder + "/" + name, frame)) << name;
        if (update)
        {
            ASSERT_TRUE(WriteFrame(golden, frame)) << golden;
        }
        ASSERT_TRUE(ReadCapturedFrame(golden, expected)) << golden << " is missing: write it with NUVRO_UPDATE_GOLDEN=1";
        ASSERT_EQ(frame.width, expected.width) << name;
        ASSERT_EQ(frame.height, expected.height) << name;
        const size_t differing = CountDifferingPixels(frame, expected);
        EXPECT_EQ(differing, 0u) << differing << " of " << frame.width * frame.height << " pixels of frame " << number << " differ from " << golden;
    }
}

// Frame 1 as scripts/play shows it: the sun lights the cube's top more than its right
// face, which faces away; the cube's shadow darkens the ground to its right; the blue lamp
// at the front left tints the ground near it blue; the background stays clear.
TEST_F(PlayerCaptureTest, TheSunShadesTheCubeAndCastsItsShadowAndTheLampTintsTheGround)
{
    const std::string path = m_Folder + "/lit.png";
    const Run run = RunPlayer({"--frames", "1", "--size", "640x360", "--capture", path});
    ASSERT_EQ(run.status, 0) << run.output;
    CapturedFrame frame;
    ASSERT_TRUE(ReadCapturedFrame(path, frame));
    auto red = [&](uint32_t x, uint32_t y) { return int(frame.At(x, y)[0]); };
    auto blueOverRed = [&](uint32_t x, uint32_t y) { return int(frame.At(x, y)[2]) - int(frame.At(x, y)[0]); };
    const struct
    {
        uint32_t x, y;
    } top = {290, 135}, rightFace = {345, 200}, shadow = {400, 235}, litGround = {560, 240}, nearLamp = {150, 270};
    EXPECT_GT(red(top.x, top.y), red(rightFace.x, rightFace.y) + 40) << "the top faces the sun, the right face away from it";
    EXPECT_LT(red(shadow.x, shadow.y) * 10, red(litGround.x, litGround.y) * 8) << "the shadow on the ground";
    EXPECT_GT(blueOverRed(nearLamp.x, nearLamp.y), 20) << "the lamp's blue near it";
    EXPECT_LT(blueOverRed(litGround.x, litGround.y), 10) << "beyond the lamp's range the sun's warm white";
    EXPECT_TRUE(PixelIs(frame, 0, 0, kBackground, 0));
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
}

// The red crate starts above the shelf, falls under the 2D gravity, lands on the shelf's
// box collider and comes to rest there: at frame 1 it is up in the sky, by frame 60 it is
// down by the shelf, and frames 55 and 60 are the same around it.
TEST_F(PlayerCaptureTest, TheCrateFallsOntoTheShelfAndComesToRest)
{
    const std::string folder = m_Folder + "/crate";
    const Run run = RunPlayer({"--frames", "60", "--size", "640x360", "--capture-frames", "1,55,60", "--capture", folder});
    ASSERT_EQ(run.status, 0) << run.output;
    CapturedFrame first, settling, last;
    ASSERT_TRUE(ReadCapturedFrame(folder + "/Frame1.png", first));
    ASSERT_TRUE(ReadCapturedFrame(folder + "/Frame55.png", settling));
    ASSERT_TRUE(ReadCapturedFrame(folder + "/Frame60.png", last));
    // The crate's red pixels within rows [top, bottom) of the left third.
    auto redPixels = [](const CapturedFrame& frame, uint32_t top, uint32_t bottom) {
        int count = 0;
        for (uint32_t y = top; y < bottom; ++y)
            for (uint32_t x = 0; x < frame.width / 3; ++x)
            {
                const uint8_t* pixel = frame.At(x, y);
                if (pixel[0] > 180 && pixel[1] < 90 && pixel[2] < 90)
                    ++count;
            }
        return count;
    };
    EXPECT_GT(redPixels(first, 0, 60), 100) << "the crate starts high";
    EXPECT_EQ(redPixels(first, 90, 160), 0);
    EXPECT_EQ(redPixels(last, 0, 60), 0) << "the crate has fallen";
    EXPECT_GT(redPixels(last, 90, 160), 100) << "the crate lies on the shelf";
    // The left third, where the crate and the shelf are (the sparks fly on the right).
    size_t moved = 0;
    for (uint32_t y = 0; y < last.height; ++y)
        for (uint32_t x = 0; x < last.width / 3; ++x)
            moved += std::memcmp(settling.At(x, y), last.At(x, y), 4) != 0 ? 1 : 0;
    EXPECT_EQ(moved, 0u) << "the crate is at rest";
}

// The green figure stands straight until PlayProbe sets its animator's "Bend" at one
// second (frame 30 is at 0.99 s); by frame 60 its upper half has turned towards the cube
// about the joint while its foot stays where it stood.
TEST_F(PlayerCaptureTest, TheFigureStandsUntilTheProbeBendsItAtOneSecond)
{
    const std::string folder = m_Folder + "/figure";
    const Run run = RunPlayer({"--frames", "60", "--size", "640x360", "--capture-frames", "30,60", "--capture", folder});
    ASSERT_EQ(run.status, 0) << run.output;
    CapturedFrame straight, bent;
    ASSERT_TRUE(ReadCapturedFrame(folder + "/Frame30.png", straight));
    ASSERT_TRUE(ReadCapturedFrame(folder + "/Frame60.png", bent));
    // The figure's lit green pixels in the box [left, right) x [top, bottom).
    auto greenPixels = [](const CapturedFrame& frame, uint32_t left, uint32_t right, uint32_t top, uint32_t bottom) {
        int count = 0;
        for (uint32_t y = top; y < bottom; ++y)
            for (uint32_t x = left; x < right; ++x)
            {
                const uint8_t* pixel = frame.At(x, y);
                if (pixel[1] > 80 && pixel[1] > pixel[0] + 50 && pixel[1] > pixel[2] + 30)
                    ++count;
            }
        return count;
    };
    const struct
    {
        const char* part;
        uint32_t left, right, top, bottom;
        bool inStraight, inBent;
    } parts[] = {
        {"the upright upper half", 415, 470, 140, 190, true, false},
        {"the upper half bent towards the cube", 360, 415, 165, 215, false, true},
        {"the foot", 410, 450, 240, 285, true, true},
    };
    for (const auto& part : parts)
    {
        EXPECT_EQ(greenPixels(straight, part.left, part.right, part.top, part.bottom) > 500, part.inStraight) << part.part << " at frame 30";
        EXPECT_EQ(greenPixels(bent, part.left, part.right, part.top, part.bottom) > 500, part.inBent) << part.part << " at frame 60";
    }
    size_t lines = 0;
    for (size_t at = run.output.find("PlayProbe bends the figure"); at != std::string::npos; at = run.output.find("PlayProbe bends the figure", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << run.output;
}

// PlayProbe writes "Nuvro" and the frame number into the canvas label at the top right
// corner in every frame, in the built-in font's white glyphs over the background: each
// frame shows the text, right-aligned against the label's right edge 8 pixels in, and the
// number changes from frame to frame while the word before it stays where it is.
TEST_F(PlayerCaptureTest, TheLabelShowsTheFrameNumberAtTheTopRightCorner)
{
    const std::string folder = m_Folder + "/label";
    const Run run = RunPlayer({"--frames", "60", "--size", "640x360", "--capture-frames", "1,30,60", "--capture", folder});
    ASSERT_EQ(run.status, 0) << run.output;
    // The label's 240 x 40 rectangle, 8 pixels in from the top right corner.
    constexpr uint32_t kLeft = 640 - 8 - 240, kRight = 640 - 8, kTop = 8, kBottom = 8 + 40;
    struct Glyphs
    {
        size_t count = 0;
        uint32_t left = UINT32_MAX, right = 0;
    };
    auto whitePixels = [&](const CapturedFrame& frame, uint32_t left, uint32_t right) {
        Glyphs glyphs;
        for (uint32_t y = kTop; y < kBottom; ++y)
            for (uint32_t x = left; x < right; ++x)
            {
                const uint8_t* pixel = frame.At(x, y);
                if (pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200)
                {
                    ++glyphs.count;
                    glyphs.left = std::min(glyphs.left, x);
                    glyphs.right = std::max(glyphs.right, x + 1);
                }
            }
        return glyphs;
    };
    CapturedFrame frames[3];
    const char* names[] = {"Frame1.png", "Frame30.png", "Frame60.png"};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(ReadCapturedFrame(folder + "/" + names[i], frames[i])) << names[i];
        const Glyphs glyphs = whitePixels(frames[i], kLeft, kRight);
        EXPECT_GT(glyphs.count, 100u) << names[i];
        EXPECT_GE(glyphs.right, kRight - 4) << names[i] << ": the text ends at the label's right edge";
        EXPECT_EQ(whitePixels(frames[i], 0, kLeft).count, 0u) << names[i] << ": nothing of the text left of the label";
        EXPECT_TRUE(PixelIs(frames[i], kLeft - 1, kTop, kBackground, 0)) << names[i];
    }
    // "Nuvro 31" and "Nuvro 61": as wide, so the word stands alike and the last digits differ.
    const Glyphs thirty = whitePixels(frames[1], kLeft, kRight);
    const Glyphs sixty = whitePixels(frames[2], kLeft, kRight);
    EXPECT_EQ(thirty.left, sixty.left);
    size_t differing = 0;
    for (uint32_t y = kTop; y < kBottom; ++y)
        for (uint32_t x = kLeft; x < kRight; ++x)
            differing += std::memcmp(frames[1].At(x, y), frames[2].At(x, y), 4) != 0 ? 1 : 0;
    EXPECT_GT(differing, 20u) << "the frame number changes";
    EXPECT_LT(whitePixels(frames[0], kLeft, kRight).right - whitePixels(frames[0], kLeft, kRight).left, thirty.right - thirty.left)
        << "frame 1's number has one digit fewer";
}

// The sparks rise behind the figure as quads facing the camera: the burst is there in the
// first frame, and the rate keeps them coming, so frames 30 and 60 show sparks too, at
// other places; a second run draws the same sparks (the system's seed is fixed).
TEST_F(PlayerCaptureTest, TheSparksBurstAtTheStartKeepComingAndRepeatFromTheirSeed)
{
    const std::string folder = m_Folder + "/sparks";
    const std::string again = m_Folder + "/sparks-again";
    for (const std::string& capture : {folder, again})
    {
        const Run run = RunPlayer({"--frames", "60", "--size", "640x360", "--capture-frames", "1,30,60", "--capture", capture});
        ASSERT_EQ(run.status, 0) << run.output;
    }
    // The sparks' yellow pixels above the ground right of the cube.
    auto sparkPixels = [](const CapturedFrame& frame) {
        std::vector<size_t> found;
        for (uint32_t y = 40; y < 200; ++y)
            for (uint32_t x = 370; x < 600; ++x)
            {
                const uint8_t* pixel = frame.At(x, y);
                if (pixel[0] > 200 && pixel[1] > 150 && pixel[2] < 120)
                    found.push_back(size_t(y) * frame.width + x);
            }
        return found;
    };
    std::vector<std::vector<size_t>> sparks;
    for (const char* name : {"Frame1.png", "Frame30.png", "Frame60.png"})
    {
        CapturedFrame frame, repeated;
        ASSERT_TRUE(ReadCapturedFrame(folder + "/" + name, frame)) << name;
        ASSERT_TRUE(ReadCapturedFrame(again + "/" + name, repeated)) << name;
        sparks.push_back(sparkPixels(frame));
        EXPECT_GT(sparks.back().size(), 40u) << name;
        EXPECT_EQ(CountDifferingPixels(frame, repeated), 0u) << name << " of the second run";
    }
    EXPECT_NE(sparks[1], sparks[2]) << "the sparks move on between frames 30 and 60";
}
} // namespace
