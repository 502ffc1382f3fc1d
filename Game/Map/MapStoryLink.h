#pragma once
// What the district map asks of the story: marking every conversation as played (and
// saving that), before the map opens the tower by its special entrance, hearing of the
// avatar's arrival on each node of the map's graph, and the dialogue the map's
// conversations show: the map spawns the dialogue object and the story starts the
// conversation or the character's free line on it. The story installs its source; tests
// install their own. With none installed the marking raises the runtime's null-reference
// error, as the story's missing manager would; the map reports no arrival then, and
// starts no dialogue.

#include "Game/Missions/MissionRecords.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
class MapStoryLink
{
public:
    virtual ~MapStoryLink() = default;
    virtual void MarkAllConversationsPlayed() = 0;
    // The avatar arrived on the node (a map node); the story's conversation manager, while
    // there is one that has not finished, may start its sequence for it. Nothing here.
    virtual void AvatarArrived(ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> node) { (void)node; }
    // While the guide lets map spots take taps the map's own input is off, so the player
    // acts on nothing else of the map. False here.
    virtual bool GuideAllowsMapTaps() { return false; }
    // While the guide's step holds the taps, releasing them does nothing. False here.
    virtual bool GuideHoldsTaps() { return false; }
    // Whether the dialogue screen is shown (its object active in the scene); no menu of
    // the map opens over it. False here.
    virtual bool DialogueShown() { return false; }
    // Whether the dialogue screen is there and still plays its conversation, shown or not.
    // False here.
    virtual bool DialoguePlaying() { return false; }

    // Whether the asset is a conversation of the story that may be played. False here.
    virtual bool IsPlayableConversation(ScriptRuntime::Ref<NuvroEngine::Object> asset)
    {
        (void)asset;
        return false;
    }
    // The speaker's data: a map character's current state; none here.
    virtual ScriptRuntime::Ref<ScriptRuntime::Object> SpeakerDataOf(ScriptRuntime::Ref<NuvroEngine::Component> speaker)
    {
        (void)speaker;
        return nullptr;
    }
    // The conversation the speaker's data (a map character's state) holds; none here.
    virtual ScriptRuntime::Ref<NuvroEngine::Object> ConversationOf(ScriptRuntime::Ref<ScriptRuntime::Object> speakerData)
    {
        (void)speakerData;
        return nullptr;
    }
    // Starts the conversation on the dialogue object the map spawned, with the speaker and
    // its data (each may be none) and the display flag; the dialogue deactivates or
    // destroys its object when it ends. False when nothing started (no dialogue on the
    // object, no conversation): the object then stays as it is and the map takes it back.
    virtual bool PlayDialogue(ScriptRuntime::Ref<NuvroEngine::GameObject> dialogue, ScriptRuntime::Ref<NuvroEngine::Object> conversation,
                              ScriptRuntime::Ref<NuvroEngine::Component> speaker, ScriptRuntime::Ref<ScriptRuntime::Object> speakerData, bool display)
    {
        (void)dialogue, (void)conversation, (void)speaker, (void)speakerData, (void)display;
        return false;
    }
    // Starts the speaker's free line the same way; false when nothing started.
    virtual bool PlayCharacterLine(ScriptRuntime::Ref<NuvroEngine::GameObject> dialogue, ScriptRuntime::Ref<NuvroEngine::Component> speaker,
                                   ScriptRuntime::Ref<ScriptRuntime::Object> speakerData)
    {
        (void)dialogue, (void)speaker, (void)speakerData;
        return false;
    }
    // The entry of the player's mission that is at the character (a map character), to be
    // talked through there; none here.
    virtual ScriptRuntime::Ref<Game::Missions::MissionEntry> MissionEntryAt(ScriptRuntime::Ref<NuvroEngine::Component> character)
    {
        (void)character;
        return nullptr;
    }
    // Puts the set-up of the battle the character offers in its state (the arena of the
    // map's id) where the battle scene takes it; false when there is none to fight. False
    // here.
    virtual bool PrepareBattle(ScriptRuntime::Ref<NuvroEngine::Component> character, ScriptRuntime::Ref<ScriptRuntime::Object> state, int32_t arenaId)
    {
        (void)character, (void)state, (void)arenaId;
        return false;
    }
    // Turns the character (a map character) to face the target, as its data allows, before
    // it is talked to. Nothing here.
    virtual void FaceCharacterTowards(ScriptRuntime::Ref<NuvroEngine::Component> character, ScriptRuntime::Ref<NuvroEngine::Transform> target)
    {
        (void)character, (void)target;
    }
    // The hub opened its missions panel at a side mission; the guide may show the player
    // round the panel the first time. Nothing here.
    virtual void SideMissionPanelOpened() {}
    // Closes the dialogue screen for good, as the map is left. Nothing here.
    virtual void CloseDialogueForLeaving() {}
    // Hands the hub's requests to the map's scene controller while it is enabled (listen
    // false takes them away again). Nothing here.
    virtual void ListenToRequests(ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> context, bool listen) { (void)context, (void)listen; }
    // Shows or hides the dialogue's secondary part (its close button). Nothing here.
    virtual void SetDialogueExtraShown(ScriptRuntime::Ref<NuvroEngine::GameObject> dialogue, bool shown) { (void)dialogue, (void)shown; }
    // Completes every tutorial mark of the scene: a mark not yet done plays its state, and
    // the player data records its key (saved) unless it is recorded already. Nothing here:
    // without the story the scene holds no marks.
    virtual void CompleteTutorialMarks() {}
    // Starts the conversation manager's fixed hint sequence, when the scene has the
    // manager. Nothing here.
    virtual void StartFixedHintSequence() {}

    static MapStoryLink* Installed();
    // Installs the source (null removes it); the caller keeps ownership.
    static void Install(MapStoryLink* link);
};
} // namespace Game::Map
