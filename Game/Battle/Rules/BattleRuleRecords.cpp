// The rule records' construction, the catalogue's look-ups and their script registrations.

#include "Game/Battle/Rules/BattleRule.h"
#include "Game/Battle/Rules/BattleRuleCatalog.h"
#include "Game/Battle/Rules/BattleRuleSettings.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

namespace
{
// The reference and the flag form one state: a null catalogue with the flag false means no load
// was tried yet, while null with the flag true means a load or SetCurrent gave nothing. The flag
// is what stops a failed load from being repeated on every call.
Ref<BattleRuleCatalog> s_CurrentRuleCatalog;
bool s_RuleCatalogLoaded = false;
} // namespace

// These defaults hold for any settings object nobody fills in. MatchValueA and MatchValueB start
// at 50 and 100, and the roulette copies them into the battle set-up, so changing them here
// changes battles whose rule keeps its defaults.
void BattleRuleSettings::ctor()
{
    Interval = 1.0f;
    ValueA = 0.0f;
    ValueB = 1.0f;
    Count = 0;
    IntC = 0;
    IntD = 0;
    MatchValueA = 50;
    CurrencyReward = 100;
    MatchValueB = 100;
    PointsReward = 100;
}

// Id starts at -1 and IconName at null, so a rule that was never filled in is passed over by
// FindByIcon and matches FindById only for -1.
void BattleRule::ctor()
{
    IconName = nullptr;
    Reserved = 0;
    Offered = false;
    RepeatCooldown = 1;
    Id = -1;
    DisplayName = System::String::New("");
    NameKey = System::String::New("");
    Description = System::String::New("");
    DescriptionKey = System::String::New("");
    Kind = 0;
    // Each rule gets two settings objects of its own, so tuning one set leaves the other, and
    // other rules, unchanged.
    AlternateSettings = ScriptRuntime::New<BattleRuleSettings>();
    Settings = ScriptRuntime::New<BattleRuleSettings>();
}

// Loads on the first call and answers from the cache afterwards. The result can be null, so
// callers have to check it.
Ref<BattleRuleCatalog> BattleRuleCatalog::Current()
{
    if (s_CurrentRuleCatalog == nullptr && !s_RuleCatalogLoaded)
    {
        // Raised before the load, so a call to Current() made while the resource is loading
        // returns null instead of starting a second load.
        s_RuleCatalogLoaded = true;
        s_CurrentRuleCatalog = NuvroEngine::Resources::Load<BattleRuleCatalog>(System::String::New(kResourcePath));
    }
    return s_CurrentRuleCatalog;
}

// Setting null also counts as loaded: Current() then returns null without touching the resources
// until ResetStatics is called.
void BattleRuleCatalog::SetCurrent(Ref<BattleRuleCatalog> catalog)
{
    s_CurrentRuleCatalog = std::move(catalog);
    s_RuleCatalogLoaded = true;
}

// Both statics go back together. Clearing the reference alone would leave Current() returning null
// for good, as the flag would still block the load.
void BattleRuleCatalog::ResetStatics()
{
    s_CurrentRuleCatalog = nullptr;
    s_RuleCatalogLoaded = false;
}

void BattleRuleCatalog::OnEnable()
{
    // A list that is already there is kept; only a missing one is replaced with an empty one.
    if (Rules == nullptr)
        Rules = ScriptRuntime::New<RuleList>();
}

// Walks the list in order and skips null entries, so when two rules share an id the earlier one
// wins. An unknown id or a missing list gives null.
Ref<BattleRule> BattleRuleCatalog::FindById(int32_t id) const
{
    if (Rules == nullptr)
        return nullptr;
    for (const Ref<BattleRule>& rule : *Rules.Get())
        if (rule != nullptr && rule->Id == id)
            return rule;
    return nullptr;
}

// The result has one entry per id, in the same order, with null for an id the catalogue lacks.
// With only rule 3 present, the ids 3, 77, 3 give rule 3, null, rule 3. TakeFloorRule relies on
// this to find the id behind a null entry by its index, so nulls must not be dropped here.
Ref<BattleRuleCatalog::RuleList> BattleRuleCatalog::RulesWithIds(IdList& ids) const
{
    Ref<RuleList> found = ScriptRuntime::New<RuleList>();
    for (int32_t id : ids)
        found->Add(FindById(id));
    return found;
}

