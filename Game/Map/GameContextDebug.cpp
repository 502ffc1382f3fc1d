// The scene controller's developer commands: the starter figures with their coins, and
// the story's unlocked keys reset to what the player's figures and team earn. Built only
// into development builds, never into a Release build.

#include "Game/Map/GameContext.h"

#if NUVRO_DEVELOPMENT_TOOLS

#include <algorithm>
#include <iterator>

#include "Game/Figures/FigureCatalog.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/MapPlayerProgress.h"
#include "Game/Map/MapTuning.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
bool IsStarterFigure(int32_t id)
{
    return std::find(std::begin(GameContext::kStarterFigureIds), std::end(GameContext::kStarterFigureIds), id) != std::end(GameContext::kStarterFigureIds);
}

bool TeamHoldsDefinition(Game::Figures::PlayerData& player, int32_t definitionId)
{
    const Ref<Game::Figures::PlayerData::FigureList>& team = player.get_Team();
    for (int32_t i = 0; i < team->Count(); ++i)
        if ((*team)[i].Get() != nullptr && (*team)[i]->Definition.Get() != nullptr && (*team)[i]->Definition->Id == definitionId)
            return true;
    return false;
}
} // namespace

void GameContext::DebugGrantStarterFigures()
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    MapTuning* tuning = MapTuning::Installed();
    if (player.Get() == nullptr || tuning == nullptr)
        return;
    Ref<Game::Core::FigureCatalog> catalog = tuning->FigureCatalog();
    if (catalog.Get() == nullptr)
        return NuvroEngine::Debug::LogError(System::String::New(kNoFigureCatalogError));
    if (catalog->Figures.Get() == nullptr)
        return NuvroEngine::Debug::LogError(System::String::New(kNoFigureListError));
    player->AddCurrency(kStarterCoins);
    for (int32_t i = 0; i < catalog->Figures->Count(); ++i)
    {
        const Ref<Game::Figures::FigureDefinition>& definition = (*catalog->Figures)[i];
        if (definition.Get() == nullptr || !definition->IsEnabled || !IsStarterFigure(definition->Id))
            continue;
        player->AddFigureAtLevel(definition, kStarterLevel);
        const Ref<Game::Figures::PlayerData::FigureList>& owned = player->get_Figures();
        Ref<Game::Figures::FigureInstance> newest = (*owned)[owned->Count() - 1];
        if (!TeamHoldsDefinition(*player.Get(), definition->Id))
            player->AddToTeam(newest);
    }
}

void GameContext::DebugResetStoryKeys()
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    if (player.Get() == nullptr)
        return;
    for (const char* key : kStoryKeys)
        player->RemoveUnlock(key);
    const Ref<Game::Figures::PlayerData::FigureList>& owned = player->get_Figures();
    for (int32_t i = 0; i < owned->Count(); ++i)
        if ((*owned)[i] != nullptr && (*owned)[i]->ValueA() >= kStoryLevelForFourthKey)
        {
            player->AddUnlock(kStoryKeys[3]);
            break;
        }
    if (player->get_Team()->Count() > kStoryTeamForTenthKey)
        player->AddUnlock(kStoryKeys[9]);
    if (MapPlayerProgress* progress = MapPlayerProgress::Installed(); progress != nullptr)
        progress->BuildProfileRecord();
}
} // namespace Game::Map

#endif
