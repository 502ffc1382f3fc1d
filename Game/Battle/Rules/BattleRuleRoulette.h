#pragma once
// The pre-battle roulette: a wheel that cycles through the icons of the rules on offer until
// the player taps, settles on one (a preset rule always wins), names and describes it,
// writes it into the rule state and adapts the coming battle for the rules that act before
// the fight. A spin counter in the save data keeps a just-chosen rule off the wheel for its
// cooldown.

#include <cstdint>
#include <set>
#include <string>

#include "Game/Battle/Rules/BattleRule.h"
#include "Game/Battle/Rules/SpriteNameCycler.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Battle
{
class RuleIntroPanel;

class BattleRuleRoulette : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kSpinCounterKey = "RuleRouletteSpins";
    static constexpr const char* kLastPickPrefix = "RuleRouletteLastPick";
    static constexpr const char* kSpinSound = "RouletteSpin";
    static constexpr const char* kSpinLoopKey = "rule_roulette_spin";
    static constexpr const char* kStopSound = "RouletteStop";
    static constexpr const char* kStopState = "Stop";
    static constexpr const char* kLoneOpponentVariant = "LoneOpponent";
    static constexpr const char* kMissingFloorRuleText = "BattleRuleRoulette: the floor names a rule the catalogue lacks, id ";
    // Past this the counter starts again at 0 (the largest 32-bit value less 10).
    static constexpr int32_t kCounterLimit = 2147483637;
    static constexpr float kWindUpSeconds = 1.0f;
    static constexpr float kShownSeconds = 0.1f;

    // Kinds never offered on the wheel; the advantage lock comes only as a preset.
    static const std::set<int32_t>& ExcludedKinds();
    static std::string LastPickKey(int32_t ruleId) { return kLastPickPrefix + std::to_string(ruleId); }
    // The first catalogue rule with the icon, or none.
    static ScriptRuntime::Ref<BattleRule> FindRuleByIcon(const ScriptRuntime::Ref<System::String>& iconName);

    void Start();
    // Counts the spin and fills the wheel with the icons of the rules on offer.
    void BuildCandidates();
    ScriptRuntime::IEnumerator SpinRoutine();

    ScriptRuntime::Ref<RichText::RichTextBase> NameText;
    ScriptRuntime::Ref<RichText::RichTextBase> DescriptionText;
    ScriptRuntime::Ref<SpriteNameCycler> Wheel;
    ScriptRuntime::Ref<RuleIntroPanel> Panel;
    ScriptRuntime::Ref<NuvroEngine::Animator> StopAnimator;
    bool Spinning;

private:
    void TakeFloorRule();
    void Settle();
};
} // namespace Game::Battle