// Compares the text of the names, not the string objects, so an equal name held in another string
// still matches. The first match wins; rules that share an icon cannot be told apart this way.
Ref<BattleRule> BattleRuleCatalog::FindByIcon(const System::String* iconName) const
{
    if (Rules == nullptr || iconName == nullptr)
        return nullptr;
    for (const Ref<BattleRule>& rule : *Rules.Get())
        if (rule != nullptr && rule->IconName != nullptr && rule->IconName->View() == iconName->View())
            return rule;
    return nullptr;
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::BattleRuleSettings, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "BattleRuleSettings")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Battle::BattleRuleSettings;
    c.Field("Interval", &BattleRuleSettings::Interval);
    c.Field("ValueA", &BattleRuleSettings::ValueA);
    c.Field("ValueB", &BattleRuleSettings::ValueB);
    c.Field("Count", &BattleRuleSettings::Count);
    c.Field("IntC", &BattleRuleSettings::IntC);
    c.Field("IntD", &BattleRuleSettings::IntD);
    c.Field("MatchValueA", &BattleRuleSettings::MatchValueA);
    c.Field("CurrencyReward", &BattleRuleSettings::CurrencyReward);
    c.Field("MatchValueB", &BattleRuleSettings::MatchValueB);
    c.Field("PointsReward", &BattleRuleSettings::PointsReward);
    c.Method("ctor", &BattleRuleSettings::ctor);
    c.Method("get_Interval", &BattleRuleSettings::get_Interval);
    c.Method("get_ValueA", &BattleRuleSettings::get_ValueA);
    c.Method("get_ValueB", &BattleRuleSettings::get_ValueB);
    c.Method("get_Count", &BattleRuleSettings::get_Count);
    c.Method("get_IntC", &BattleRuleSettings::get_IntC);
    c.Method("get_IntD", &BattleRuleSettings::get_IntD);
    c.Method("get_MatchValueA", &BattleRuleSettings::get_MatchValueA);
    c.Method("get_CurrencyReward", &BattleRuleSettings::get_CurrencyReward);
    c.Method("get_MatchValueB", &BattleRuleSettings::get_MatchValueB);
    c.Method("get_PointsReward", &BattleRuleSettings::get_PointsReward);
}

NUVRO_SCRIPT_CLASS(Game::Battle::BattleRule, NuvroEngine::ScriptableObject, "Game.Battle.dll", "Game.Battle", "BattleRule")
{
    using Game::Battle::BattleRule;
    c.Field("IconName", &BattleRule::IconName);
    c.Field("Reserved", &BattleRule::Reserved);
    c.Field("Offered", &BattleRule::Offered);
    c.Field("RepeatCooldown", &BattleRule::RepeatCooldown);
    c.Field("Id", &BattleRule::Id);
    c.Field("DisplayName", &BattleRule::DisplayName);
    c.Field("NameKey", &BattleRule::NameKey);
    c.Field("Description", &BattleRule::Description);
    c.Field("DescriptionKey", &BattleRule::DescriptionKey);
    c.Field("Kind", &BattleRule::Kind);
    c.Field("AlternateSettings", &BattleRule::AlternateSettings);
    c.Field("Settings", &BattleRule::Settings);
    c.Method("ctor", &BattleRule::ctor);
    c.Method("get_IconName", &BattleRule::get_IconName);
    c.Method("get_Offered", &BattleRule::get_Offered);
    c.Method("get_RepeatCooldown", &BattleRule::get_RepeatCooldown);
    c.Method("get_Id", &BattleRule::get_Id);
    c.Method("get_NameKey", &BattleRule::get_NameKey);
    c.Method("get_DescriptionKey", &BattleRule::get_DescriptionKey);
    c.Method("get_Kind", &BattleRule::get_Kind);
    c.Method("get_Settings", &BattleRule::get_Settings);
    c.Method("get_AlternateSettings", &BattleRule::get_AlternateSettings);
}

// Scripts get only OnEnable and FindById as methods; the static access and the other look-ups are
// reached from native code alone.
NUVRO_SCRIPT_CLASS(Game::Battle::BattleRuleCatalog, NuvroEngine::ScriptableObject, "Game.Battle.dll", "Game.Battle", "BattleRuleCatalog")
{
    using Game::Battle::BattleRuleCatalog;
    c.Field("Rules", &BattleRuleCatalog::Rules);
    c.Method("OnEnable", &BattleRuleCatalog::OnEnable);
    c.Method("FindById", &BattleRuleCatalog::FindById);
}
