/*
 * Turns the saved versus level and the installed tier table into the hub's title, icon, experience
 * threshold and reward preview, and handles its buttons. Tier lookups go through Tiers(), and
 * without a table they fall back to defaults. The threshold and the reward preview also depend on
 * TopTier, so FindTopTier must run before them for a level above the last tier to resolve. The
 * handlers that leave the screen share the Leaving flag, and the longer sequences are coroutines
 * started by name.
 */
#include "Game/Figures/Versus/VersusHubScreen.h"

#include <algorithm>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Figures/Versus/VersusBattleState.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
// Raised by LeaveToPreviousScene and lowered only by ResetStatics; reading it does not clear it.
bool s_ReturningFromHub = false;

Ref<LevelTierTable::TierList> Tiers()
{
    Ref<LevelTierTable> table = LevelTierTable::Current();
    // A missing table and a table without a list both come out as null, so callers need one test.
    return table != nullptr ? table->Tiers : Ref<LevelTierTable::TierList>();
}

bool HasText(const Ref<System::String>& text)
{
    return text.Get() != nullptr && text->Length() > 0;
}
} // namespace

int32_t VersusHubScreen::GetPlayerLevel()
{
    return SaveSystem::GetIntOrDefault(kLevelKey, 1);
}

Ref<System::String> VersusHubScreen::GetTierTitle()
{
    Ref<System::String> title = System::String::New(kDefaultTierTitle);
    const int32_t level = GetPlayerLevel();
    // A later match overwrites an earlier one and MaxLevel is not consulted, so tiers must be
    // listed by rising MinLevel. With tiers 1-4, 5-9 and 12-15, level 10 lies in a gap and keeps
    // the title of 5-9.
    if (Ref<LevelTierTable::TierList> tiers = Tiers(); tiers != nullptr)
        for (int32_t i = 0; i < tiers->Count(); ++i)
            if (const Ref<LevelTier>& tier = (*tiers.Get())[i]; tier != nullptr && tier->Enabled && tier->MinLevel <= level)
                title = System::String::New(Game::Core::LocalizationService::GetText(HasText(tier->TitleKey) ? tier->TitleKey->ToUtf8() : std::string()));
    return title;
}

Ref<System::String> VersusHubScreen::GetTierIconName()
{
    Ref<System::String> icon = System::String::New(kDefaultTierIcon);
    const int32_t level = GetPlayerLevel();
    // Selects by the same rule as GetTierTitle. The default remains only when no tier matches; a
    // matching tier's IconName is taken as it is, even if null.
    if (Ref<LevelTierTable::TierList> tiers = Tiers(); tiers != nullptr)
        for (int32_t i = 0; i < tiers->Count(); ++i)
            if (const Ref<LevelTier>& tier = (*tiers.Get())[i]; tier != nullptr && tier->Enabled && tier->MinLevel <= level)
                icon = tier->IconName;
    return icon;
}

bool VersusHubScreen::IsTierStartLevel(int32_t level)
{
    // Only the exact first level of an enabled tier counts: for a tier 5-9, level 5 gives true and
    // level 6 gives false.
    if (Ref<LevelTierTable::TierList> tiers = Tiers(); tiers != nullptr)
        for (int32_t i = 0; i < tiers->Count(); ++i)
            if (const Ref<LevelTier>& tier = (*tiers.Get())[i]; tier != nullptr && tier->Enabled && tier->MinLevel == level)
                return true;
    return false;
}

bool VersusHubScreen::ReturningFromHub()
{
    return s_ReturningFromHub;
}

void VersusHubScreen::ResetStatics()
{
    s_ReturningFromHub = false;
}

void VersusHubScreen::ctor()
{
    BarFullWidth = 244.0f;
    BarScale = 1.0f;
}

void VersusHubScreen::FindTopTier()
{
    // Starting from null lets this run again after another table is installed. Enabled is not
    // consulted here or in Counts, unlike in the title and icon lookups.
    TopTier = nullptr;
    if (Ref<LevelTierTable::TierList> tiers = Tiers(); tiers != nullptr)
        for (int32_t i = 0; i < tiers->Count(); ++i)
            if (const Ref<LevelTier>& tier = (*tiers.Get())[i]; tier != nullptr && (TopTier == nullptr || tier->MaxLevel >= TopTier->MaxLevel))
                TopTier = tier;
}

bool VersusHubScreen::Counts(const LevelTier& tier, int32_t level) const
{
    if (tier.Contains(level))
        return true;
    // Compares addresses, so only the very tier found by FindTopTier is open-ended. With a top
    // tier of 10-20, level 25 fails the range test but counts here. While TopTier is null, only
    // the range test can succeed.
    return TopTier.Get() == &tier && level >= tier.MaxLevel;
}

