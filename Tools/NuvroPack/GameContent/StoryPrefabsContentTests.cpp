// The tutorial widgets' area reads the controller's states from the manifest and refuses a
// bundle whose states lack one the widgets play, or whose state lines do not parse.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

// The area's entry, as the list of areas declares it.
void WriteStoryPrefabsContent(GameContentWriter& writer);

namespace
{
// A writer that makes nothing, keeps the failures and the states it was asked to play.
class WidgetStatesWriter : public GameContentWriter
{
public:
    ScriptRuntime::Object* NewAssetOfClass(ScriptRuntime::Class*, const std::string&) override { return nullptr; }
    bool AddText(const std::string&, const std::string&) override { return false; }
    bool LoadFirst(ScriptRuntime::Object*, ScriptRuntime::Object*) override { return false; }
    bool HasAsset(const std::string&) const override { return false; }
    ScriptRuntime::Ref<NuvroEngine::RuntimeAnimatorController> NewAnimatorController(const std::string& path, const std::vector<AnimatorState>& states) override
    {
        m_ControllerPath = path;
        m_States = states;
        return nullptr;
    }
    ContentManifest& Manifest() override { return m_Manifest; }
    void Fail(const std::string& message) override { m_Failures.push_back(message); }

    ContentManifest m_Manifest;
    std::vector<std::string> m_Failures;
    std::string m_ControllerPath;
    std::vector<AnimatorState> m_States;
};

std::string WidgetManifest(const std::vector<std::string>& states)
{
    std::string text = "story.pointer-prefab = Tutorial/P\nstory.callout-prefab = Tutorial/C\nstory.wipe-prefab = Tutorial/W\n"
                       "story.widget-controller = Tutorial/Widgets\n";
    for (const std::string& state : states)
        text += "story.widget-state = " + state + "\n";
    return text;
}

TEST(StoryPrefabsContent, TheWidgetStatesComeFromTheManifestAndMustHoldThoseTheWidgetsPlay)
{
    ScriptRuntime::InitializeDomain("Story prefab content tests");
    const std::vector<std::string> played = {"Show 0.25", "Hide 0.5 Away", "Away 1", "Wipe 2"};
    std::vector<std::string> withoutAway = {"Show 0.25", "Hide 0.5", "Wipe 2"};
    const struct
    {
        const char* what;
        std::vector<std::string> states;
        const char* failure; // empty: none
    } cases[] = {
        {"every played state", played, ""},
        {"no Away", withoutAway, "the tutorial widgets play the state Away, which story.widget-state does not list"},
        {"seconds that are no number", {"Show soon", "Hide 0.5", "Away 1", "Wipe 2"}, "\"Show soon\" is not \"<name> <seconds> [<next state>]\""},
        {"a field too many", {"Show 0.25 Hide Away", "Hide 0.5", "Away 1", "Wipe 2"}, "\"Show 0.25 Hide Away\" is not"},
    };
    for (const auto& c : cases)
    {
        WidgetStatesWriter writer;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(WidgetManifest(c.states), error)) << error;
        WriteStoryPrefabsContent(writer);
        EXPECT_TRUE(writer.m_Manifest.Errors().empty()) << c.what;
        EXPECT_TRUE(writer.m_Manifest.UnreadKeys().empty()) << c.what << ": every key is read, also when the area stops";
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what << ": " << (writer.m_Failures.empty() ? "" : writer.m_Failures[0]);
            EXPECT_EQ("Tutorial/Widgets", writer.m_ControllerPath);
            ASSERT_EQ(4u, writer.m_States.size());
            EXPECT_EQ("Hide", writer.m_States[1].name);
            EXPECT_FLOAT_EQ(0.5f, writer.m_States[1].seconds);
            EXPECT_EQ("Away", writer.m_States[1].next);
            EXPECT_EQ("", writer.m_States[0].next);
            continue;
        }
        ASSERT_EQ(1u, writer.m_Failures.size()) << c.what;
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << writer.m_Failures[0];
        EXPECT_TRUE(writer.m_States.empty()) << c.what << ": no controller is asked for";
    }
    ScriptRuntime::Shutdown();
}
} // namespace
