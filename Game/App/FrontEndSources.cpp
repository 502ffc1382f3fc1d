// What the front end reads of the screens above it, answered from what the application
// layer reaches: the district map's context, its camera and pending text, the save data,
// the player's figures and the game settings (the battle answers its mode itself); the
// player data written whenever a scene load leaves a scene; and, in development builds,
// the pause menu's developer panel over the player data and the figure catalog. Installed
// when the game's library loads. What the front end asks of online play, the tower screen
// and the tutorial keeps the default answers until those screens exist.

#include <cstdint>
#include <string>

#include "Game/App/AssetRegistry.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/FrontEndContext.h"
#include "Game/FrontEnd/PauseMenu/PauseMenu.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Core
{
namespace
{
using ScriptRuntime::Ref;

class AppFrontEndContext final : public FrontEnd::IFrontEndContext
{
public:
    std::string HomeSceneName() const override
    {
        Ref<System::String> name = Map::GameContext::MapSceneName();
        return System::String::Utf8Of(name);
    }
    void ClearPendingText() override { Map::GameEvents::SetPendingConversation(std::string()); }
    void SetSavedInt(const std::string& key, int32_t value) override { Figures::SaveSystem::SetInt(key, value); }
    Ref<NuvroEngine::Camera> MapCamera() const override
    {
        Ref<Map::GameContext> context = Map::GameContext::Instance();
        if (context == nullptr || context->TouchCamera == nullptr)
            return nullptr;
        return context->TouchCamera->ViewCamera();
    }
    int32_t OwnedFigureCount() const override
    {
        const Ref<Figures::PlayerData::FigureList>& figures = Figures::PlayerData::Instance()->get_Figures();
        return figures.Get() != nullptr ? figures->Count() : 0;
    }
    int32_t MaximumPawnAmount() const override
    {
        Ref<GameSettings> settings = AssetRegistry::Instance()->GameSettings();
        return settings.Get() != nullptr ? settings->MaxPawnValue() : kDefaultMaximumPawnAmount;
    }
};

AppFrontEndContext s_AppFrontEndContext;

class PlayerDataLeavingStep final : public FrontEnd::ISceneLeavingStep
{
public:
    void OnLeavingScene() override { Figures::PlayerData::Instance()->Save(); }
};

PlayerDataLeavingStep s_PlayerDataLeavingStep;

#if NUVRO_DEVELOPMENT_TOOLS
// The developer panel's operations on the player data. The debug operations of the map's
// own objects are not there yet: no button of theirs is bound.
class AppPauseMenuDeveloperTools final : public FrontEnd::IPauseMenuDeveloperTools
{
public:
    static constexpr const char* kGrantedUnlockKey = "DeveloperDistrictFigure";

    bool BindsDebugButtons() const override { return Map::GameContext::Instance() != nullptr; }
    bool HasDebugTarget(int32_t button) const override
    {
        (void)button;
        return false;
    }
    void RunDebugOperation(int32_t button) override { (void)button; }
    void AddCurrency(int32_t amount) override { Figures::PlayerData::Instance()->AddCurrency(amount); }
    void CompleteEntry(int32_t entry) override { (void)entry; }
    void GoToLocation(const std::string& scene, const std::string& entry) override { (void)scene, (void)entry; }
    void RaiseLocationEvent(int32_t locationEntry) override { (void)locationEntry; }
    int32_t CurrentDistrict() const override { return 0; }
    // Adds the catalog's figure of the id when the player has none of it: owned,
    // discovered and in the team.
    void GrantFigure(int32_t figureId) override
    {
        Ref<Figures::PlayerData> data = Figures::PlayerData::Instance();
        data->AddUnlock(kGrantedUnlockKey);
        Ref<FigureCatalog> catalog = AssetRegistry::Instance()->FigureCatalog();
        Ref<Figures::FigureDefinition> definition = catalog.Get() != nullptr ? catalog->GetFigure(figureId) : nullptr;
        if (definition.Get() == nullptr || data->HasFigure(figureId))
            return;
        data->AddFigure(definition);
        const Ref<Figures::PlayerData::FigureList>& figures = data->get_Figures();
        data->RegisterDiscovery(figureId);
        if (figures.Get() != nullptr && figures->Count() > 0)
            data->AddToTeam((*figures.Get())[figures->Count() - 1]);
    }
};

AppPauseMenuDeveloperTools s_AppPauseMenuDeveloperTools;
#endif

struct FrontEndSourcesInstaller
{
    FrontEndSourcesInstaller()
    {
        FrontEnd::IFrontEndContext::Install(&s_AppFrontEndContext);
        FrontEnd::SceneLoader::AddLeavingStep(&s_PlayerDataLeavingStep);
#if NUVRO_DEVELOPMENT_TOOLS
        FrontEnd::IPauseMenuDeveloperTools::Install(&s_AppPauseMenuDeveloperTools);
#endif
    }
};
const FrontEndSourcesInstaller s_FrontEndSourcesInstaller;
} // namespace
} // namespace Game::Core
