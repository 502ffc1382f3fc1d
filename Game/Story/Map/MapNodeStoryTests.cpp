// The story node: a state writes the groups it overrides, the others come back as the
// node was at start, as does no state; a group's further values are written only when
// its switch is on, except those of the unlock group.

#include "Game/Story/Map/MapNodeStory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Game/Story/Map/MapStoryTestSupport.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using Game::Map::MapNode;
using Game::Story::MapNodeSettings;
using Game::Story::MapNodeState;
using Game::Story::MapNodeStory;
using ScriptRuntime::Ref;

std::string TextOf(const Ref<System::String>& text)
{
    return text.Get() != nullptr ? text->ToUtf8() : std::string("<none>");
}

// Holds one node and its story. A test calls MakeNode, adds its states, then calls Start, and
// compares the node with an expected line after each change of state.
class MapNodeStoryTest : public MapStoryObjectFixture
{
protected:
    void TearDown() override
    {
        // The references are dropped before the base TearDown, so that this class holds no object
        // while the base cleans up.
        m_Story = nullptr;
        m_Node = nullptr;
        m_Clips[0] = m_Clips[1] = m_Clips[2] = nullptr;
        MapStoryObjectFixture::TearDown();
    }
    // A node with a setting in every group, and its story, not yet started.
    void MakeNode()
    {
        // Made inactive, so that the node's settings and the states can be filled in before the
        // story is enabled.
        Ref<NuvroEngine::GameObject> holder = Make("node", false);
        m_Node = holder->AddComponent<MapNode>();
        // Three separate clips, so that conversation, music and night music can be told apart by
        // index and a mix-up between them shows.
        for (auto& clip : m_Clips)
            clip = ScriptRuntime::New<NuvroEngine::AudioClip>();
        // Every switch is on and every value differs from its zero default, so a setting that is
        // not captured or not put back changes the line.
        m_Node->IsAccessible = true;
        m_Node->IsStop = true;
        m_Node->SendsMessage = true;
        m_Node->MessageText = System::String::New("Hello");
        m_Node->ChangesScene = true;
        m_Node->TargetScene = System::String::New("Harbour");
        m_Node->TargetSpawnName = System::String::New("Pier");
        m_Node->TargetStartFlag = true;
        m_Node->UnlocksKey = true;
        m_Node->UnlockKey = System::String::New("Gate");
        m_Node->OverridesCameraZoom = true;
        m_Node->CameraZoom = 9.0f;
        // The conversation field takes any engine object, so a clip will do here.
        m_Node->Conversation = m_Clips[0];
        m_Node->Music = m_Clips[1];
        m_Node->NightMusic = m_Clips[2];
        m_Story = holder->AddComponent<MapNodeStory>();
    }
    Ref<MapNodeState> AddState()
    {
        // States are selected by the order in which they were added: the first is index 0.
        Ref<MapNodeState> state = ScriptRuntime::New<MapNodeState>(System::String::New("state"));
        m_Story->states->Add(state);
        return state;
    }
    void Start()
    {
        // Enabling comes before Start, so the story has subscribed by the time it captures the
        // node and applies its first state.
        m_Story->gameObject()->SetActive(true);
        m_Story->Start();
    }
    // Every setting of the node, in one line.
    std::string Settings() const
    {
        const MapNode& node = *m_Node.Get();
        // Turns a reference into its clip's index, "none" for null and "other" for an object that
        // is not one of the three. Clips are compared by identity.
        auto which = [this](const Ref<NuvroEngine::Object>& object) {
            for (int i = 0; i < 3; ++i)
                if (object.Get() == m_Clips[i].Get())
                    return std::to_string(i);
            return std::string(object.Get() != nullptr ? "other" : "none");
        };
        // Bars separate the groups, with accessible and stop sharing the first and the three
        // references the last. Flags print as 0 or 1, and floats with six decimals, so a zoom of 9
        // reads 9.000000.
        return std::to_string(node.IsAccessible) + " " + std::to_string(node.IsStop) + " | " + std::to_string(node.SendsMessage) + " " +
               TextOf(node.MessageText) + " | " + std::to_string(node.ChangesScene) + " " + TextOf(node.TargetScene) + " " +
               TextOf(node.TargetSpawnName) + " " + std::to_string(node.TargetStartFlag) + " | " + std::to_string(node.UnlocksKey) + " " +
               TextOf(node.UnlockKey) + " | " + std::to_string(node.OverridesCameraZoom) + " " + std::to_string(node.CameraZoom) + " | " +
               which(node.Conversation) + " " + which(node.Music) + " " + which(node.NightMusic);
    }

    Ref<MapNode> m_Node;
    Ref<MapNodeStory> m_Story;
    Ref<NuvroEngine::AudioClip> m_Clips[3];
};

// Spells out the values that MakeNode sets and has to change along with them. The closing 0 1 2
// are the clips of conversation, music and night music.
const std::string kAtStart = "1 1 | 1 Hello | 1 Harbour Pier 1 | 1 Gate | 1 9.000000 | 0 1 2";

