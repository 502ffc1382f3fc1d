// The player draws into a frame of the size it is given and writes the last frame as PNG
// through a temporary file.

#include "Classes/PlayerCaptureTestFixture.h"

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

TEST_F(PlayerCaptureTest, TheCameraClearsTheFrameToItsBackground)
{
    CapturedFrame frame;
    ASSERT_TRUE(Capture(frame, 3));
    ASSERT_EQ(frame.width, 160u);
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