Ref<LevelTier> VersusHubScreen::TierForLevel(int32_t level)
{
    // Where ranges overlap, the earliest in the list wins, the reverse of the title and icon
    // lookups.
    if (Ref<LevelTierTable::TierList> tiers = Tiers(); tiers != nullptr)
        for (int32_t i = 0; i < tiers->Count(); ++i)
            if (const Ref<LevelTier>& tier = (*tiers.Get())[i]; tier != nullptr && Counts(*tier.Get(), level))
                return tier;
    return nullptr;
}

bool VersusHubScreen::UpdateLevelLock()
{
    const bool open = SaveSystem::GetInt(kLevelKey) >= kUnlockLevel;
    if (LockOverlay != nullptr)
        LockOverlay->SetActive(!open);
    // The button is only ever disabled here. Once the level is reached its state is left as it
    // was, so enabling it is up to other code.
    if (!open && SecondBattleButton != nullptr)
        SecondBattleButton->set_enabled(false);
    return open;
}

int32_t VersusHubScreen::GetXpThreshold()
{
    Ref<LevelTier> tier = TierForLevel(GetPlayerLevel());
    return tier != nullptr ? tier->XpPerLevel : kFallbackXpThreshold;
}

Ref<System::String> VersusHubScreen::GetNextRewardIconName()
{
    const char* icon = kDefaultRewardIcon;
    const int32_t level = GetPlayerLevel();
    // Scans all rewards of all tiers that count, and the last one that decides wins.
    // PassThroughFlag is tested first, so it outranks PickRandomOption within one reward, and a
    // reward with neither leaves the icon unchanged. A random reward followed by a pass-through
    // one ends on the default icon; in the opposite order the random icon stays.
    if (Ref<LevelTierTable::TierList> tiers = Tiers(); tiers != nullptr)
        for (int32_t i = 0; i < tiers->Count(); ++i)
        {
            const Ref<LevelTier>& tier = (*tiers.Get())[i];
            if (tier == nullptr || !Counts(*tier.Get(), level) || tier->Rewards == nullptr)
                continue;
            for (int32_t r = 0; r < tier->Rewards->Count(); ++r)
            {
                const Ref<TierReward>& reward = (*tier->Rewards.Get())[r];
                if (reward == nullptr || reward->Type != TierReward::kFigure || reward->Figure == nullptr)
                    continue;
                if (reward->Figure->PassThroughFlag)
                    icon = kDefaultRewardIcon;
                else if (reward->Figure->PickRandomOption)
                    icon = kRandomFigureRewardIcon;
            }
        }
    return System::String::New(icon);
}

float VersusHubScreen::BarWidthFor(int32_t xp, int32_t threshold) const
{
    // A threshold of zero or less gives a full bar and avoids the division. The casts matter, as
    // integer division would give 0 until the threshold is reached: 125 of 500 is 0.25, or 61 of
    // the full width of 244.
    const float fraction = threshold > 0 ? std::min(1.0f, static_cast<float>(xp) / static_cast<float>(threshold)) : 1.0f;
    return fraction * BarFullWidth;
}

void VersusHubScreen::StartXpFill()
{
    if (!XpFillRunning)
        StartCoroutine(System::String::New(kXpFillSequence));
}

void VersusHubScreen::OnParticleFinished(Ref<NuvroEngine::Object> system)
{
    // The null tests come first because two null pointers would otherwise compare as a match. The
    // flag is set before the coroutine starts, so a repeated finish event cannot begin a second
    // count.
    if (system == nullptr || CoinsParticleSystem == nullptr || system.Get() != CoinsParticleSystem.Get() || CoinsCountStarted)
        return;
    CoinsCountStarted = true;
    StartCoroutine(System::String::New(kCoinCountUpSequence));
}

void VersusHubScreen::ContinueFromResults()
{
    StartCoroutine(System::String::New(kCloseResultsSequence));
}

void VersusHubScreen::StartLeaving(const char* sequence)
{
    if (Leaving)
        return;
    // Set before the coroutine starts, so a press of any leaving button while the sequence plays
    // is ignored.
    Leaving = true;
    StartCoroutine(System::String::New(sequence));
}

void VersusHubScreen::StartFirstBattle()
{
    StartLeaving(kFirstBattleSequence);
}

void VersusHubScreen::StartSecondBattle()
{
    StartLeaving(kSecondBattleSequence);
}

void VersusHubScreen::OpenLoadoutHub()
{
    if (Leaving)
        return;
    Leaving = true;
    // The shared battle state and the return flag are settled before the load is requested, so the
    // next scene cannot see leftovers from the last battle.
    VersusBattleState::ClearBattle();
    Game::Collection::LoadoutHubScreen::ReturnToMainScene = true;
    Game::FrontEnd::SceneLoader::LoadScene(kLoadoutHubScene);
}

void VersusHubScreen::LeaveToPreviousScene()
{
    if (Leaving)
        return;
    Leaving = true;
    VersusBattleState::ClearBattle();
    // Raised before the load, so the previous scene can already read it through ReturningFromHub
    // when it comes up.
    s_ReturningFromHub = true;
    Game::FrontEnd::SceneLoader::LoadScene(Game::FrontEnd::SceneLoader::PreviousScene());
}

