#pragma once
// The versus hub's scene component: the player's versus level and the experience towards
// the next one as a bar, the title and icon of the level's tier and a preview of its
// reward, the two buttons that start a computer battle (the second only from level 5),
// and the handlers that leave the screen, each of which only the first one pressed runs.
//
// The level, the experience, the win streak and two flags are saved integers. A level
// above every tier belongs to the top tier (the one with the greatest MaxLevel, the later
// one on a tie); a level in a gap below it belongs to no tier.

#include <cstdint>
#include <string>

#include "Game/Figures/Versus/LevelTiers.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Figures
{
// Builds the next battle's setup from the computer team builder when a computer battle
// starts: the first kind or the second. The game installs it; without one the battle
// scene loads with whatever setup is already there.
class VersusBattleBuilder
{
public:
    virtual ~VersusBattleBuilder() = default;
    virtual void PrepareBattle(bool second) = 0;

    static VersusBattleBuilder* Installed();
    // Installs the builder (null removes it); the caller keeps ownership.
    static void Install(VersusBattleBuilder* builder);
};

class VersusHubScreen : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kLevelKey = "VersusLevel";
    static constexpr const char* kXpKey = "VersusXp";
    static constexpr const char* kWinStreakKey = "VersusWinStreak";
    static constexpr const char* kInComputerBattleKey = "VersusInComputerBattle";
    static constexpr const char* kFirstVisitKey = "VersusFirstVisit";
    static constexpr const char* kDefaultTierTitle = "Rookie";
    static constexpr const char* kDefaultTierIcon = "TierIconDefault";
    static constexpr const char* kDefaultRewardIcon = "RewardIconDefault";
    static constexpr const char* kRandomFigureRewardIcon = "RewardIconRandomFigure";
    static constexpr const char* kLoadoutHubScene = "LoadoutHub";
    static constexpr const char* kFirstBattleSequence = "FirstBattle";
    static constexpr const char* kSecondBattleSequence = "SecondBattle";
    static constexpr const char* kXpFillSequence = "XpFill";
    static constexpr const char* kCoinCountUpSequence = "CoinCountUp";
    static constexpr const char* kCloseResultsSequence = "CloseResults";
    // The XP a level needs when no tier counts for it.
    static constexpr int32_t kFallbackXpThreshold = 500;
    // The level from which the second battle is open.
    static constexpr int32_t kUnlockLevel = 5;
    // The bar's borders for a bar at least kWideBarWidth wide, and for a narrower one.
    static constexpr float kWideBarWidth = 70.0f;
    static constexpr float kWideBorderLeft = 0.3529412f;
    static constexpr float kWideBorderRight = 0.5294118f;
    static constexpr float kNarrowBorderLeft = 0.13970588f;
    static constexpr float kNarrowBorderRight = 0.25735295f;
    static constexpr float kResultPanelY = -30.0f;
    static constexpr const char* kBattleScene = "Battle";
    static constexpr const char* kBattleStartState = "BattleStart";
    static constexpr const char* kFirstBattleSound = "Sfx_VersusFirstBattle";
    static constexpr const char* kSecondBattleSound = "Sfx_VersusSecondBattle";
    // How far the header and the menu slide out when a battle starts.
    static constexpr float kSlideDistance = 500.0f;
    // The mover ends this far right of six times the pressed button's x (left for the second).
    static constexpr float kMoverOffset = 50.0f;
    // The start animation's normalised time at which the battle scene loads.
    static constexpr float kStartAnimationEnd = 0.9f;
    static constexpr int32_t kCoinsPerFrame = 3;

    static int32_t GetPlayerLevel();
    static ScriptRuntime::Ref<System::String> GetTierTitle();
    static ScriptRuntime::Ref<System::String> GetTierIconName();
    static bool IsTierStartLevel(int32_t level);
    // Whether the hub asked the previous scene to take the player back (set on leaving).
    static bool ReturningFromHub();
    static void ResetStatics();

    void ctor();
    void FindTopTier();
    bool UpdateLevelLock();
    int32_t GetXpThreshold();
    ScriptRuntime::Ref<System::String> GetNextRewardIconName();
    // The first tier that counts for the level, or null.
    ScriptRuntime::Ref<LevelTier> TierForLevel(int32_t level);
    // The bar's width for ShownXp: full at the threshold, never wider.
    float BarWidthFor(int32_t xp, int32_t threshold) const;
    void StartXpFill();
    void OnParticleFinished(ScriptRuntime::Ref<NuvroEngine::Object> system);
    void ContinueFromResults();
    void StartFirstBattle();
    void StartSecondBattle();
    void OpenLoadoutHub();
    void LeaveToPreviousScene();
    float get_BarScale() const { return BarScale; }
    void set_BarScale(float value);
    void Update();
    void SlideHeaderDown();
    void SlideMenuUp();
    ScriptRuntime::IEnumerator FirstBattle();
    ScriptRuntime::IEnumerator SecondBattle();
    ScriptRuntime::IEnumerator CoinCountUp();

    bool SourceFlag;
    int32_t ModeKey;
    ScriptRuntime::Ref<NuvroEngine::Component> Mover;
    ScriptRuntime::Ref<Sprite2DToolkit::BarComponent> XpBar;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> FirstBattleButton;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> SecondBattleButton;
    ScriptRuntime::Ref<NuvroEngine::GameObject> MenuObjectA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> MenuObjectB;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Header;
    ScriptRuntime::Ref<RichText::RichTextBase> CoinsLabel;
    ScriptRuntime::Ref<NuvroEngine::GameObject> ResultPanel;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> FadeOverlay;
    ScriptRuntime::Ref<NuvroEngine::GameObject> LockOverlay;
    ScriptRuntime::Ref<NuvroEngine::GameObject> ZoomTarget;
    ScriptRuntime::Ref<NuvroEngine::Animator> FirstBattleAnimator;
    ScriptRuntime::Ref<NuvroEngine::Animator> SecondBattleAnimator;
    float BarFullWidth;
    int32_t ShownXp;
    int32_t ShownCoins;
    bool Leaving;
    bool XpFillRunning;
    ScriptRuntime::Ref<NuvroEngine::Object> CoinsParticleSystem;
    ScriptRuntime::Ref<LevelTier> TopTier;
    bool CoinsCountStarted;
    float BarScale;

private:
    bool Counts(const LevelTier& tier, int32_t level) const;
    void StartLeaving(const char* sequence);
    ScriptRuntime::IEnumerator ComputerBattle(bool second);
};
} // namespace Game::Figures
