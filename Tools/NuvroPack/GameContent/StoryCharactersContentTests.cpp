// The character area reads one line per character and refuses a bundle whose line does not
// parse (colours outside 0 to 255, an option kind no bubble has, a field too many or too
// few) or whose ids do not rise; a good list writes each portrait collection, the speech
// boxes' collection, then the list.
// The models' controller must hold the state a character plays when tapped.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Game/Story/Dialogue/CharacterDefinitionList.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Tools/NuvroPack/GameContent/RecordingContentWriter.h"

// The area's entry, as the list of areas declares it.
void WriteStoryCharactersContent(GameContentWriter& writer);

namespace
{
TEST(StoryCharactersContent, EachLineIsACharacterWithRisingIdsAndItsPortraitCollection)
{
    ScriptRuntime::InitializeDomain("Story character content tests");
    const std::string mayor = "3 Mayor Portraits/Mayor Map/Characters/Mayor BoxMayor 255,255,255 40,40,40 0,1";
    const std::string grocer = "7 Grocer Portraits/Grocer - BoxGrocer 250,240,200 90,60,20 0,2";
    const struct
    {
        const char* what;
        std::vector<std::string> lines;
        const char* failure;  // empty: none
        std::vector<std::string> states = {"Idle 1", "Tapped 0.5 Idle"};
    } cases[] = {
        {"two characters", {mayor, grocer}, ""},
        {"no characters", {}, ""},
        {"ids falling", {grocer, mayor}, "ids must rise: 3 follows 7"},
        {"an id twice", {mayor, mayor}, "ids must rise: 3 follows 3"},
        {"a colour above 255", {"3 Mayor Portraits/Mayor - BoxMayor 256,255,255 40,40,40 0"}, "is not"},
        {"a colour of two parts", {"3 Mayor Portraits/Mayor - BoxMayor 255,255 40,40,40 0"}, "is not"},
        {"an option kind no bubble has", {"3 Mayor Portraits/Mayor - BoxMayor 255,255,255 40,40,40 0,9"}, "is not"},
        {"no option kinds", {"3 Mayor Portraits/Mayor - BoxMayor 255,255,255 40,40,40"}, "is not"},
        {"a field too many", {mayor + " extra"}, "is not"},
        {"a negative id", {"-1 Mayor Portraits/Mayor - BoxMayor 255,255,255 40,40,40 0"}, "is not"},
        {"no tap state for the models", {mayor}, "plays the state Tapped on its model, which story.character-model-state does not list", {"Idle 1"}},
    };
    for (const auto& c : cases)
    {
        RecordingContentWriter writer;
        std::string text = "story.character-model-controller = Map/CharacterModel\nstory.dialogue-box-collection = SpriteCollections/SpeechBoxes SpeechBoxes 64\n";
        for (const std::string& state : c.states)
            text += "story.character-model-state = " + state + "\n";
        for (const std::string& line : c.lines)
            text += "story.character = " + line + "\n";
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(text, error)) << error;
        WriteStoryCharactersContent(writer);
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what << ": " << (writer.m_Failures.empty() ? "" : writer.m_Failures[0]);
            std::vector<std::string> expected;
            for (const std::string& line : c.lines)
            {
                std::istringstream fields(line);
                std::string id, idText, collection;
                fields >> id >> idText >> collection;
                expected.push_back(collection);
            }
            expected.push_back("SpriteCollections/SpeechBoxes");
            expected.push_back(Game::Story::CharacterDefinitionList::kResourcePath);
            EXPECT_EQ(expected, writer.m_AssetPaths) << c.what;
            EXPECT_EQ("Map/CharacterModel", writer.m_ControllerPath) << c.what;
            continue;
        }
        ASSERT_EQ(1u, writer.m_Failures.size()) << c.what;
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << c.what << ": " << writer.m_Failures[0];
        if (c.states.size() == 2)
        {
            EXPECT_TRUE(writer.m_AssetPaths.empty()) << c.what << ": nothing is written";
        }
    }
    ScriptRuntime::Shutdown();
}
} // namespace
