#pragma once
// A person standing on the district map, the story object the dialogue screen opens for.
// Each story state names the conversations offered when the player taps the character
// (its own, an alternative that takes its place, the one played when a battle is agreed
// and the one for a character already beaten), the battle it offers with its options, and
// the character's visibility on the map's layouts. The character's definition (its
// portraits, its options, its boxes' look) is looked up by its key when it wakes. A state
// shows its model (taken from the pool, the definition's when the state names none), sizes
// the tap area to it and shows the mission-offer indicator for a mission the player has not
// taken; shown characters with a state are on the scene's character list. A tap (outside a
// drag of the map) is announced with a CharacterTappedMessage.

#include <cstdint>
#include <string>

#include "Game/Core/Services/GameMessages.h"
#include "Game/Map/MapCharacterModel.h"
#include "Game/Map/MapTimedEvent.h"
#include "Game/Story/Dialogue/CharacterDefinition.h"
#include "Game/Story/Dialogue/Conversation.h"
#include "Game/Story/Map/MapStoryObject.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Story
{
// One opponent of a character's battle.
class MapOpponent : public ScriptRuntime::Object
{
public:
    void ctor() { level = 1; }

    int32_t figureId;
    int32_t level;
};

// A battle's opponents: the fixed list, or, when candidates are listed, a team drawn from
// them with a size of 1, 2 or 3 picked by the three weights.
class MapBattleDefinition : public ScriptRuntime::Object
{
public:
    void ctor();

    ScriptRuntime::Ref<RecordList<MapOpponent>> opponents;
    int32_t arena;
    int32_t rounds;
    ScriptRuntime::Ref<RecordList<MapOpponent>> candidates;
    int32_t weightOfOne;
    int32_t weightOfTwo;
    int32_t weightOfThree;
};

// What a battle option asks of the player's figures: type 0 a level of at least the value,
// 1 a bonus value of at least the value, 2 the same figure object as the catalogue's
// figure of the id, 3 and 4 the definition's first and second flag.
class MapBattleRequirement : public ScriptRuntime::Object
{
public:
    void ctor() {}

    int32_t type;
    int32_t value;
    int32_t figureId;
};

class MapBattleOptions : public ScriptRuntime::Object
{
public:
    void ctor();

    bool enabled;
    ScriptRuntime::Ref<Conversation> requirementsNotMet;
    ScriptRuntime::Ref<RecordList<MapBattleRequirement>> requirements;
};

class MapCharacterVisibility : public ScriptRuntime::Object
{
public:
    void ctor() {}

    bool flag;
    int32_t value;
};

class MapCharacterState : public MapStoryState
{
public:
    void ctor();
    void ctor(ScriptRuntime::Ref<System::String> stateLabel);

    const ScriptRuntime::Ref<Conversation>& get_Conversation() const { return conversation; }
    const ScriptRuntime::Ref<Conversation>& get_AltConversation() const { return altConversation; }
    const ScriptRuntime::Ref<Conversation>& get_MissionConversation() const { return missionConversation; }
    const ScriptRuntime::Ref<Conversation>& get_BeatenConversation() const { return beatenConversation; }
    const ScriptRuntime::Ref<MapBattleDefinition>& get_Battle() const { return battle; }
    const ScriptRuntime::Ref<MapBattleOptions>& get_BattleOptions() const { return battleOptions; }
    const ScriptRuntime::Ref<MapCharacterVisibility>& get_Visibility() const { return visibility; }
    // The battle has at least one opponent or candidate.
    bool get_HasBattle() const;

    ScriptRuntime::Ref<System::String> modelPath;
    ScriptRuntime::Ref<NuvroEngine::Object> arrivalConversation;
    ScriptRuntime::Ref<Conversation> conversation;
    ScriptRuntime::Ref<Conversation> altConversation;
    ScriptRuntime::Ref<Conversation> missionConversation;
    ScriptRuntime::Ref<Conversation> beatenConversation;
    ScriptRuntime::Ref<MapBattleDefinition> battle;
    ScriptRuntime::Ref<MapBattleOptions> battleOptions;
    ScriptRuntime::Ref<MapCharacterVisibility> visibility;
};

// Who the character stands for when it battles: the key of its display name (its plain
// name when the key is empty), its model's prefab and its tuning values.
class OpponentData : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> nameKey;
    ScriptRuntime::Ref<System::String> defaultName;
    ScriptRuntime::Ref<NuvroEngine::GameObject> prefab;
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> values;
};

class MapCharacter;

