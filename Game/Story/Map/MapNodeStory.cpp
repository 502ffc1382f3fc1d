/*
 * Captures a map node's settings when its story starts, and rewrites the node whenever the story
 * applies a state or none. Start takes the snapshot before it joins the story, because both apply
 * methods read it. A state's settings go through WriteTo, which chooses for each group between the
 * state's own values and the snapshot's; without a state, WriteAllTo puts the whole snapshot back.
 * The registrations at the end make the types and their fields known to the script runtime.
 */
#include "Game/Story/Map/MapNodeStory.h"

#include <utility>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
using Game::Map::MapNode;
using ScriptRuntime::Ref;

// Sets only the defaults that are not zero. The other fields, the override flags among them, count
// on the object coming zeroed from New.
void MapNodeSettings::ctor()
{
    accessible = true;
    cameraZoom = 12.0f;
}

Ref<MapNodeSettings> MapNodeSettings::CapturedFrom(const MapNode& node)
{
    // The override flags are left off: a snapshot is only read for its values, never asked which
    // groups it overrides. A setting added to the class has to be copied here too, or the node
    // would get a default back in place of its start value.
    Ref<MapNodeSettings> settings = ScriptRuntime::New<MapNodeSettings>();
    settings->accessible = node.IsAccessible;
    settings->stop = node.IsStop;
    settings->sendsMessage = node.SendsMessage;
    settings->messageText = node.MessageText;
    settings->changesScene = node.ChangesScene;
    settings->targetScene = node.TargetScene;
    settings->targetSpawnName = node.TargetSpawnName;
    settings->targetStartFlag = node.TargetStartFlag;
    settings->unlocksKey = node.UnlocksKey;
    settings->unlockKey = node.UnlockKey;
    settings->overridesZoom = node.OverridesCameraZoom;
    settings->cameraZoom = node.CameraZoom;
    settings->conversation = node.Conversation;
    settings->music = node.Music;
    settings->nightMusic = node.NightMusic;
    return settings;
}

void MapNodeSettings::WriteAccessible(MapNode& node) const
{
    node.IsAccessible = accessible;
}

void MapNodeSettings::WriteStop(MapNode& node) const
{
    node.IsStop = stop;
}

void MapNodeSettings::WriteMessage(MapNode& node, Extras extras) const
{
    node.SendsMessage = sendsMessage;
    // With the state's own values and the switch off, the node keeps its text: a node saying "Bye"
    // still says "Bye" after a state with the switch off and the text "Gone". With Always the text
    // is written regardless.
    if (sendsMessage || extras == Extras::Always)
        node.MessageText = messageText;
}

void MapNodeSettings::WriteSceneChange(MapNode& node, Extras extras) const
{
    node.ChangesScene = changesScene;
    // The same rule as for the message, turned round into an early return because three values
    // hang on this switch.
    if (!changesScene && extras != Extras::Always)
        return;
    node.TargetScene = targetScene;
    node.TargetSpawnName = targetSpawnName;
    node.TargetStartFlag = targetStartFlag;
}

// Takes no Extras: the key is written even when the switch is off, so a state that overrides this
// group always replaces the node's key.
void MapNodeSettings::WriteUnlock(MapNode& node) const
{
    node.UnlocksKey = unlocksKey;
    node.UnlockKey = unlockKey;
}

void MapNodeSettings::WriteZoom(MapNode& node, Extras extras) const
{
    node.OverridesCameraZoom = overridesZoom;
    // For a node at zoom 15, a state that overrides the group with the switch off and a zoom of 4
    // leaves 15 in place, while a snapshot holding 9 brings back 9.
    if (overridesZoom || extras == Extras::Always)
        node.CameraZoom = cameraZoom;
}

void MapNodeSettings::WriteTo(MapNode& node, const MapNodeSettings& snapshot) const
{
    // Groups taken from the snapshot are written in full because an earlier state may have changed
    // their further values. If the node started with its message off, writing only the switch
    // would leave that state's text behind.
    const Extras own = Extras::WhenSwitchedOn;
    const Extras full = Extras::Always;
    (overrideAccessible ? *this : snapshot).WriteAccessible(node);
    (overrideStop ? *this : snapshot).WriteStop(node);
    (overrideMessage ? *this : snapshot).WriteMessage(node, overrideMessage ? own : full);
    (overrideSceneChange ? *this : snapshot).WriteSceneChange(node, overrideSceneChange ? own : full);
    (overrideUnlock ? *this : snapshot).WriteUnlock(node);
    (overrideZoom ? *this : snapshot).WriteZoom(node, overrideZoom ? own : full);
    // These three have no switch, so an override is written as it is: one holding null clears the
    // reference and does not fall back to the snapshot.
    node.Conversation = (overrideConversation ? *this : snapshot).conversation;
    node.Music = (overrideMusic ? *this : snapshot).music;
    node.NightMusic = (overrideNightMusic ? *this : snapshot).nightMusic;
}

