/*
 * Runs one spin from the wheel's filling to the chosen rule's effects. Start fills the wheel
 * through BuildCandidates and then starts SpinRoutine, which may take a floor's preset, waits for
 * the tap and calls Settle. Settle reads the result back from the wheel's shown icon, so a preset
 * works by replacing that icon first. The outcome goes to the static BattleRuleState and to the
 * current battle set-up. The spin counter in the save data links the steps: BuildCandidates
 * advances it, and Settle stores it as the chosen rule's last pick.
 */
#include "Game/Battle/Rules/BattleRuleRoulette.h"

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/Rules/BattleRuleCatalog.h"
#include "Game/Battle/Rules/BattleRuleState.h"
#include "Game/Battle/Rules/RuleIntroPanel.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Tower/TowerFloor.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
using Game::Figures::SaveSystem;

namespace
{
// The loop key does two jobs: it makes the sound loop and becomes the id under which Settle stops
// it. A null key plays the sound once.
void PlayRouletteSound(const char* name, const char* loopKey)
{
    Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance();
    if (sounds == nullptr)
        return;
    Game::Core::SoundPlayRequest request;
    request.name = name;
    request.group = Game::Core::SoundGroup::EffectsGroup;
    if (loopKey != nullptr)
    {
        request.id = loopKey;
        request.loop = true;
    }
    sounds->Play(request);
}

// n − w as the counter's 32-bit arithmetic gives it.
int32_t WrappedDifference(int32_t n, int32_t w)
{
    // Subtracting as unsigned keeps an overflow defined, where signed overflow would not be. For n
    // = 9 and w = 7 it gives 2; after the counter restarts, n = 0 and w = 2147483637 give
    // -2147483637, which no cooldown of 0 or more lies below.
    return static_cast<int32_t>(static_cast<uint32_t>(n) - static_cast<uint32_t>(w));
}
} // namespace

const std::set<int32_t>& BattleRuleRoulette::ExcludedKinds()
{
    static const std::set<int32_t> excluded{static_cast<int32_t>(BattleRuleKind::AdvantageLock)};
    return excluded;
}

// Gives null when there is no catalogue, no icon name or no match, and Settle treats all three as
// no rule chosen.
Ref<BattleRule> BattleRuleRoulette::FindRuleByIcon(const Ref<System::String>& iconName)
{
    Ref<BattleRuleCatalog> catalog = BattleRuleCatalog::Current();
    return catalog != nullptr ? catalog->FindByIcon(iconName.Get()) : nullptr;
}

void BattleRuleRoulette::Start()
{
    for (const Ref<RichText::RichTextBase>& text : {NameText, DescriptionText})
        if (text != nullptr)
            text->set_text(System::String::New(""));
    // The wheel has to be filled before the routine starts it cycling.
    BuildCandidates();
    StartCoroutine(SpinRoutine());
}

// Each call with a wheel spends one spin, whether or not a rule is picked later, so calling it
// twice ages the cooldowns by two.
void BattleRuleRoulette::BuildCandidates()
{
    if (Wheel == nullptr)
        return;
    Wheel->Names->Clear();
    const int32_t counter = SaveSystem::GetInt(kSpinCounterKey);
    // The addition is unsigned so that it cannot overflow as a signed one. A stored 2147483636
    // gives 2147483637, which is still allowed; a stored 2147483637 gives one more and restarts at
    // 0.
    int32_t n = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
    if (n > kCounterLimit)
        n = 0;
    // Saved before the catalogue is checked, because Settle reads this same number back as the
    // pick's spin.
    SaveSystem::SetInt(kSpinCounterKey, n);
    Ref<BattleRuleCatalog> catalog = BattleRuleCatalog::Current();
    if (catalog == nullptr || catalog->Rules == nullptr)
        return;
    int32_t offered = 0;
    for (const Ref<BattleRule>& rule : *catalog->Rules.Get())
        if (rule != nullptr && rule->Offered)
            ++offered;
    for (const Ref<BattleRule>& rule : *catalog->Rules.Get())
    {
        if (rule == nullptr || !rule->Offered || ExcludedKinds().count(rule->Kind) != 0)
            continue;
        const std::string key = LastPickKey(rule->Id);
        const bool picked = SaveSystem::HasKey(key);
        const int32_t w = picked ? SaveSystem::GetInt(key) : 0;
        // A rule goes on the wheel if it was never picked, if more spins than its cooldown have
        // passed, or if it is the only one offered. Picked at 7 with cooldown 1, it is off at 8 (1
        // > 1 fails) and back at 9. The last condition covers the restart at 0, where the
        // difference to an old pick is usually negative: cooldowns below 2 are let through.
        if (!picked || WrappedDifference(n, w) > rule->RepeatCooldown || offered == 1 || (n == 0 && rule->RepeatCooldown < 2))
            Wheel->Names->Add(rule->IconName);
    }
}

