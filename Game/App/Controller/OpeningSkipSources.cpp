// What the opening's skip button does above the missions, installed when the game's entry
// library loads: the scene's guide marks each of its conversation steps done (saved and
// announced), the tutorial manager completes its steps, a starter figure comes from the
// registry's figure catalogue into the collection and the team, and the player's data
// answers the opening's unlock and finishes and opens the missions.

#include "Game/App/AssetRegistry.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Missions/OpeningSkipButton.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Game/Story/Sequences/OpeningSequence.h"
#include "Game/Story/Tutorial/TutorialManager.h"

namespace Game::Core
{
namespace
{
using ScriptRuntime::Ref;

template <typename T>
Ref<T> Live(Ref<T> object)
{
    return NuvroEngine::Object::op_Implicit(object.Get()) ? object : nullptr;
}

class AppOpeningSkipSteps final : public Missions::OpeningSkipSteps
{
public:
    void MarkConversationsPlayed() override
    {
        Ref<Story::ConversationManager> guide = Live(Story::ConversationManager::Instance());
        if (guide == nullptr)
            return;
        for (int32_t value = 0; value < Story::kConversationStepCount; ++value)
            guide->MarkStepDone(static_cast<Story::ConversationStep>(value));
    }
    void CompleteTutorialSteps() override
    {
        if (Ref<Story::TutorialManager> tutorial = Live(Story::TutorialManager::Instance()); tutorial != nullptr)
            tutorial->CompleteAll();
    }
    void GiveStarterFigure(int32_t definitionId) override
    {
        Ref<FigureCatalog> catalog = AssetRegistry::Instance()->FigureCatalog();
        Ref<Figures::FigureDefinition> definition = catalog != nullptr ? catalog->GetFigure(definitionId) : nullptr;
        Ref<Figures::PlayerData> player = Figures::PlayerData::Instance();
        if (definition.Get() == nullptr || player->OwnsFigure(definition))
            return;
        const Ref<Figures::PlayerData::FigureList>& owned = player->get_Figures();
        const int32_t before = owned->Count();
        player->AddFigure(definition);
        player->RegisterDiscovery(definitionId);
        if (owned->Count() > before)
            player->AddToTeam((*owned)[owned->Count() - 1]);
    }
    bool OpeningCompleted() override { return Figures::PlayerData::Instance()->IsUnlocked(Story::OpeningSequence::kOpeningDoneKey); }
    void FinishMission(int32_t missionId) override { Figures::PlayerData::Instance()->CompleteMissionNow(missionId, false); }
    void OpenMission(int32_t missionId) override { Figures::PlayerData::Instance()->GetOrCreateEntry(missionId, 0); }
};

AppOpeningSkipSteps s_AppOpeningSkipSteps;

struct OpeningSkipInstaller
{
    OpeningSkipInstaller() { Missions::OpeningSkipSteps::Install(&s_AppOpeningSkipSteps); }
};
const OpeningSkipInstaller s_OpeningSkipInstaller;
} // namespace
} // namespace Game::Core