// Does not look at the override flags, so it suits a snapshot, where none of them is set.
void MapNodeSettings::WriteAllTo(MapNode& node) const
{
    WriteAccessible(node);
    WriteStop(node);
    WriteMessage(node, Extras::Always);
    WriteSceneChange(node, Extras::Always);
    WriteUnlock(node);
    WriteZoom(node, Extras::Always);
    node.Conversation = conversation;
    node.Music = music;
    node.NightMusic = nightMusic;
}

void MapNodeState::ctor()
{
    MapStoryState::ctor();
    // Each state gets settings of its own, since ApplyState uses them without checking for null.
    settings = ScriptRuntime::New<MapNodeSettings>();
}

void MapNodeState::ctor(Ref<System::String> stateLabel)
{
    // The label is stored after the plain ctor has run, so that nothing set there can replace it.
    ctor();
    label = std::move(stateLabel);
}

void MapNodeStory::ctor()
{
    MapStoryObject::ctor();
    // The list exists from construction, so states can be added before Start.
    states = ScriptRuntime::New<StateList>();
}

void MapNodeStory::Start()
{
    if (node == nullptr)
        node = GetComponent<MapNode>();
    // A node is required by now, either set in the field or found on the same object.
    startSettings = MapNodeSettings::CapturedFrom(*node.Get());
    // Has to follow the capture: joining the story can apply a state at once, which reads
    // startSettings and changes the node that was to be captured.
    Initialise();
}

void MapNodeStory::ApplyState(Ref<MapStoryState> state)
{
    // The list is typed by the base class, but its entries have to be MapNodeState objects, as the
    // result of the cast is used directly.
    Ref<MapNodeState> nodeState = NuvroEngine::CastTo<MapNodeState>(state.Get());
    nodeState->settings->WriteTo(*node.Get(), *startSettings.Get());
}

void MapNodeStory::ApplyNoState()
{
    startSettings->WriteAllTo(*node.Get());
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::MapNodeSettings, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "MapNodeSettings")
{
    using Game::Story::MapNodeSettings;
    c.Flags(ScriptRuntime::kClassSerializable);
    // Fields are registered one by one, so a new field of the class needs a line here before the
    // script runtime knows of it.
    c.Field("overrideAccessible", &MapNodeSettings::overrideAccessible);
    c.Field("accessible", &MapNodeSettings::accessible);
    c.Field("overrideStop", &MapNodeSettings::overrideStop);
    c.Field("stop", &MapNodeSettings::stop);
    c.Field("overrideMessage", &MapNodeSettings::overrideMessage);
    c.Field("sendsMessage", &MapNodeSettings::sendsMessage);
    c.Field("messageText", &MapNodeSettings::messageText);
    c.Field("overrideSceneChange", &MapNodeSettings::overrideSceneChange);
    c.Field("changesScene", &MapNodeSettings::changesScene);
    c.Field("targetScene", &MapNodeSettings::targetScene);
    c.Field("targetSpawnName", &MapNodeSettings::targetSpawnName);
    c.Field("targetStartFlag", &MapNodeSettings::targetStartFlag);
    c.Field("overrideUnlock", &MapNodeSettings::overrideUnlock);
    c.Field("unlocksKey", &MapNodeSettings::unlocksKey);
    c.Field("unlockKey", &MapNodeSettings::unlockKey);
    c.Field("overrideZoom", &MapNodeSettings::overrideZoom);
    c.Field("overridesZoom", &MapNodeSettings::overridesZoom);
    c.Field("cameraZoom", &MapNodeSettings::cameraZoom);
    c.Field("overrideConversation", &MapNodeSettings::overrideConversation);
    c.Field("conversation", &MapNodeSettings::conversation);
    c.Field("overrideMusic", &MapNodeSettings::overrideMusic);
    c.Field("music", &MapNodeSettings::music);
    c.Field("overrideNightMusic", &MapNodeSettings::overrideNightMusic);
    c.Field("nightMusic", &MapNodeSettings::nightMusic);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapNodeState, Game::Story::MapStoryState, "Game.Story.dll", "Game.Story", "MapNodeState")
{
    using Game::Story::MapNodeState;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("settings", &MapNodeState::settings);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapNodeStory, Game::Story::MapStoryObject, "Game.Story.dll", "Game.Story", "MapNodeStory")
{
    using Game::Story::MapNodeStory;
    c.Field("states", &MapNodeStory::states);
    c.Field("node", &MapNodeStory::node);
    c.Field("startSettings", &MapNodeStory::startSettings);
    c.Method("Start", &MapNodeStory::Start);
    c.Method("OnEnable", &MapNodeStory::OnEnable);
    c.Method("OnDisable", &MapNodeStory::OnDisable);
    // This method and the two after it override the base class's and are registered as virtual,
    // unlike the three above.
    c.Method("ApplyState", &MapNodeStory::ApplyState).Virtual();
    c.Method("ApplyNoState", &MapNodeStory::ApplyNoState).Virtual();
    c.Method("GetStates", &MapNodeStory::GetStates).Virtual();
}
