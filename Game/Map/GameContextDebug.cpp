// The scene controller's developer commands: the starter figures with their coins, every
// enabled figure, every item, the story's unlocked keys reset to what the player's
// figures, items and team earn, the scene's tutorial marks completed through the story,
// the stop flags of nodes outside the node groups cleared, the player's data reset with
// the map reloaded, and the save system's hook. Built only into development builds, never
// into a Release build.

#include "Game/Map/GameContext.h"

#if NUVRO_DEVELOPMENT_TOOLS

#include <algorithm>
#include <iterator>
#include <vector>

#include "Game/Figures/FigureCatalog.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Items/ItemCatalog.h"
#include "Game/Items/TraitItem.h"
#include "Game/Map/MapPlayerProgress.h"
#include "Game/Map/MapStoryLink.h"
#include "Game/Map/MapTuning.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"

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

// Grants, at the level, every enabled figure of the catalogue that the filter lets through
// (every one with none); a granted figure joins the team when it is a starter and the team
// holds no figure of its kind. False when there is no player or catalogue to grant from.
bool GrantFigures(int32_t level, bool startersOnly)
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    MapTuning* tuning = MapTuning::Installed();
    if (player.Get() == nullptr || tuning == nullptr)
        return false;
    Ref<Game::Core::FigureCatalog> catalog = tuning->FigureCatalog();
    if (catalog.Get() == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(GameContext::kNoFigureCatalogError));
        return false;
    }
    if (catalog->Figures.Get() == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(GameContext::kNoFigureListError));
        return false;
    }
    for (int32_t i = 0; i < catalog->Figures->Count(); ++i)
    {
        const Ref<Game::Figures::FigureDefinition>& definition = (*catalog->Figures)[i];
        if (definition.Get() == nullptr || !definition->IsEnabled || (startersOnly && !IsStarterFigure(definition->Id)))
            continue;
        player->AddFigureAtLevel(definition, level);
        const Ref<Game::Figures::PlayerData::FigureList>& owned = player->get_Figures();
        Ref<Game::Figures::FigureInstance> newest = (*owned)[owned->Count() - 1];
        if (IsStarterFigure(definition->Id) && !TeamHoldsDefinition(*player.Get(), definition->Id))
            player->AddToTeam(newest);
    }
    return true;
}
} // namespace

void GameContext::DebugGrantStarterFigures()
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    MapTuning* tuning = MapTuning::Installed();
    if (player.Get() == nullptr || tuning == nullptr)
        return;
    Ref<Game::Core::FigureCatalog> catalog = tuning->FigureCatalog();
    // The coins come only with a catalogue to grant the figures from.
    if (catalog.Get() != nullptr && catalog->Figures.Get() != nullptr)
        player->AddCurrency(kStarterCoins);
    GrantFigures(kStarterLevel, true);
}

void GameContext::DebugGrantAllFigures()
{
    GrantFigures(kAllFiguresLevel, false);
}

void GameContext::DebugGrantAllItems()
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    MapTuning* tuning = MapTuning::Installed();
    if (player.Get() == nullptr || tuning == nullptr)
        return;
    Ref<Game::Core::ItemCatalog> catalog = tuning->ItemCatalog();
    if (catalog.Get() == nullptr || catalog->get_Items().Get() == nullptr)
        return;
    const Ref<Game::Core::ItemCatalog::ItemList>& items = catalog->get_Items();
    for (int32_t i = 0; i < items->Count(); ++i)
        if ((*items)[i].Get() != nullptr)
            player->AddOneItem((*items)[i]);
}

void GameContext::DebugUnlockAll()
{
    DebugGrantAllFigures();
    DebugGrantAllItems();
    if (MapPlayerProgress* progress = MapPlayerProgress::Installed(); progress != nullptr)
        progress->BuildProfileRecord();
}

void GameContext::DebugResetPlayerData()
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    if (player.Get() == nullptr)
        return;
    Game::Figures::SaveSystem::LoadStreamingAsset(kDebugSaveAsset, kDebugSaveAsset);
    Game::Figures::SaveSystem::ResetAll();
    player->Initialise();
    Game::FrontEnd::ITitleTransitionManager::SetShowTitleFlag(true);
    Game::FrontEnd::SceneLoader::LoadScene(System::String::Utf8Of(NuvroEngine::SceneManagement::SceneManager::GetActiveScene().name()), true);
}

void GameContext::DebugSaveHook()
{
    Game::Figures::SaveSystem::EmptyHook();
}

void GameContext::ClearStopFlags(Ref<NodeRecordList> records)
{
    if (records == nullptr)
        return;
    // A copy, so that a list the flags' changes reach is walked as it was.
    std::vector<Ref<MapNodeBase>> nodes;
    for (int32_t i = 0; i < records->Count(); ++i)
        if (const Ref<MapNodeRecord>& record = (*records)[i]; record != nullptr)
            nodes.push_back(record->Node);
    auto grouped = [this](const Ref<MapNodeBase>& node) {
        for (int32_t i = 0; NodeGroups != nullptr && i < NodeGroups->Count(); ++i)
            if ((*NodeGroups)[i] != nullptr && (*NodeGroups)[i]->Node.Get() == node.Get())
                return true;
        return false;
    };
    for (const Ref<MapNodeBase>& node : nodes)
        if (NuvroEngine::Object::op_Implicit(node.Get()) && !grouped(node))
            node->set_IsStop(false);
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
    if (player->HasItemOfType<Game::Items::LoadoutItem>())
    {
        player->AddUnlock(kStoryKeys[6]);
        player->AddUnlock(kStoryKeys[5]);
    }
    if (player->get_Team()->Count() > kStoryTeamForTenthKey)
        player->AddUnlock(kStoryKeys[9]);
    if (MapPlayerProgress* progress = MapPlayerProgress::Installed(); progress != nullptr)
        progress->BuildProfileRecord();
}

void GameContext::CompleteAllTutorialMarks()
{
    if (MapStoryLink* story = MapStoryLink::Installed(); story != nullptr)
        story->CompleteTutorialMarks();
}
} // namespace Game::Map

#endif
