/*
 * Turns opened links into gift-figure claims, one coroutine for each recognised value. The link
 * handler's event leads through the parameter scan and the value match to the claim routine, which
 * polls the scene and the game state until a notice may show and a reward may be granted. Claims
 * running side by side meet only in the player data, where an unlock key marks a figure as
 * claimed. The event is subscribed only between OnEnable and OnDisable, so a link opened outside
 * that span starts no claim.
 */
#include "Game/App/Controller/GameController.h"

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/SceneState/SceneFlowState.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Ui/NoticePopup.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/NewFigureReward.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/LinkHandler.h"
#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Map/GameContext.h"
#include "Game/Missions/RewardScreen.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

namespace
{
Ref<GameController> s_ControllerInstance;

void LogControllerLine(const char* text, int32_t figureId)
{
    NuvroEngine::Debug::Log(System::String::New(std::string(text) + std::to_string(figureId)));
}

// True for any open notice, not just the one a claim showed, so a claim waiting on it also waits
// for notices opened by other code.
bool IsNoticeOpen()
{
    return NoticePopup::Instance() != nullptr;
}

void ShowNoticeOf(const char* titleKey, const char* bodyKey, const char* buttonKey)
{
    NoticePopup::Show(LocalizationService::GetText(titleKey), LocalizationService::GetText(bodyKey),
                      LocalizationService::GetText(buttonKey), "");
}

// Owning the figure counts even without the unlock key, so a figure gained another way is not
// given again as a gift. The key alone counts too, since it is recorded as soon as the reward is
// presented.
bool IsClaimed(const Ref<Figures::FigureDefinition>& figure, const std::string& unlockKey)
{
    Ref<Figures::PlayerData> player = Figures::PlayerData::Instance();
    return player->OwnsFigure(figure) || player->IsUnlocked(unlockKey);
}

Ref<NuvroEngine::WaitForSeconds> RetryWait()
{
    return ScriptRuntime::New<NuvroEngine::WaitForSeconds>(GameController::kRetrySeconds);
}
} // namespace

Ref<GameController> GameController::Instance()
{
    if (s_ControllerInstance == nullptr)
    {
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kObjectName));
        s_ControllerInstance = host->AddComponent<GameController>();
    }
    return s_ControllerInstance;
}

void GameController::ResetStatics()
{
    // Only the reference is dropped: the game object is not destroyed here, and the next
    // Instance() call makes a new one.
    s_ControllerInstance = nullptr;
}

bool GameController::CanShowNotice()
{
    const std::string active = System::String::Utf8Of(NuvroEngine::SceneManagement::SceneManager::GetActiveScene().name());
    for (const char* scene : kNoticeFreeScenes)
        if (active == scene)
            return false;
    return true;
}

bool GameController::CanGrantReward()
{
    // The checks stop at the first that fails. A missing title manager, reward screen or app
    // manager counts as not busy, but a missing game context blocks the grant.
    if (Map::GameContext::Instance() == nullptr)
        return false;
    if (FrontEnd::ITitleTransitionManager* title = FrontEnd::ITitleTransitionManager::Instance(); title != nullptr && title->IsTransitioning())
        return false;
    const ISceneFlowState& flow = ISceneFlowState::Current();
    if (flow.IsDialogueActive())
        return false;
    if (Missions::RewardScreen* rewards = Missions::RewardScreen::Instance(); rewards != nullptr && rewards->IsBusy())
        return false;
    if (Ref<PersistentAppManager> manager = PersistentAppManager::Instance(); manager != nullptr && manager->IsPaused())
        return false;
    if (flow.IsConversationRunning())
        return false;
    // A key that was never saved reads as 0, the same as a step not done; any other stored number
    // passes.
    return Figures::SaveSystem::GetIntOrDefault(Story::ConversationManager::StepKey(static_cast<Story::ConversationStep>(kRequiredConversation)), 0) != 0;
}

std::string GameController::UnlockKeyOf(int32_t figureId)
{
    // Figure 81 gives "GiftFigure81". With another format, keys already recorded would no longer
    // match.
    return std::string(kUnlockKeyPrefix) + std::to_string(figureId);
}

void GameController::OnLinkParameters(Ref<LinkParameters> parameters)
{
    for (const LinkParameters::Entry& entry : parameters->Entries())
        if (System::String::Utf8Of(entry.key) == kClaimParameterName)
            HandleClaimValue(System::String::Utf8Of(entry.value));
}