// A tower battle's preset: one of the floor's rules, drawn when the floor offers more than one.
void BattleRuleRoulette::TakeFloorRule()
{
    Ref<Game::Tower::TowerFloor> floor = Game::Tower::TowerFloor::Current();
    Ref<BattleRuleCatalog> catalog = BattleRuleCatalog::Current();
    // With no rule or a single one on the floor nothing is drawn, and whatever the rule state
    // already holds stays.
    if (floor == nullptr || floor->RuleIds == nullptr || floor->RuleIds->Count() <= 1 || catalog == nullptr)
        return;
    Ref<BattleRuleCatalog::RuleList> rules = catalog->RulesWithIds(*floor->RuleIds.Get());
    if (rules->Count() == 0)
        return;
    const int32_t index = NuvroEngine::Random::Range(0, rules->Count());
    Ref<BattleRule> rule = (*rules.Get())[index];
    // An id the catalogue lacks counts as no preset: the wheel decides.
    if (rule == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(kMissingFloorRuleText + std::to_string((*floor->RuleIds.Get())[index])));
        return;
    }
    BattleRuleState::RuleNumber = rule->Kind;
    BattleRuleState::Rule = rule;
}

// Each co_yield hands control back to the engine, so the battle set-up can change between the
// steps.
ScriptRuntime::IEnumerator BattleRuleRoulette::SpinRoutine()
{
    if (BattleManager::CurrentSetup() == nullptr)
        co_return;
    if (BattleRuleState::Active && BattleRuleState::Pending && BattleRuleState::StartWithBattle)
        TakeFloorRule();
    Spinning = true;
    if (Wheel != nullptr)
        Wheel->StartCycling();
    // Taps during the wind-up are not read; the polling starts only after it.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kWindUpSeconds);
    PlayRouletteSound(kSpinSound, kSpinLoopKey);
    // Asks once per frame, since a button press is reported only in the frame it happens.
    while (!NuvroEngine::Input::GetMouseButtonDown(0))
        co_yield nullptr;
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(NuvroEngine::Random::Range(0.1f, 0.3f));
    // Checked again because the waits span many frames and Settle uses the set-up without a null
    // check.
    if (BattleManager::CurrentSetup() == nullptr)
        co_return;
    Settle();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kShownSeconds);
    Spinning = false;
}

void BattleRuleRoulette::Settle()
{
    if (Wheel != nullptr)
        Wheel->StopCycling();
    Ref<BattleRuleCatalog> catalog = BattleRuleCatalog::Current();
    // The preset's icon must be put on the wheel after the cycling stops and before ShownName is
    // read below. A number that names no rule leaves the wheel's own icon in place.
    if (BattleRuleState::Active && catalog != nullptr && Wheel != nullptr)
        if (Ref<BattleRule> preset = catalog->FindById(BattleRuleState::RuleNumber))
            Wheel->SetSpriteName(preset->IconName);
    if (StopAnimator != nullptr)
        StopAnimator->Play(System::String::New(kStopState));
    // Stop is called on the concrete player, so with no player, or another implementation of the
    // interface, the cast gives null and the step is skipped.
    if (auto* player = dynamic_cast<Game::Core::SoundPlayer*>(Game::Core::ISoundPlayer::Instance()))
        player->Stop(kSpinLoopKey);
    PlayRouletteSound(kStopSound, nullptr);

    Ref<BattleRule> rule = Wheel != nullptr ? FindRuleByIcon(Wheel->ShownName()) : nullptr;
    // Written even when null, so that a rule left from an earlier battle does not stay in force.
    BattleRuleState::Rule = rule;
    if (rule == nullptr)
        return;
    BattleRuleState::Settings = BattleRuleState::UseAlternateSettings ? rule->AlternateSettings : rule->Settings;
    Ref<BattleSetup> setup = BattleManager::CurrentSetup();
    if (BattleRuleState::Settings != nullptr)
    {
        setup->m_ValueA = BattleRuleState::Settings->MatchValueA;
        setup->m_ValueB = BattleRuleState::Settings->MatchValueB;
    }
    // Stores the counter of this spin, so the next BuildCandidates sees a difference of 1 and any
    // cooldown of 1 or more holds the rule back.
    SaveSystem::SetInt(LastPickKey(rule->Id), SaveSystem::GetInt(kSpinCounterKey));
    if (NameText != nullptr)
        NameText->set_text(System::String::New(Game::Core::LocalizationService::GetText(System::String::Utf8Of(rule->NameKey))));
    if (DescriptionText != nullptr)
        DescriptionText->set_text(System::String::New(Game::Core::LocalizationService::GetText(System::String::Utf8Of(rule->DescriptionKey))));
    if (Panel == nullptr)
        return;
    // Kinds without a case of their own just get their slots refilled.
    switch (static_cast<BattleRuleKind>(rule->Kind))
    {
    case BattleRuleKind::RandomTeam: Panel->ShowRandomTeam(); break;
    case BattleRuleKind::LoneOpponent:
        setup->m_TextB = System::String::New(kLoneOpponentVariant);
        Panel->ShowLoneOpponent();
        break;
    case BattleRuleKind::AdvantageLock: Panel->ShowNothing(); break;
    default: Panel->RefillSlots(); break;
    }
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::BattleRuleRoulette, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "BattleRuleRoulette")
{
    using Game::Battle::BattleRuleRoulette;
    c.Field("NameText", &BattleRuleRoulette::NameText);
    c.Field("DescriptionText", &BattleRuleRoulette::DescriptionText);
    c.Field("Wheel", &BattleRuleRoulette::Wheel);
    c.Field("Panel", &BattleRuleRoulette::Panel);
    c.Field("StopAnimator", &BattleRuleRoulette::StopAnimator);
    c.Field("Spinning", &BattleRuleRoulette::Spinning);
    c.Method("Start", &BattleRuleRoulette::Start);
    c.Method("BuildCandidates", &BattleRuleRoulette::BuildCandidates);
}
