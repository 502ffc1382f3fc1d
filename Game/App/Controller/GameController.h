#pragma once
// The game's persistent entry object: it survives every scene load and claims gift
// figures for opened links. The link handler hands it a link's parameters; a known value
// of the claim parameter starts one claim routine, which tells the player with a notice
// once no excluded scene is active and grants the figure once the game is idle and the
// opening conversation is done. A figure is granted at most once per player: the claim
// asks the player data again at the moment of the grant, so two claims of one figure
// running at once grant it once.

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
class GameController : public NuvroEngine::NovaBehaviour
{
public:
    using LinkParameters = System::Collections::Generic::Dictionary<ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::String>>;

    static constexpr const char* kObjectName = "GameController";
    static constexpr const char* kClaimParameterName = "gift";
    // Scenes in which no notice is shown: the boot, loading and title screens.
    static constexpr const char* kNoticeFreeScenes[] = {"Boot", "Loading", "Title"};
    static constexpr int32_t kFirstLinkFigure = 81;
    static constexpr int32_t kSecondLinkFigure = 80;
    static constexpr int32_t kRequiredConversation = 20;
    static constexpr float kRetrySeconds = 0.5f;
    static constexpr const char* kUnlockKeyPrefix = "GiftFigure";
    static constexpr const char* kUnknownFigureText = "GameController: no figure with id ";
    // Each claim logs its start and its end (granted, already claimed or no such figure).
    static constexpr const char* kClaimStartedText = "GameController: claim of figure ";
    static constexpr const char* kClaimGrantedText = "GameController: granted figure ";
    static constexpr const char* kAlreadyClaimedText = "GameController: already claimed figure ";
    static constexpr const char* kReceivedTitleKey = "GiftReceivedTitle";
    static constexpr const char* kReceivedBodyKey = "GiftReceivedBody";
    static constexpr const char* kReceivedButtonKey = "GiftReceivedButton";
    static constexpr const char* kClaimedTitleKey = "GiftClaimedTitle";
    static constexpr const char* kClaimedBodyKey = "GiftClaimedBody";
    static constexpr const char* kClaimedButtonKey = "GiftClaimedButton";

    // The controller, made on a game object of its own when there is none.
    static ScriptRuntime::Ref<GameController> Instance();
    // Forgets the instance (the script runtime's restart).
    static void ResetStatics();

    // True when the active scene is none of the notice-free scenes.
    static bool CanShowNotice();
    // True when the scene context exists, nothing of the scene flow, the reward screen or
    // the pause manager is busy, and the required conversation was completed.
    static bool CanGrantReward();
    static std::string UnlockKeyOf(int32_t figureId);
    // The two claim values, kept in the game settings.
    static std::string FirstLinkValue();
    static std::string SecondLinkValue();

    void OnLinkParameters(ScriptRuntime::Ref<LinkParameters> parameters);
    void HandleClaimValue(const std::string& value);
    ScriptRuntime::IEnumerator ClaimFigureRoutine(int32_t figureId);

    void Awake();
    void OnEnable();
    void OnDisable();
    void Update() {}

};
} // namespace Game::Core
