#pragma once
// Test support: runs the player program the build made (and the bundle tool for copies
// of the default bundle) and reads the frames it captures. Tests skip where the machine
// has no EGL device (the player then draws nothing).

#include <gtest/gtest.h>
#include <png.h>
#include <utility>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/EGL/EGLContext.h"
#include "Platform/TestSupport/TestEnvironment.h"

#ifndef NUVRO_PLAYER_PROGRAM
#define NUVRO_PLAYER_PROGRAM "nuvro-player"
#endif
#ifndef NUVRO_PACK_PROGRAM
#define NUVRO_PACK_PROGRAM "nuvro-pack"
#endif
#ifndef NUVRO_PACK_SOURCE_DIR
#define NUVRO_PACK_SOURCE_DIR "."
#endif
#ifndef NUVRO_PLAYER_TEST_DATA
#define NUVRO_PLAYER_TEST_DATA "."
#endif

struct CapturedFrame
{
    uint32_t width = 0;
    uint32_t height = 0;
    // RGBA, top row first.
    std::vector<uint8_t> pixels;

    const uint8_t* At(uint32_t x, uint32_t y) const { return &pixels[(size_t(y) * width + x) * 4]; }
};

// The default bundle's camera background and the cube's front texel at the frame's
// centre (white) times its material colour (1, 1, 0.8, 1).
constexpr uint8_t kBackground[4] = {51, 102, 153, 255};
constexpr uint8_t kCubeCentre[4] = {255, 255, 204, 255};

inline ::testing::AssertionResult PixelIs(const CapturedFrame& frame, uint32_t x, uint32_t y, const uint8_t (&expected)[4], int tolerance)
{
    const uint8_t* pixel = frame.At(x, y);
    for (int c = 0; c < 4; ++c)
        if (std::abs(int(pixel[c]) - int(expected[c])) > tolerance)
            return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]) << " "
                                                 << int(pixel[3]);
    return ::testing::AssertionSuccess();
}

inline bool WriteFrame(const std::string& path, const CapturedFrame& frame)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = frame.width;
    image.height = frame.height;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, frame.pixels.data(), 0, nullptr) != 0;
}

inline bool ReadCapturedFrame(const std::string& path, CapturedFrame& frame)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    frame.width = image.width;
    frame.height = image.height;
    frame.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, frame.pixels.data(), 0, nullptr))
    {
        png_image_free(&image);
        return false;
    }
    return true;
}

// Pixels (all four channels) that differ between two frames of the same size.
inline size_t CountDifferingPixels(const CapturedFrame& a, const CapturedFrame& b)
{
    size_t count = 0;
    for (size_t i = 0; i + 4 <= a.pixels.size() && i + 4 <= b.pixels.size(); i += 4)
        if (std::memcmp(&a.pixels[i], &b.pixels[i], 4) != 0)
            ++count;
    return count;
}

class PlayerCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES context on this machine: the player draws no frame to capture";
        m_Folder = TestEnvironment::MakeTempFolder("capture");
    }

    struct Run
    {
        int status = -1;
        std::string output;
    };
    // Runs the player with a home of its own in the test folder; arguments are quoted.
    // Without the fixed step the player paces its frames on the system clock, as the
    // background work it waits for (a video's opening and decoding) runs.
    Run RunPlayer(const std::vector<std::string>& arguments, bool fixedStep = true) const
    {
        std::string command = std::string("'") + NUVRO_PLAYER_PROGRAM + "' --home '" + m_Folder + "/home'" + (fixedStep ? " --fixed-step" : "");
        for (const std::string& argument : arguments)
            command += " '" + argument + "'";
        const std::string log = m_Folder + "/player.log";
        command += " > '" + log + "' 2>&1";
        Run run;
        const int status = std::system(command.c_str());
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream file(log);
        std::stringstream text;
        text << file.rdbuf();
        run.output = text.str();
        return run;
    }
    // The player's clock when the line was first logged: the time of the last frame line
    // ("Frame N: time T s") before it; -1 when the line is not there.
    static double TimeOfLine(const std::string& output, const std::string& line)
    {
        const size_t at = output.find(line);
        if (at == std::string::npos)
            return -1.0;
        constexpr const char kFrame[] = "Frame ";
        constexpr const char kTime[] = ": time ";
        double time = 0.0;
        for (size_t frame = output.find(kFrame); frame < at; frame = output.find(kFrame, frame + 1))
        {
            size_t end = frame + sizeof(kFrame) - 1;
            const size_t digits = end;
            while (end < at && output[end] >= '0' && output[end] <= '9')
                ++end;
            if (end > digits && output.compare(end, sizeof(kTime) - 1, kTime) == 0 && end + sizeof(kTime) - 1 < at)
                time = std::strtod(output.c_str() + end + sizeof(kTime) - 1, nullptr);
        }
        return time;
    }
    // Captures the default bundle (or the bundle given) after the frame count at 160 x 120.
    bool Capture(CapturedFrame& frame, int frames, const std::string& bundle = std::string())
    {
        const std::string path = m_Folder + "/frame-" + std::to_string(m_Captures++) + ".png";
        std::vector<std::string> arguments = {"--frames", std::to_string(frames), "--size", "160x120", "--capture", path};
        if (!bundle.empty())
            arguments.insert(arguments.end(), {"--bundle", bundle});
        m_LastRun = RunPlayer(arguments);
        EXPECT_EQ(m_LastRun.status, 0) << m_LastRun.output;
        return m_LastRun.status == 0 && ReadCapturedFrame(path, frame);
    }
    // Writes a bundle from the default description with the text replaced (the text
    // must be there).
    std::string WriteBundleCopy(const std::string& name, const std::string& replaced, const std::string& replacement)
    {
        return WriteEditedBundle(name, [&](std::string& description) { Replace(description, replaced, replacement); });
    }
    // The default description's cube alone, unlit and point-filtered, drawn by the
    // description's own program: no ground, lights, figure, sprites or sparks. The replacement follows.
    std::string WriteUnlitCubeBundle(const std::string& name, const std::string& replaced = std::string(), const std::string& replacement = std::string())
    {
        return WriteEditedBundle(name, [&](std::string& description) {
            Replace(description, "cube-texture-filter = bilinear\ncube-texture-mips = true\ncube-shader = Standard\n",
                    "cube-shader = Nuvro/Unlit Texture\ncube-shader-source = CubeShader.glsl\ncube-shader-platform = gles3\n");
            const std::pair<std::string, std::string> blocks[] = {{"ground = Ground\n", "point-light-range = 5\n"},
                                                                  {"figure = Figure\n", "figure-bend = 60\n"},
                                                                  {"sprite = Crate\n", "box-collider-color = 0.35 0.35 0.4 1\n"}};
            for (const auto& [firstLine, lastLine] : blocks)
                EraseLines(description, firstLine, lastLine);
            EraseSparks(description);
            EraseLabel(description);
            if (!replaced.empty())
                Replace(description, replaced, replacement);
        });
    }
    // Takes out the lines from the one that starts with firstLine to the one lastLine is.
    static void EraseLines(std::string& description, const std::string& firstLine, const std::string& lastLine)
    {
        const size_t first = description.find(firstLine);
        const size_t last = description.find(lastLine);
        EXPECT_TRUE(first != std::string::npos && last != std::string::npos && first < last) << firstLine;
        if (first != std::string::npos && last != std::string::npos && first < last)
            description.erase(first, last + lastLine.size() - first);
    }
    // The default scene's sparks, which never come to rest.
    static void EraseSparks(std::string& description) { EraseLines(description, "particle-system = Sparks\n", "particle-system-lifetime = 1.2\n"); }
    // The default scene's label, whose frame number changes in every frame.
    static void EraseLabel(std::string& description) { EraseLines(description, "label = Label\n", "label-margin = 8\n"); }
    static void Replace(std::string& text, const std::string& replaced, const std::string& replacement)
    {
        const size_t at = text.find(replaced);
        EXPECT_NE(at, std::string::npos) << replaced;
        if (at != std::string::npos)
            text.replace(at, replaced.size(), replacement);
    }
    template<typename Edit>
    std::string WriteEditedBundle(const std::string& name, Edit edit)
    {
        const std::string folder = m_Folder + "/" + name;
        std::filesystem::create_directories(folder);
        std::ifstream source(std::string(NUVRO_PACK_SOURCE_DIR) + "/DefaultBundle.txt");
        std::stringstream text;
        text << source.rdbuf();
        std::string description = text.str();
        edit(description);
        std::ofstream(folder + "/Bundle.txt") << description;
        std::filesystem::copy_file(std::string(NUVRO_PACK_SOURCE_DIR) + "/CubeShader.glsl", folder + "/CubeShader.glsl");
        // The game content's manifest, at the path the description names it by.
        std::filesystem::create_directories(folder + "/GameContent");
        std::filesystem::copy_file(std::string(NUVRO_PACK_SOURCE_DIR) + "/GameContent/ContentManifest.txt", folder + "/GameContent/ContentManifest.txt");
        const std::string command = std::string("'") + NUVRO_PACK_PROGRAM + "' bundle --description '" + folder + "/Bundle.txt' '" + folder + "/Bundle' > '" +
                                    folder + "/pack.log' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return folder + "/Bundle";
    }
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder))
            if (entry.path().filename() != "home" && entry.path().filename() != "player.log")
                names.push_back(entry.path().filename().string());
        return names;
    }

    std::string m_Folder;
    Run m_LastRun;
    int m_Captures = 0;
};
