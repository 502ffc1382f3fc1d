// The start-up's and the opening's content as the area asks the writer for it: the four
// videos at their manifest names, then the two scenes, each only when the manifest names
// it (and the opening's battle scene) as the game loads it; a renamed scene stops the
// bundle with the entry's name instead of leaving the player a scene it never loads.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Tools/NuvroPack/GameContent/RecordingContentWriter.h"

void WriteStoryVideosContent(GameContentWriter& writer);

namespace
{
TEST(StoryVideosContent, TheVideosComeFirstAndEachSceneOnlyUnderTheNameTheGameLoads)
{
    const std::map<std::string, std::string> manifest = {
        {"story.intro-video-first", "Intro1.webm"}, {"story.intro-video-second", "Intro2.webm"},
        {"story.opening-video-first", "Opening1.webm"}, {"story.opening-video-second", "Opening2.webm"},
        {"story.intro-video-size", "32 16"}, {"story.intro-video-frames", "3"},
        {"story.startup-scene", "Startup"}, {"story.opening-scene", "Opening"},
        {"story.opening-next-scene", "AvatarChoice"}, {"story.opening-cover-shader", "GUI/Text Shader"},
        {"battle.scene", "Battle"}, {"story.first-logo-collection", "SpriteCollections/FirstLogo FirstLogo 256"},
        {"story.second-logo-collection", "SpriteCollections/SecondLogo SecondLogo 256"},
    };
    const struct
    {
        const char* key;
        const char* value;
        std::vector<std::string> scenes;
    } cases[] = {
        {"", "", {"Startup", "Opening"}},
        {"story.startup-scene", "Boot", {"Opening"}},
        {"story.opening-scene", "Prologue", {"Startup"}},
        {"battle.scene", "Arena", {"Startup"}},
    };
    ScriptRuntime::InitializeDomain("Story videos content tests");
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.key);
        std::string text;
        for (const auto& [key, value] : manifest)
            text += key + " = " + (key == row.key ? row.value : value) + "\n";
        RecordingContentWriter writer;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(text, error)) << error;
        WriteStoryVideosContent(writer);

        std::vector<std::string> videos;
        for (const auto& asset : writer.m_StreamingAssets)
        {
            videos.push_back(asset.name);
            EXPECT_FALSE(asset.bytes.empty()) << asset.name;
        }
        EXPECT_EQ((std::vector<std::string>{"Intro1.webm", "Intro2.webm", "Opening1.webm", "Opening2.webm"}), videos);
        EXPECT_EQ(row.scenes, writer.m_SceneNames);
        if (row.key[0] == '\0')
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << writer.m_Failures[0];
            continue;
        }
        ASSERT_EQ(1u, writer.m_Failures.size());
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(row.key)) << writer.m_Failures[0];
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(row.value)) << writer.m_Failures[0];
    }
    ScriptRuntime::Shutdown();
}
} // namespace
