// What the district map asks of the story, answered by the dialogue screen and the
// guide of the current scene: the dialogue counts as shown while the screen's object is
// active in the hierarchy; the guide lets map spots take taps while one of its scripted
// scenes holds the map, and holds the taps while it stands on the first purchase (the
// menu guide's state). The avatar's arrivals go to the guide while it is not finished, and
// the HUD's side-mission panel and fixed hint start its first look at the missions panel.
// Without a guide in the scene none of its answers hold, and the marking of every
// conversation raises the runtime's null-reference error. The map's conversations play
// on the dialogue screen the map spawns: a conversation of the story, or a map
// character's own options. Installed when the dialogue screen's library loads.

#include <utility>
#include <vector>

#include "Game/Battle/BattleManager.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/MapStoryLink.h"
#include "Game/Missions/MissionServices.h"
#include "Game/Story/Dialogue/Screen/DialogueManager.h"
#include "Game/Story/Dialogue/Screen/MapRequestListener.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Story
{
namespace
{
ScriptRuntime::Ref<ConversationManager> LiveGuide()
{
    ScriptRuntime::Ref<ConversationManager> guide = ConversationManager::Instance();
    return NuvroEngine::Object::op_Implicit(guide.Get()) ? guide : nullptr;
}

class StoryMapLink final : public Game::Map::MapStoryLink
{
public:
    void MarkAllConversationsPlayed() override
    {
        if (LiveGuide() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        for (int32_t value = 0; value < kConversationStepCount; ++value)
            Figures::SaveSystem::SetInt(ConversationManager::StepKey(static_cast<ConversationStep>(value)), 1);
        Figures::SaveSystem::Save();
    }
    void AvatarArrived(ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> node) override
    {
        if (ScriptRuntime::Ref<ConversationManager> guide = LiveGuide(); guide != nullptr && !ConversationManager::IsFinished())
            guide->OnNodeReached(std::move(node));
    }
    void SideMissionPanelOpened() override
    {
        if (ScriptRuntime::Ref<ConversationManager> guide = LiveGuide(); guide != nullptr)
            guide->OnSideMissionPanelOpened();
    }
    void StartFixedHintSequence() override
    {
        if (ScriptRuntime::Ref<ConversationManager> guide = LiveGuide(); guide != nullptr)
            guide->StartFixedSequence();
    }
    bool GuideAllowsMapTaps() override
    {
        ScriptRuntime::Ref<ConversationManager> guide = LiveGuide();
        return guide != nullptr && guide->get_IsSceneRunning();
    }
    bool GuideHoldsTaps() override
    {
        ScriptRuntime::Ref<ConversationManager> guide = LiveGuide();
        return guide != nullptr && guide->get_State() == static_cast<int32_t>(ConversationStep::FirstPurchase);
    }
    bool DialogueShown() override
    {
        ScriptRuntime::Ref<DialogueManager> dialogue = DialogueManager::Instance();
        return NuvroEngine::Object::op_Implicit(dialogue.Get()) && dialogue->gameObject()->activeInHierarchy();
    }
    bool DialoguePlaying() override
    {
        ScriptRuntime::Ref<DialogueManager> dialogue = DialogueManager::Instance();
        return NuvroEngine::Object::op_Implicit(dialogue.Get()) && dialogue->get_IsPlaying();
    }
    bool IsPlayableConversation(ScriptRuntime::Ref<NuvroEngine::Object> asset) override
    {
        return NuvroEngine::Object::op_Implicit(asset.Get()) && NuvroEngine::AsCast<Conversation>(asset.Get()) != nullptr;
    }
    ScriptRuntime::Ref<ScriptRuntime::Object> SpeakerDataOf(ScriptRuntime::Ref<NuvroEngine::Component> speaker) override
    {
        ScriptRuntime::Ref<MapCharacter> character = CharacterOf(speaker);
        return character != nullptr ? ScriptRuntime::Ref<ScriptRuntime::Object>(character->get_CurrentState()) : nullptr;
    }
    ScriptRuntime::Ref<NuvroEngine::Object> ConversationOf(ScriptRuntime::Ref<ScriptRuntime::Object> speakerData) override
    {
        ScriptRuntime::Ref<MapCharacterState> state = StateOf(speakerData);
        return state != nullptr ? ScriptRuntime::Ref<NuvroEngine::Object>(state->get_Conversation()) : nullptr;
    }
    // The dialogue screen on the spawned object opens with the conversation and, when
    // the display flag asks, without its intro.
    bool PlayDialogue(ScriptRuntime::Ref<NuvroEngine::GameObject> dialogue, ScriptRuntime::Ref<NuvroEngine::Object> conversation,
                      ScriptRuntime::Ref<NuvroEngine::Component> speaker, ScriptRuntime::Ref<ScriptRuntime::Object> speakerData, bool display) override
    {
        ScriptRuntime::Ref<DialogueManager> screen = ScreenOn(dialogue);
        ScriptRuntime::Ref<Conversation> played = NuvroEngine::AsCast<Conversation>(conversation.Get());
        if (screen == nullptr || played == nullptr)
            return false;
        screen->Open(nullptr, played, CharacterOf(speaker), StateOf(speakerData), true, display);
        return true;
    }
    bool PlayCharacterLine(ScriptRuntime::Ref<NuvroEngine::GameObject> dialogue, ScriptRuntime::Ref<NuvroEngine::Component> speaker,
                           ScriptRuntime::Ref<ScriptRuntime::Object> speakerData) override
    {
        ScriptRuntime::Ref<DialogueManager> screen = ScreenOn(dialogue);
        ScriptRuntime::Ref<MapCharacter> character = CharacterOf(speaker);
        if (screen == nullptr || character == nullptr)
            return false;
        screen->OpenForCharacter(nullptr, character, StateOf(speakerData));
        return true;
    }
    // The first of the player's open entries of talk missions (type 0) whose mission names
    // the character.
    ScriptRuntime::Ref<Game::Missions::MissionEntry> MissionEntryAt(ScriptRuntime::Ref<NuvroEngine::Component> speaker) override
    {
        ScriptRuntime::Ref<MapCharacter> character = CharacterOf(speaker);
        ScriptRuntime::Ref<Figures::PlayerData> player = Figures::PlayerData::Instance();
        if (character == nullptr || character->get_Definition() == nullptr || player == nullptr)
            return nullptr;
        for (const ScriptRuntime::Ref<Game::Missions::MissionEntry>& entry : player->EntriesOfMissionType(kTalkMissionType))
        {
            Game::Missions::MissionShape mission;
            if (entry == nullptr || entry->IsCompleted || !Game::Missions::MissionServices::Current().FindMission(entry->Id, mission))
                continue;
            for (const Game::Missions::MissionCharacterRequirement& requirement : mission.requirements)
                if (DialogueManager::RequirementNames(requirement, *character->get_Definition().Get()))
                    return entry;
        }
        return nullptr;
    }
    void FaceCharacterTowards(ScriptRuntime::Ref<NuvroEngine::Component> character, ScriptRuntime::Ref<NuvroEngine::Transform> target) override
    {
        if (ScriptRuntime::Ref<MapCharacter> turned = CharacterOf(character); turned != nullptr)
            turned->FaceTowards(std::move(target));
    }
    // The battle of the character's state: its opponents at their levels against the
    // player's team, in the map's arena, for the battle scene to take. A battle with
    // candidates draws its opponents from them, in the order drawn.
    bool PrepareBattle(ScriptRuntime::Ref<NuvroEngine::Component> speaker, ScriptRuntime::Ref<ScriptRuntime::Object> speakerData, int32_t arenaId) override
    {
        ScriptRuntime::Ref<MapCharacterState> state = StateOf(speakerData);
        if (state == nullptr || !state->get_HasBattle())
            return false;
        ScriptRuntime::Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>(kMapBattleKind);
        setup->m_ArenaId = arenaId;
        if (ScriptRuntime::Ref<MapCharacter> character = CharacterOf(speaker); character != nullptr && character->get_Definition() != nullptr)
        {
            setup->m_OpponentName = character->get_Definition()->idText;
            setup->m_OpponentId = character->get_Definition()->id;
        }
        const Figures::PlayerDataSources& figures = Figures::PlayerDataSources::Current();
        const std::vector<ScriptRuntime::Ref<MapOpponent>> opponents = OpponentsOf(*state->get_Battle());
        for (int32_t i = 0; i < static_cast<int32_t>(opponents.size()); ++i)
        {
            const ScriptRuntime::Ref<MapOpponent>& opponent = opponents[static_cast<size_t>(i)];
            if (opponent == nullptr)
                continue;
            ScriptRuntime::Ref<Figures::FigureDefinition> definition = figures.GetFigure(opponent->figureId);
            ScriptRuntime::Ref<Figures::FigureInstance> figure =
                definition != nullptr ? ScriptRuntime::New<Figures::FigureInstance>(i, definition) : ScriptRuntime::New<Figures::FigureInstance>(i);
            figure->Level = opponent->level;
            setup->m_SecondTeam->Add(figure);
        }
        Game::Battle::BattleManager::SetCurrentSetup(setup);
        return true;
    }
    void CloseDialogueForLeaving() override
    {
        ScriptRuntime::Ref<DialogueManager> dialogue = DialogueManager::Instance();
        if (NuvroEngine::Object::op_Implicit(dialogue.Get()))
            NuvroEngine::Object::Destroy(dialogue->gameObject().Get());
    }
    void ListenToRequests(ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> context, bool listen) override
    {
        if (!NuvroEngine::Object::op_Implicit(context.Get()))
            return;
        ScriptRuntime::Ref<MapRequestListener> listener = context->gameObject()->GetComponent<MapRequestListener>();
        if (!NuvroEngine::Object::op_Implicit(listener.Get()))
        {
            if (!listen)
                return;
            listener = context->gameObject()->AddComponent<MapRequestListener>();
        }
        listener->Listen(listen);
    }
    void SetDialogueExtraShown(ScriptRuntime::Ref<NuvroEngine::GameObject> dialogue, bool shown) override
    {
        ScriptRuntime::Ref<DialogueManager> screen = ScreenOn(dialogue);
        if (screen != nullptr && NuvroEngine::Object::op_Implicit(screen->closeButton.Get()))
            screen->closeButton->gameObject()->SetActive(shown);
    }

private:
    static constexpr int32_t kTalkMissionType = 0;
    // A plain battle against the computer.
    static constexpr int32_t kMapBattleKind = 0;

    // The fixed opponents, or a team drawn from the candidates.
    static std::vector<ScriptRuntime::Ref<MapOpponent>> OpponentsOf(const MapBattleDefinition& battle)
    {
        std::vector<ScriptRuntime::Ref<MapOpponent>> opponents;
        if (battle.candidates == nullptr || battle.candidates->Count() == 0)
        {
            for (int32_t i = 0; battle.opponents != nullptr && i < battle.opponents->Count(); ++i)
                opponents.push_back((*battle.opponents)[i]);
            return opponents;
        }
        using FigureList = Game::Map::GameContext::FigureList;
        ScriptRuntime::Ref<FigureList> candidates = ScriptRuntime::New<FigureList>();
        for (int32_t i = 0; i < battle.candidates->Count(); ++i)
            candidates->Add((*battle.candidates)[i]);
        ScriptRuntime::Ref<FigureList> team = ScriptRuntime::New<FigureList>();
        const int32_t size = Game::Map::GameContext::DrawTeamSize(battle.weightOfOne, battle.weightOfTwo, battle.weightOfThree);
        Game::Map::GameContext::FillOpponentTeam(candidates, size, team);
        for (int32_t i = 0; i < team->Count(); ++i)
            opponents.push_back(ScriptRuntime::Ref<MapOpponent>(static_cast<MapOpponent*>((*team)[i].Get())));
        return opponents;
    }
    static ScriptRuntime::Ref<DialogueManager> ScreenOn(const ScriptRuntime::Ref<NuvroEngine::GameObject>& dialogue)
    {
        if (!NuvroEngine::Object::op_Implicit(dialogue.Get()))
            return nullptr;
        ScriptRuntime::Ref<DialogueManager> screen = dialogue->GetComponent<DialogueManager>();
        return NuvroEngine::Object::op_Implicit(screen.Get()) ? screen : nullptr;
    }
    static ScriptRuntime::Ref<MapCharacter> CharacterOf(const ScriptRuntime::Ref<NuvroEngine::Component>& speaker)
    {
        return NuvroEngine::Object::op_Implicit(speaker.Get()) ? NuvroEngine::AsCast<MapCharacter>(speaker.Get()) : nullptr;
    }
    static ScriptRuntime::Ref<MapCharacterState> StateOf(const ScriptRuntime::Ref<ScriptRuntime::Object>& speakerData)
    {
        return speakerData != nullptr ? NuvroEngine::AsCast<MapCharacterState>(speakerData.Get()) : nullptr;
    }
};

StoryMapLink s_StoryMapLink;

struct StoryMapLinkInstaller
{
    StoryMapLinkInstaller() { Game::Map::MapStoryLink::Install(&s_StoryMapLink); }
};
const StoryMapLinkInstaller s_StoryMapLinkInstaller;
} // namespace
} // namespace Game::Story
