#pragma once
// A map node whose settings follow the story: each state may override any of nine groups
// of the node's settings (accessible; stop; message; scene change; unlock; camera zoom;
// conversation; music; night music). A group a state leaves alone, and every group with
// no state, takes the values the node had at start.

#include <cstdint>

#include "Game/Map/Navigation/MapNode.h"
#include "Game/Story/Map/MapStoryObject.h"

namespace Game::Story
{
// The node's settings by group, each group an override flag and its values. Where a
// group's switch is off, its further values are kept on the node as they are, unless
// they come from the start snapshot.
class MapNodeSettings : public ScriptRuntime::Object
{
public:
    using Text = ScriptRuntime::Ref<System::String>;

    void ctor();
    // Every group's values as the node holds them now.
    static ScriptRuntime::Ref<MapNodeSettings> CapturedFrom(const Game::Map::MapNode& node);
    // Writes the overridden groups from here and the others in full from the snapshot.
    void WriteTo(Game::Map::MapNode& node, const MapNodeSettings& snapshot) const;
    // Writes every group in full.
    void WriteAllTo(Game::Map::MapNode& node) const;

    bool overrideAccessible;
    bool accessible;
    bool overrideStop;
    bool stop;
    bool overrideMessage;
    bool sendsMessage;
    Text messageText;
    bool overrideSceneChange;
    bool changesScene;
    Text targetScene;
    Text targetSpawnName;
    bool targetStartFlag;
    bool overrideUnlock;
    bool unlocksKey;
    Text unlockKey;
    bool overrideZoom;
    bool overridesZoom;
    float cameraZoom;
    bool overrideConversation;
    ScriptRuntime::Ref<NuvroEngine::Object> conversation;
    bool overrideMusic;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> music;
    bool overrideNightMusic;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> nightMusic;

private:
    enum class Extras
    {
        WhenSwitchedOn,
        Always
    };
    void WriteAccessible(Game::Map::MapNode& node) const;
    void WriteStop(Game::Map::MapNode& node) const;
    void WriteMessage(Game::Map::MapNode& node, Extras extras) const;
    void WriteSceneChange(Game::Map::MapNode& node, Extras extras) const;
    void WriteUnlock(Game::Map::MapNode& node) const;
    void WriteZoom(Game::Map::MapNode& node, Extras extras) const;
};

class MapNodeState : public MapStoryState
{
public:
    void ctor();
    void ctor(ScriptRuntime::Ref<System::String> stateLabel);

    ScriptRuntime::Ref<MapNodeSettings> settings;
};

class MapNodeStory : public MapStoryObject
{
public:
    void ctor();
    // Takes the node on the object when none is set, captures its settings, then joins
    // the story.
    void Start();
    void OnEnable() { Subscribe(); }
    void OnDisable() { Unsubscribe(); }

    void ApplyState(ScriptRuntime::Ref<MapStoryState> state) override;
    void ApplyNoState() override;
    ScriptRuntime::Ref<StateList> GetStates() override { return states; }

    ScriptRuntime::Ref<StateList> states;
    ScriptRuntime::Ref<Game::Map::MapNode> node;
    ScriptRuntime::Ref<MapNodeSettings> startSettings;
};
} // namespace Game::Story
