/*
 * Runs the sound writer over small manifests with a recording writer and compares the failures and
 * clip paths it collected.
 */
#include "Tools/NuvroPack/GameContent/ContentSounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tools/NuvroPack/GameContent/RecordingContentWriter.h"

namespace
{
TEST(ContentSounds, EveryPlayedNameMustBeListedAndEachListedNameBecomesOneClip)
{
    const struct
    {
        const char* what;
        const char* manifest;
        std::vector<std::string> failures;
        std::vector<std::string> clips;
    } cases[] = {
        {"every played name listed, one more beside them", "area.sound = Tap\narea.sound = Music/Theme\narea.sound = Close\n", {},
         {"Tap", "Music/Theme", "Close"}},
        {"a name listed twice is one clip", "area.sound = Tap\narea.sound = Close\narea.sound = Tap\n", {}, {"Tap", "Close"}},
        {"a played name missing", "area.sound = Tap\n", {"the manifest's area.sound lacks Close, which the area plays"}, {}},
        {"no list at all", "", {"the manifest's area.sound lacks Tap, which the area plays"}, {}},
    };
    for (const auto& c : cases)
    {
        RecordingContentWriter writer;
        std::string error;
        // The empty manifest of the last case parses too; its list is then empty, so the first
        // played name, Tap, is the one reported.
        ASSERT_TRUE(writer.m_Manifest.Parse(c.manifest, error)) << error;
        // Tap and Close are the played names in every case; Music/Theme is only listed and still
        // becomes a clip.
        ContentSounds::WriteNamedSounds(writer, "area.sound", {"Tap", "Close"}, "the area");
        EXPECT_EQ(writer.m_Failures, c.failures) << c.what;
        // Vectors compare in order, so clips must follow the manifest: Tap, Close, Tap gives Tap,
        // Close.
        EXPECT_EQ(writer.m_AudioClipPaths, c.clips) << c.what << ": nothing is written once a played name is missing";
    }
}
} // namespace