void VersusHubScreen::set_BarScale(float value)
{
    if (value == BarScale)
        return;
    // Stored even without a bar, so the scale is kept either way.
    BarScale = value;
    if (XpBar == nullptr)
        return;
    const float widest = BarFullWidth * BarScale;
    // Only ever shortens the bar. At scale 0.5 the widest is 122, so a bar of 200 is cut to 122,
    // and going back to 1 does not lengthen it again.
    if (XpBar->Bar().Length() > widest)
        XpBar->Bar().SetLength(widest);
}

void VersusHubScreen::Update()
{
    if (XpBar != nullptr)
    {
        Sprite2D::Bar& bar = XpBar->Bar();
        Sprite2D::Borders borders = bar.GetBorders();
        // Chosen anew on each update because the bar's length changes as it fills: a bar of 61
        // takes the narrow borders, one of 70 the wide ones. The borders are read first so that
        // only left and right change.
        const bool wide = bar.Length() >= kWideBarWidth;
        borders.left = wide ? kWideBorderLeft : kNarrowBorderLeft;
        borders.right = wide ? kWideBorderRight : kNarrowBorderRight;
        bar.SetBorders(borders);
    }
    if (ResultPanel != nullptr)
    {
        Ref<NuvroEngine::Transform> panel = ResultPanel->transform();
        NuvroEngine::Vector3 position = panel->position();
        // Only the height is pinned, and x and z keep their current values. A height set elsewhere
        // lasts until the next update.
        position.y = kResultPanelY;
        panel->set_position(position);
    }
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::VersusHubScreen, NuvroEngine::NovaBehaviour, "Game.Figures.dll", "Game.Figures", "VersusHubScreen")
{
    using Game::Figures::VersusHubScreen;
    c.Field("SourceFlag", &VersusHubScreen::SourceFlag);
    c.Field("ModeKey", &VersusHubScreen::ModeKey);
    c.Field("Mover", &VersusHubScreen::Mover);
    c.Field("XpBar", &VersusHubScreen::XpBar);
    c.Field("FirstBattleButton", &VersusHubScreen::FirstBattleButton);
    c.Field("SecondBattleButton", &VersusHubScreen::SecondBattleButton);
    c.Field("MenuObjectA", &VersusHubScreen::MenuObjectA);
    c.Field("MenuObjectB", &VersusHubScreen::MenuObjectB);
    c.Field("Header", &VersusHubScreen::Header);
    c.Field("CoinsLabel", &VersusHubScreen::CoinsLabel);
    c.Field("ResultPanel", &VersusHubScreen::ResultPanel);
    c.Field("FadeOverlay", &VersusHubScreen::FadeOverlay);
    c.Field("LockOverlay", &VersusHubScreen::LockOverlay);
    c.Field("ZoomTarget", &VersusHubScreen::ZoomTarget);
    c.Field("FirstBattleAnimator", &VersusHubScreen::FirstBattleAnimator);
    c.Field("SecondBattleAnimator", &VersusHubScreen::SecondBattleAnimator);
    c.Field("BarFullWidth", &VersusHubScreen::BarFullWidth);
    c.Field("ShownXp", &VersusHubScreen::ShownXp);
    c.Field("ShownCoins", &VersusHubScreen::ShownCoins);
    c.Field("Leaving", &VersusHubScreen::Leaving);
    c.Field("XpFillRunning", &VersusHubScreen::XpFillRunning);
    c.Field("CoinsParticleSystem", &VersusHubScreen::CoinsParticleSystem);
    c.Field("TopTier", &VersusHubScreen::TopTier);
    c.Field("CoinsCountStarted", &VersusHubScreen::CoinsCountStarted);
    c.Field("BarScale", &VersusHubScreen::BarScale);
    c.Method("ctor", &VersusHubScreen::ctor);
    c.Method("Update", &VersusHubScreen::Update);
    c.Method("StartFirstBattle", &VersusHubScreen::StartFirstBattle);
    c.Method("StartSecondBattle", &VersusHubScreen::StartSecondBattle);
    c.Method("OpenLoadoutHub", &VersusHubScreen::OpenLoadoutHub);
    c.Method("LeaveToPreviousScene", &VersusHubScreen::LeaveToPreviousScene);
    c.Method("ContinueFromResults", &VersusHubScreen::ContinueFromResults);
    c.Method("OnParticleFinished", &VersusHubScreen::OnParticleFinished);
    // These three names must equal the sequence constants handed to StartCoroutine, so a rename
    // has to change both.
    c.Method("FirstBattle", &VersusHubScreen::FirstBattle);
    c.Method("SecondBattle", &VersusHubScreen::SecondBattle);
    c.Method("CoinCountUp", &VersusHubScreen::CoinCountUp);
}
