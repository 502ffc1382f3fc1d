/*
 * Connects toolkit buttons to scene changes for two components. The tower button stays subscribed
 * from Start until it is destroyed, the return and retry pair only while enabled; both keep the
 * handler ids, as the lambdas hold the component by a plain pointer and must be removed before it
 * goes. A tower click normally goes through the game context, while one specially named location
 * prepares and loads the tower scene here. What the next scene needs is left in static state
 * before the load is requested.
 */
#include "Game/Map/SceneButtons/SceneButtons.h"

#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapPlayerProgress.h"
#include "Game/Map/MapStoryLink.h"
#include "Game/Map/MapTuning.h"
#include "Game/Online/OnlineBattleSync.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

void TowerEntryButton::Start()
{
    m_ClickHandler = button->Item().OnClick.Add([this] { OnTowerButtonClicked(); });
}

void TowerEntryButton::OnDestroy()
{
    // The id is still 0 if the object is destroyed before Start ran, and then there is nothing to
    // remove.
    if (m_ClickHandler != 0 && button != nullptr)
        button->Item().OnClick.Remove(m_ClickHandler);
    m_ClickHandler = 0;
}

void TowerEntryButton::OnTowerButtonClicked()
{
    // Without a context the click does nothing at all, not even resume the app.
    Ref<GameContext> context = GameContext::Instance();
    if (context == nullptr)
        return;
    Game::Core::PersistentAppManager::Instance()->Resume();
    // The choice hangs on the location's object name, compared exactly, so renaming that object
    // sends it down the ordinary path.
    if (location->name()->ToUtf8() != kSpecialLocationName)
    {
        context->EnterTower(location);
        return;
    }
    MapStoryLink* story = MapStoryLink::Installed();
    MapPlayerProgress* progress = MapPlayerProgress::Installed();
    // Both are checked before either is changed, so a missing one throws without leaving the
    // conversations marked and the entry absent.
    if (story == nullptr || progress == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    story->MarkAllConversationsPlayed();
    // Called for its side effect: the entry exists afterwards, and the result is not used.
    progress->GetOrCreateEntry(kProgressEntryId, 0);
    // The location and the flag travel through statics of the tower screen, so they are set before
    // the scene is loaded.
    Game::Tower::TowerScreen::SetEntryLocation(location);
    Game::Tower::TowerScreen::SetEntryFlag(false);
    Game::FrontEnd::SceneLoader::LoadScene(Game::Tower::TowerScreen::kSceneName, true);
}

// Every enable gets new ids, which replace the zeros the last disable left.
void ReturnRetryButtons::OnEnable()
{
    m_ReturnHandler = returnButton->Item().OnClick.Add([this] { OnReturnClicked(); });
    m_RetryHandler = retryButton->Item().OnClick.Add([this] { OnRetryClicked(); });
}

void ReturnRetryButtons::OnDisable()
{
    returnButton->Item().OnClick.Remove(m_ReturnHandler);
    retryButton->Item().OnClick.Remove(m_RetryHandler);
    m_ReturnHandler = m_RetryHandler = 0;
}

// Empties the pending conversation first, so none is carried over into the map scene.
void ReturnRetryButtons::OnReturnClicked()
{
    GameEvents::SetPendingConversation(std::string());
    Game::FrontEnd::SceneLoader::LoadScene(GameContext::MapSceneName()->ToUtf8(), true);
}

void ReturnRetryButtons::OnRetryClicked()
{
    // Offline, the current scene is simply reloaded and the pending conversation stays as it is.
    if (!Game::Online::OnlineBattleSync::IsOnlineBattle())
    {
        Game::FrontEnd::SceneLoader::ReloadScene(true);
        return;
    }
    // An online battle is not reloaded: retry leaves for the default map scene from the tuning,
    // whereas return uses the context's map scene name.
    GameEvents::SetPendingConversation(std::string());
    MapTuning* tuning = MapTuning::Installed();
    if (tuning == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Game::FrontEnd::SceneLoader::LoadScene(tuning->DefaultMapSceneName()->ToUtf8(), true);
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::TowerEntryButton, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "TowerEntryButton")
{
    c.Field("location", &Game::Map::TowerEntryButton::location);
    c.Field("button", &Game::Map::TowerEntryButton::button);
    c.Method("Start", &Game::Map::TowerEntryButton::Start);
    c.Method("OnDestroy", &Game::Map::TowerEntryButton::OnDestroy);
    c.Method("OnTowerButtonClicked", &Game::Map::TowerEntryButton::OnTowerButtonClicked);
}

// The handler ids are left out of the registration; they only matter between one enable and the
// next disable.
NUVRO_SCRIPT_CLASS(Game::Map::ReturnRetryButtons, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "ReturnRetryButtons")
{
    c.Field("returnButton", &Game::Map::ReturnRetryButtons::returnButton);
    c.Field("retryButton", &Game::Map::ReturnRetryButtons::retryButton);
    c.Method("OnEnable", &Game::Map::ReturnRetryButtons::OnEnable);
    c.Method("OnDisable", &Game::Map::ReturnRetryButtons::OnDisable);
    c.Method("OnReturnClicked", &Game::Map::ReturnRetryButtons::OnReturnClicked);
    c.Method("OnRetryClicked", &Game::Map::ReturnRetryButtons::OnRetryClicked);
}