std::string GameController::FirstLinkValue()
{
    return System::String::Utf8Of(AssetRegistry::Instance()->GameSettings()->GiftLinkFirstValue());
}

std::string GameController::SecondLinkValue()
{
    return System::String::Utf8Of(AssetRegistry::Instance()->GameSettings()->GiftLinkSecondValue());
}

void GameController::HandleClaimValue(const std::string& value)
{
    int32_t figureId = 0;
    // The match is exact, and the first value is tested first: if the settings held the same text
    // for both, figure 81 would be claimed.
    if (value == FirstLinkValue())
        figureId = kFirstLinkFigure;
    else if (value == SecondLinkValue())
        figureId = kSecondLinkFigure;
    else
        return;
    StartCoroutine(ClaimFigureRoutine(figureId));
}

ScriptRuntime::IEnumerator GameController::ClaimFigureRoutine(int32_t figureId)
{
    LogControllerLine(kClaimStartedText, figureId);
    Ref<Figures::FigureDefinition> figure = AssetRegistry::Instance()->FigureCatalog()->GetFigure(figureId);
    if (figure == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(std::string(kUnknownFigureText) + std::to_string(figureId)));
        co_return;
    }
    const std::string unlockKey = UnlockKeyOf(figureId);
    if (IsClaimed(figure, unlockKey))
    {
        while (!CanShowNotice())
            co_yield RetryWait();
        LogControllerLine(kAlreadyClaimedText, figureId);
        ShowNoticeOf(kClaimedTitleKey, kClaimedBodyKey, kClaimedButtonKey);
        co_return;
    }
    // An idle game skips this branch and grants without a notice. Otherwise the notice waits for
    // an allowed scene, and it still shows if the game has become ready in the meantime.
    if (!CanGrantReward())
    {
        while (!CanShowNotice())
            co_yield RetryWait();
        ShowNoticeOf(kReceivedTitleKey, kReceivedBodyKey, kReceivedButtonKey);
        co_yield ScriptRuntime::New<NuvroEngine::WaitWhile>(NuvroEngine::WaitPredicate(&IsNoticeOpen));
        // At least 0.5 s passes between the closed notice and the first new check, then another
        // 0.5 s after each check that fails.
        co_yield RetryWait();
        while (!CanGrantReward())
            co_yield RetryWait();
    }
    // Another claim of the same figure may have granted it while this one waited.
    if (IsClaimed(figure, unlockKey))
    {
        LogControllerLine(kAlreadyClaimedText, figureId);
        co_return;
    }
    // No yield lies between the claim check above and AddUnlock below, so no other claim routine
    // can run in between and grant the same figure. A yield added here would break that.
    Ref<Missions::RewardScreen::RewardList> rewards = ScriptRuntime::New<Missions::RewardScreen::RewardList>();
    rewards->Add(ScriptRuntime::New<Figures::NewFigureReward>(figureId));
    Missions::RewardScreen* screen = Missions::RewardScreen::Instance();
    // CanGrantReward also passes when there is no reward screen, so null can reach this point. The
    // throw comes before AddUnlock, which leaves the figure open to a later claim.
    if (screen == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    screen->Present(rewards);
    Figures::PlayerData::Instance()->AddUnlock(unlockKey);
    LogControllerLine(kClaimGrantedText, figureId);
}

void GameController::Awake()
{
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
}

void GameController::OnEnable()
{
    FrontEnd::LinkHandler::Instance()->add_LinkOpened(FrontEnd::LinkHandler::ParametersHandler(this, &GameController::OnLinkParameters));
}

void GameController::OnDisable()
{
    // The handler may already be gone, and then there is nothing to unsubscribe from. Removal
    // names the same object and method as OnEnable did.
    if (Ref<FrontEnd::LinkHandler> handler = FrontEnd::LinkHandler::Instance(); handler != nullptr)
        handler->remove_LinkOpened(FrontEnd::LinkHandler::ParametersHandler(this, &GameController::OnLinkParameters));
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::GameController, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "GameController")
{
    using Game::Core::GameController;
    c.Method("Awake", &GameController::Awake);
    c.Method("OnEnable", &GameController::OnEnable);
    c.Method("OnDisable", &GameController::OnDisable);
    c.Method("Update", &GameController::Update);
}