class CharacterTappedMessage : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<MapCharacter> tapped);
    ScriptRuntime::Ref<MapCharacter> character;
};

class MapCharacter : public MapStoryObject
{
public:
    static constexpr const char* kTappedState = "Tapped";
    static constexpr const char* kTapSound = "Sfx_CharacterTap";
    static constexpr const char* kOfferText = "!";
    static constexpr const char* kSpawnFailedText = "MapCharacter: the model could not be spawned: ";
    // The mission type whose offer the indicator announces.
    static constexpr int32_t kOfferedMissionType = 1;

    void ctor();
    // Finds the touchable item and the tap collider when unset; looks the definition up by
    // the key.
    void Awake();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void OnTap();
    // Turns the model's sprite to the target's side of the screen (flipped when the target
    // stands level or to the right through the main camera), unless the character keeps
    // its facing.
    void FaceTowards(ScriptRuntime::Ref<NuvroEngine::Transform> target);
    void ApplyState(ScriptRuntime::Ref<MapStoryState> state) override;
    void ApplyNoState() override;
    void OnEntryCompleted(int32_t entryId) override;
    void OnEntryChanged(int32_t entryId) override;
    // Nothing when unchanged; a hidden character takes no taps and leaves the list.
    void SetHidden(bool value);
    // The indicator shows for the first offering conversation whose mission the player
    // has not taken, when that mission is of the offered type.
    void UpdateIndicator();
    const ScriptRuntime::Ref<Game::Map::MapCharacterModel>& get_Model() const { return model; }
    void set_Model(ScriptRuntime::Ref<Game::Map::MapCharacterModel> value) { model = std::move(value); }

    const ScriptRuntime::Ref<System::String>& get_Key() const { return key; }
    // What the dialogue player reads of the character: its opponent data and its dialogue
    // data.
    const ScriptRuntime::Ref<OpponentData>& get_OpponentData() const { return opponentData; }
    const ScriptRuntime::Ref<NuvroEngine::Object>& get_DialogueData() const { return dialogueData; }
    const ScriptRuntime::Ref<CharacterDefinition>& get_Definition() const { return definition; }
    void set_Definition(ScriptRuntime::Ref<CharacterDefinition> value) { definition = std::move(value); }
    bool get_Hidden() const { return hidden; }
    // Whether the character is what the player's daily mission seeks: its definition's id
    // text named by the daily target.
    bool IsDailyMissionTarget() const;
    // The model's animation and renderers: off while the camera shows the overview, on
    // again once it heads back to the close view.
    void ShowModelAnimation() { SetModelAnimationShown(true); }
    void HideModelAnimation() { SetModelAnimationShown(false); }
    // A timed event of the character's shop option: the model's label captioned and, when
    // the event counts down, the highlight with the time left; both go when it ends.
    void OnTimedEventStarted(ScriptRuntime::Ref<ScriptRuntime::Object> timedEvent);
    void OnTimedEventEnded(ScriptRuntime::Ref<ScriptRuntime::Object> timedEvent);
    ScriptRuntime::IEnumerator Countdown(ScriptRuntime::Ref<Game::Map::MapTimedEvent> timedEvent);

    ScriptRuntime::Ref<StateList> GetStates() override { return states; }

    // Each a MapCharacterState.
    ScriptRuntime::Ref<StateList> states;
    ScriptRuntime::Ref<System::String> key;
    ScriptRuntime::Ref<NuvroEngine::Object> placementTarget;
    ScriptRuntime::Ref<CharacterDefinition> definition;
    ScriptRuntime::Ref<OpponentData> opponentData;
    ScriptRuntime::Ref<NuvroEngine::Object> dialogueData;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> touchable;
    ScriptRuntime::Ref<NuvroEngine::BoxCollider> tapCollider;
    ScriptRuntime::Ref<Game::Map::MapCharacterModel> model;
    bool hidden;
    // The character never turns to the one it talks to.
    bool fixedFacing;
    float savedLabelScale;
    ScriptRuntime::Ref<NuvroEngine::GameObject> highlight;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> countdown;

private:
    void SetTappable(bool tappable);
    void ReleaseModel();
    void SetListed(bool listed);
    void SetModelAnimationShown(bool shown);

    int m_TapHandler = 0;
    bool m_CameraSubscribed = false;
    bool m_HubSubscribed = false;
    // Whether the event is the one the character's first shop option names.
    bool OffersTimedEvent(const Game::Map::MapTimedEvent& timedEvent) const;
};
} // namespace Game::Story