TEST_F(MapNodeStoryTest, GroupsAStateLeavesAloneAndNoStateComeBackAsAtStart)
{
    MakeNode();
    Ref<MapNodeState> everything = AddState();
    MapNodeSettings& own = *everything->settings.Get();
    // All nine groups are overridden, so nothing of the start settings may remain while this state
    // is applied.
    own.overrideAccessible = own.overrideStop = own.overrideMessage = own.overrideSceneChange = true;
    own.overrideUnlock = own.overrideZoom = own.overrideConversation = own.overrideMusic = own.overrideNightMusic = true;
    own.accessible = false;
    own.stop = false;
    own.sendsMessage = true;
    own.messageText = System::String::New("Bye");
    own.changesScene = true;
    own.targetScene = System::String::New("Market");
    own.targetSpawnName = System::String::New("Stall");
    own.targetStartFlag = false;
    own.unlocksKey = false;
    own.unlockKey = System::String::New("Door");
    own.overridesZoom = true;
    own.cameraZoom = 15.0f;
    own.conversation = m_Clips[2];
    own.music = m_Clips[0];
    // An override with null, which has to show as "none" and not as the start clip 2.
    own.nightMusic = nullptr;
    // Added second and left untouched, so all its override flags are off.
    Ref<MapNodeState> nothing = AddState();
    // Last enabled state wins at start: the one that overrides nothing.
    Start();
    EXPECT_EQ(kAtStart, Settings());

    m_Story->SelectState(0);
    EXPECT_EQ("0 0 | 1 Bye | 1 Market Stall 0 | 0 Door | 1 15.000000 | 2 0 none", Settings());
    m_Story->SelectState(1);
    EXPECT_EQ(kAtStart, Settings()) << "a state with no override puts the node back as it was at start";
    // Goes through state 0 first, so that the node differs from its start settings when the state
    // is taken away. Otherwise the last check would pass even if nothing were written.
    m_Story->SelectState(0);
    m_Story->SelectState(-1);
    EXPECT_EQ(kAtStart, Settings()) << "no state writes the start settings";
}

TEST_F(MapNodeStoryTest, AGroupsFurtherValuesAreWrittenOnlyWhenItsSwitchIsOn)
{
    // Each case overrides one group; the state with the switch off carries other further
    // values than the one with it on. The node shows the on state first, then the off one.
    struct Case
    {
        const char* what;
        // Fills one state's settings, with the group's switch on or off as the flag says.
        std::function<void(MapNodeSettings&, bool)> set;
        const char* whenOn;
        const char* thenOff;
    };
    auto text = [](bool on, const char* a, const char* b) { return System::String::New(on ? a : b); };
    const Case cases[] = {
        {"message",
         [&](MapNodeSettings& s, bool on) {
             s.overrideMessage = true;
             s.sendsMessage = on;
             // The off state carries "Gone", yet the expected line keeps the "Bye" written by the
             // on state: only the switch went to 0.
             s.messageText = text(on, "Bye", "Gone");
         },
         "1 1 | 1 Bye | 1 Harbour Pier 1 | 1 Gate | 1 9.000000 | 0 1 2", "1 1 | 0 Bye | 1 Harbour Pier 1 | 1 Gate | 1 9.000000 | 0 1 2"},
        {"scene change",
         [&](MapNodeSettings& s, bool on) {
             s.overrideSceneChange = true;
             s.changesScene = on;
             s.targetScene = text(on, "Market", "Cave");
             s.targetSpawnName = text(on, "Stall", "Rock");
             // Reversed so that the two states differ here as well. The off state holds true, and
             // the 0 that stays in the expected line shows that it was not written.
             s.targetStartFlag = !on;
         },
         "1 1 | 1 Hello | 1 Market Stall 0 | 1 Gate | 1 9.000000 | 0 1 2", "1 1 | 1 Hello | 0 Market Stall 0 | 1 Gate | 1 9.000000 | 0 1 2"},
        {"camera zoom",
         [&](MapNodeSettings& s, bool on) {
             s.overrideZoom = true;
             s.overridesZoom = on;
             // The 4 of the off state must never reach the node, which keeps the 15 of the on
             // state.
             s.cameraZoom = on ? 15.0f : 4.0f;
         },
         "1 1 | 1 Hello | 1 Harbour Pier 1 | 1 Gate | 1 15.000000 | 0 1 2", "1 1 | 1 Hello | 1 Harbour Pier 1 | 1 Gate | 0 15.000000 | 0 1 2"},
        {"unlock, whose key is written either way",
         [&](MapNodeSettings& s, bool on) {
             s.overrideUnlock = true;
             s.unlocksKey = on;
             // The exception: "Hatch" does appear on the node although the switch is off.
             s.unlockKey = text(on, "Door", "Hatch");
         },
         "1 1 | 1 Hello | 1 Harbour Pier 1 | 1 Door | 1 9.000000 | 0 1 2", "1 1 | 1 Hello | 1 Harbour Pier 1 | 0 Hatch | 1 9.000000 | 0 1 2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new node and story for each case, so that nothing written by the case before is left
        // on the node.
        MakeNode();
        // The off state comes first and so has index 0. The on state, added last, is the one that
        // wins at start, which puts its further values on the node before the off state is
        // selected.
        c.set(*AddState()->settings.Get(), false);
        c.set(*AddState()->settings.Get(), true);
        Start();
        EXPECT_EQ(c.whenOn, Settings());
        m_Story->SelectState(0);
        EXPECT_EQ(c.thenOff, Settings());
        // Here the further values left by the on state have to go as well: in the zoom case 15
        // turns back into 9 along with the switch.
        m_Story->SelectState(-1);
        EXPECT_EQ(kAtStart, Settings()) << "the start settings are written in full";
    }
}
} // namespace
