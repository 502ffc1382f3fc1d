// The ability effects' area reads the seal's controller and states from the manifest and
// refuses states that lack the break the seal plays at its end, or a state line that does
// not parse.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Tools/NuvroPack/GameContent/RecordingContentWriter.h"

// The area's entry, as the list of areas declares it.
void WriteAbilityEffectsContent(GameContentWriter& writer);

namespace
{
TEST(AbilityEffectsContent, TheSealsStatesComeFromTheManifestAndMustHoldTheBreak)
{
    ScriptRuntime::InitializeDomain("Ability effects content tests");
    const struct
    {
        const char* what;
        std::vector<std::string> states;
        const char* failure; // empty: none
    } cases[] = {
        {"all well", {"Idle 1", "Break 0.4"}, ""},
        {"no break", {"Idle 1"}, "the seal plays the state Break, which ability-effects.seal-state does not list"},
        {"a state that does not parse", {"Break soon"}, "\"Break soon\" is not \"<name> <seconds> [<next state>]\""},
    };
    for (const auto& c : cases)
    {
        RecordingContentWriter writer;
        std::string text = "ability-effects.cube-mesh = Meshes/C\nability-effects.quad-mesh = Meshes/Q\nability-effects.seal-controller = UI/SC\n";
        for (const std::string& state : c.states)
            text += "ability-effects.seal-state = " + state + "\n";
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(text, error)) << error;
        WriteAbilityEffectsContent(writer);
        EXPECT_TRUE(writer.m_Manifest.UnreadKeys().empty()) << c.what << ": every key is read, also when the area stops";
        EXPECT_EQ(2u, writer.m_Meshes.size()) << c.what;
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what;
            EXPECT_EQ("UI/SC", writer.m_ControllerPath);
            ASSERT_EQ(2u, writer.m_States.size());
            EXPECT_EQ("Idle", writer.m_States[0].name) << "the first is the default";
            EXPECT_EQ(0.4f, writer.m_States[1].seconds);
            continue;
        }
        ASSERT_EQ(1u, writer.m_Failures.size()) << c.what;
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << c.what << ": " << writer.m_Failures[0];
        EXPECT_TRUE(writer.m_ControllerPaths.empty()) << c.what << ": no controller of states that do not fit";
    }
    ScriptRuntime::Shutdown();
}
} // namespace
