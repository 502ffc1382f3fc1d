#pragma once
// The battle scene's end screen after a won battle, as the scene carries it. Shown with
// the player data, the set-up and a mode, its animator's events deal the figure XP cards
// (the team's in a row above, the bench's below) and arm a tap; the tap sends the coins to
// the battle's coin counter, which credits them as they arrive; then the level-up display
// shows the pending level-ups, the outro plays and the next scene loads. In the scripted
// mode the events are ignored. What it asks of the battle goes through VictoryBattle.

#include <cstdint>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Figures/CurrencyDisplay.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Missions/Results/FigureXpCard.h"
#include "Game/Missions/VictoryScreen.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace Game::Missions
{
class VictoryScreenBehaviour : public VictoryScreen
{
public:
    using FigureRef = ScriptRuntime::Ref<Game::Figures::FigureInstance>;
    using FigureList = System::Collections::Generic::List<FigureRef>;
    using CardList = System::Collections::Generic::List<ScriptRuntime::Ref<FigureXpCard>>;

    static constexpr const char* kTapReadyEvent = "VictoryTapReady";
    static constexpr const char* kCardsEvent = "VictoryCards";
    static constexpr const char* kTeamCardPath = "Battle/VictoryTeamCard";
    static constexpr const char* kBenchCardPath = "Battle/VictoryBenchCard";
    static constexpr const char* kOutroState = "VictoryOutro";
    static constexpr const char* kCardSound = "VictoryCards";
    static constexpr const char* kCoinSound = "VictoryCoins";
    static constexpr const char* kVictoryMusic = "Music/Victory";
    static constexpr float kCardSoundDelay = 0.5f;
    static constexpr float kCoinSoundDelay = 0.1f;
    static constexpr float kTeamRow = 140.0f;
    static constexpr float kBenchRow = 60.0f;
    static constexpr float kBenchDepth = -30.0f;
    static constexpr float kCounterRise = 100.0f;
    static constexpr float kAfterCoinsSeconds = 1.75f;
    static constexpr float kAfterLevelUpsSeconds = 0.5f;
    static constexpr float kMusicFadeSeconds = 1.0f;

    // A card's XP of the battle's XP reward: a team figure's half when defeated, all of it
    // when it took part, three quarters otherwise (rounded up); a bench figure's fifth
    // (rounded up) unless defeated.
    static int32_t TeamXp(int32_t xpReward, bool defeated, bool tookPart);
    static int32_t BenchXp(int32_t xpReward, bool defeated);
    // The x of the card at the index of a row of count cards at the spacing, centred.
    static float CardX(int32_t index, int32_t count, float spacing);
    // The coins each arriving coin credits, and how many arrivals credit one more, for a
    // reward over a particle maximum.
    struct CoinShares
    {
        int32_t perCoin;
        int32_t extra;
    };
    static CoinShares SharesOf(int32_t coins, int32_t maximum);

    void ctor();
    void OnEnable();
    void OnDisable();
    void Update();

    void Show(ScriptRuntime::Ref<ScriptRuntime::Object> playerData, ScriptRuntime::Ref<ScriptRuntime::Object> setup, int32_t mode) override;
    void OnAnimationEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    void OnCoinArrived();
    void Clear() { m_PlayerData = nullptr; }
    ScriptRuntime::IEnumerator ShowCards();
    ScriptRuntime::IEnumerator CollectCoins();
    ScriptRuntime::IEnumerator Leave();

    ScriptRuntime::Ref<NuvroEngine::GameObject> promptA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> promptB;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> rewardText;
    ScriptRuntime::Ref<NuvroEngine::ParticleSystem> coinParticles;
    ScriptRuntime::Ref<NuvroEngine::Animator> outroAnimator;
    ScriptRuntime::Ref<Game::Core::AnimatorHelper> animatorHelper;
    ScriptRuntime::Ref<NuvroEngine::Transform> cardParent;
    float teamSpacing;
    float benchSpacing;
    float cardDelay;
    float outroDelay;
    ScriptRuntime::Ref<FigureList> benchFigures;
    ScriptRuntime::Ref<CardList> teamCards;
    ScriptRuntime::Ref<CardList> benchCards;
    bool readyForTap;
    int32_t coinsPerParticle;
    int32_t extraCoins;
    // The battle's coin counter the arriving coins go to, taken when the screen shows.
    ScriptRuntime::Ref<Game::Figures::CurrencyDisplay> coinCounter;

private:
    int32_t Kind() const;
    int32_t CoinReward() const;
    ScriptRuntime::Ref<FigureXpCard> PlaceCard(const char* path, const FigureRef& figure, int32_t xp, NuvroEngine::Vector3 place);
    static void CoinArrived(void* screen) { static_cast<VictoryScreenBehaviour*>(screen)->OnCoinArrived(); }
};
} // namespace Game::Missions
