// The player draws into a frame of the size it is given and writes the last frame as PNG
// through a temporary file.

#include "Classes/PlayerCaptureTestFixture.h"

#include <algorithm>

namespace
{
TEST_F(PlayerCaptureTest, TheLastFrameIsWrittenAtTheGivenSize)
{
    const std::string path = m_Folder + "/frame.png";
    const Run run = RunPlayer({"--frames", "3", "--size", "64x48", "--capture", path});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("OPENGL LOG: Creating OpenGL ES "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Player frame: 64 x 48"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Captured frame 3 into " + path), std::string::npos) << run.output;
    CapturedFrame frame;
    ASSERT_TRUE(ReadCapturedFrame(path, frame));
    EXPECT_EQ(frame.width, 64u);
    EXPECT_EQ(frame.height, 48u);
    // Only the capture itself is left: its temporary file was renamed.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"frame.png"});
}

// Without graphics the null device takes every resource the scene asks for: the shadowed
// light's shadow map is made as a null surface, so no frame logs a failure.
TEST_F(PlayerCaptureTest, WithoutGraphicsNoFrameLogsAFailure)
{
    const Run run = RunPlayer({"--frames", "5", "-nographics"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Rendering API: none (-nographics)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("failed"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
}

// With capture frames, each listed frame goes to the folder (made when missing) as it is
// presented; a moving scene's frames differ, and the last frame is not written on its own.
TEST_F(PlayerCaptureTest, TheCaptureFramesAreWrittenIntoTheFolderAsTheyArePresented)
{
    const std::string folder = m_Folder + "/frames/run";
    const Run run = RunPlayer({"--frames", "4", "--size", "32x24", "--capture-frames", "1,3", "--capture", folder});
    ASSERT_EQ(run.status, 0) << run.output;
    for (int frame : {1, 3})
    {
        EXPECT_NE(run.output.find("Captured frame " + std::to_string(frame) + " into " + folder + "/Frame" + std::to_string(frame) + ".png"), std::string::npos)
            << run.output;
        CapturedFrame captured;
        ASSERT_TRUE(ReadCapturedFrame(folder + "/Frame" + std::to_string(frame) + ".png", captured)) << frame;
        EXPECT_EQ(captured.width, 32u);
        EXPECT_EQ(captured.height, 24u);
    }
    EXPECT_EQ(run.output.find("Captured frame 4"), std::string::npos) << run.output;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Frame1.png", "Frame3.png"}));

    // A file where the folder would go: the first frame cannot be written, and the run
    // ends with the frame's path and status 1.
    std::ofstream(m_Folder + "/in-the-way") << "x";
    const Run blocked = RunPlayer({"--frames", "2", "--size", "16x16", "--capture-frames", "2", "--capture", m_Folder + "/in-the-way"});
    EXPECT_EQ(blocked.status, 1) << blocked.output;
    EXPECT_NE(blocked.output.find("nuvro-player: -capture " + m_Folder + "/in-the-way/Frame2.png: cannot write"), std::string::npos) << blocked.output;
}

// A wide size is a phone's portrait screen held in landscape: every start orientation of
// the player settings starts without an assertion, the landscapes and auto-rotation with
// a wide frame, the portraits (this device has no upside down) with a tall one.
TEST_F(PlayerCaptureTest, EveryStartOrientationStartsOnAScreenHeldInLandscape)
{
    const struct
    {
        int setting;
        const char* screen;
        const char* frame;
    } cases[] = {
        {0, "Screen 360x640, portrait, ", "Player frame: 360 x 640"},
        {1, "Screen 360x640, portrait, ", "Player frame: 360 x 640"},
        {2, "Screen 640x360, landscape right, ", "Player frame: 640 x 360"},
        {3, "Screen 640x360, landscape left, ", "Player frame: 640 x 360"},
        {4, "Screen 640x360, landscape left, ", "Player frame: 640 x 360"},
    };
    for (const auto& c : cases)
    {
        const std::string name = "orientation-" + std::to_string(c.setting);
        const std::string bundle = WriteBundleCopy(name, "default-orientation = 4", "default-orientation = " + std::to_string(c.setting));
        const Run run = RunPlayer({"--bundle", bundle, "--frames", "3", "--size", "640x360"});
        ASSERT_EQ(run.status, 0) << c.setting << "\n" << run.output;
        EXPECT_NE(run.output.find(c.screen), std::string::npos) << c.setting << "\n" << run.output;
        EXPECT_NE(run.output.find(c.frame), std::string::npos) << c.setting << "\n" << run.output;
        EXPECT_EQ(run.output.find("UIInterfaceOrientation provided"), std::string::npos) << c.setting << "\n" << run.output;
        EXPECT_EQ(run.output.find("should be inited"), std::string::npos) << c.setting << "\n" << run.output;
    }
}

TEST_F(PlayerCaptureTest, TheCameraClearsTheFrameToItsBackground)
{
    CapturedFrame frame;
    ASSERT_TRUE(Capture(frame, 3, WriteUnlitCubeBundle("unlit")));
    ASSERT_EQ(frame.width, 160u);
    for (uint32_t y : {0u, frame.height - 1})
        for (uint32_t x : {0u, frame.width - 1})
            EXPECT_TRUE(PixelIs(frame, x, y, kBackground, 0));
}

TEST_F(PlayerCaptureTest, TheCubeShowsItsTexelTimesTheMaterialColourAndAStaticSceneRepeats)
{
    CapturedFrame third, tenth;
    const std::string bundle = WriteUnlitCubeBundle("unlit");
    ASSERT_TRUE(Capture(third, 3, bundle));
    ASSERT_TRUE(Capture(tenth, 10, bundle));
    EXPECT_TRUE(PixelIs(third, third.width / 2, third.height / 2, kCubeCentre, 1));
    EXPECT_EQ(third.pixels, tenth.pixels) << "a static scene drew two different frames";
}

TEST_F(PlayerCaptureTest, TheFirstFrameMatchesTheGoldenImage)
{
    CapturedFrame frame;
    ASSERT_TRUE(Capture(frame, 3));
    const std::string golden = std::string(NUVRO_PLAYER_TEST_DATA) + "/FirstFrame.png";
    if (std::getenv("NUVRO_UPDATE_GOLDEN") != nullptr)
    {
        ASSERT_TRUE(WriteFrame(golden, frame)) << golden;
    }
    CapturedFrame expected;
    ASSERT_TRUE(ReadCapturedFrame(golden, expected)) << golden;
    ASSERT_EQ(expected.width, frame.width);
    ASSERT_EQ(expected.height, frame.height);
    // Edges may round differently between rasterisers; the rest matches within 2.
    size_t beyond = 0;
    for (size_t i = 0; i < frame.pixels.size(); i += 4)
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(int(frame.pixels[i + c]) - int(expected.pixels[i + c])) > 2)
            {
                ++beyond;
                break;
            }
    EXPECT_LE(beyond * 200, frame.pixels.size() / 4) << beyond << " pixels differ from " << golden << " by more than 2";
}

// With the splash shown the first scene loads under it: while the scene has not come in,
// the frame is the splash's background colour (no logos, no sprites) and the scene's
// behaviour has not woken; without logos the splash fades from its first frame on, the
// scene activates as soon as its load is done, and its frames are those the bundle draws
// without a splash. How far the loading thread gets by the first frame is the machine's
// pace, not the frames': the splash frame is checked only when the scene came in after it,
// and the scene's frame is taken within a budget of frames.
TEST_F(PlayerCaptureTest, TheSplashShowsWhileTheFirstSceneLoadsAndThenGivesWayToIt)
{
    // The sparks, which never come to rest, and the label's frame number would differ after
    // a later start: both runs are without them.
    const std::string bundle = WriteEditedBundle("splash", [](std::string& description) {
        Replace(description, "show-splash = false", "show-splash = true");
        EraseSparks(description);
        EraseLabel(description);
    });
    const std::string withoutSplash = WriteEditedBundle("nosplash", [](std::string& description) {
        EraseSparks(description);
        EraseLabel(description);
    });
    constexpr uint8_t kSplashBackground[4] = {35, 31, 32, 255};
    CapturedFrame splash, scene, plain;
    ASSERT_TRUE(Capture(splash, 1, bundle));
    const size_t captured = m_LastRun.output.find("Captured frame 1");
    ASSERT_NE(captured, std::string::npos) << m_LastRun.output;
    const size_t firstLoaded = m_LastRun.output.find("Loaded the first scene 'Main'");
    if (firstLoaded == std::string::npos || firstLoaded > captured)
    {
        for (uint32_t y : {0u, splash.height / 2, splash.height - 1})
            for (uint32_t x : {0u, splash.width / 2, splash.width - 1})
                EXPECT_TRUE(PixelIs(splash, x, y, kSplashBackground, 1));
        const size_t awake = m_LastRun.output.find("PlayProbe Awake");
        EXPECT_TRUE(awake == std::string::npos || awake > captured) << m_LastRun.output;
    }

    // The frames are a budget for the load, which may need more of them on a busy machine,
    // and outlast the splash's half-second fade over the scene (30 frames) and the figure's
    // bend, which starts at one second (frame 30) and is still for good by frame 60.
    bool loaded = false;
    int taken = 0;
    for (int frames : {60, 300})
    {
        ASSERT_TRUE(Capture(scene, frames, bundle));
        taken = frames;
        loaded = m_LastRun.output.find("Loaded the first scene 'Main'") != std::string::npos;
        if (loaded)
            break;
    }
    ASSERT_TRUE(loaded) << m_LastRun.output;
    ASSERT_TRUE(Capture(plain, taken, withoutSplash));
    EXPECT_EQ(scene.pixels, plain.pixels) << "the frame after the splash differs from the frame without it";
}

TEST_F(PlayerCaptureTest, ABundleCopyWithoutTheMeshDrawsTheBackgroundAlone)
{
    const std::string bundle = WriteUnlitCubeBundle("nomesh", "cube-rotation = 0 0 0\n", "cube-rotation = 0 0 0\ncube-mesh = false\n");
    CapturedFrame frame;
    ASSERT_TRUE(Capture(frame, 3, bundle));
    for (uint32_t y = 0; y < frame.height; y += 7)
        for (uint32_t x = 0; x < frame.width; x += 7)
            ASSERT_TRUE(PixelIs(frame, x, y, kBackground, 0));
}

// The player reports the shader, draws the cube with the error shader's programs and runs on.
TEST_F(PlayerCaptureTest, AShaderWithoutAProgramForTheDeviceIsReportedAndDrawnWithTheErrorShader)
{
    const std::string bundle = WriteUnlitCubeBundle("metal", "cube-shader-platform = gles3", "cube-shader-platform = metal");
    CapturedFrame frame;
    ASSERT_TRUE(Capture(frame, 3, bundle));
    EXPECT_NE(m_LastRun.output.find("WARNING: Shader "), std::string::npos) << m_LastRun.output;
    EXPECT_NE(m_LastRun.output.find("Unsupported: 'Nuvro/Unlit Texture' - Setting to default shader.\n"), std::string::npos) << m_LastRun.output;
    // The cube is drawn with the error shader instead, over the camera's background.
    constexpr uint8_t kErrorColour[4] = {255, 0, 255, 255};
    EXPECT_TRUE(PixelIs(frame, frame.width / 2, frame.height / 2, kErrorColour, 0));
    for (uint32_t y : {0u, frame.height - 1})
        for (uint32_t x : {0u, frame.width - 1})
            EXPECT_TRUE(PixelIs(frame, x, y, kBackground, 0));
}

TEST_F(PlayerCaptureTest, ACaptureThatCannotBeWrittenEndsWithAMessage)
{
    const struct
    {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--frames", "2", "--size", "16x16", "--capture", "/nonexistent-folder/frame.png"}, "nuvro-player: -capture /nonexistent-folder/frame.png: cannot write"},
        // A folder stands where the file would go: the written file cannot take its place.
        {{"--frames", "2", "--size", "16x16", "--capture", "FOLDER/taken"}, "nuvro-player: -capture FOLDER/taken: cannot move the capture to FOLDER/taken"},
    };
    std::filesystem::create_directory(m_Folder + "/taken");
    for (const auto& c : cases)
    {
        std::vector<std::string> arguments = c.arguments;
        std::string message = c.message;
        for (std::string* text : {&arguments.back(), &message})
            for (size_t at = text->find("FOLDER"); at != std::string::npos; at = text->find("FOLDER"))
                text->replace(at, 6, m_Folder);
        const Run run = RunPlayer(arguments);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
        // Nothing is left beside the folder that was there.
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"taken"});
    }
}
} // namespace
