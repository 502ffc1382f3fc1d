#pragma once
// The battle rules of the game in one configuration asset, loaded from the resources on
// first use (a test sets its own).

#include <cstdint>

#include "Game/Battle/Rules/BattleRule.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Battle
{
class BattleRuleCatalog : public NuvroEngine::ScriptableObject
{
public:
    using RuleList = System::Collections::Generic::List<ScriptRuntime::Ref<BattleRule>>;
    using IdList = System::Collections::Generic::List<int32_t>;

    static constexpr const char* kResourcePath = "Config/BattleRuleCatalog";

    // The catalogue in use: the one set, else the resource (loaded once); none when there
    // is neither.
    static ScriptRuntime::Ref<BattleRuleCatalog> Current();
    static void SetCurrent(ScriptRuntime::Ref<BattleRuleCatalog> catalog);
    static void ResetStatics();

    // An asset saved without a list gets an empty one.
    void OnEnable();

    // The first rule with the id, or none.
    ScriptRuntime::Ref<BattleRule> FindById(int32_t id) const;
    // For each id in order the first rule with it, none where there is none.
    ScriptRuntime::Ref<RuleList> RulesWithIds(IdList& ids) const;
    // The first rule whose icon is the sprite name, or none.
    ScriptRuntime::Ref<BattleRule> FindByIcon(const System::String* iconName) const;

    ScriptRuntime::Ref<RuleList> Rules;
};
} // namespace Game::Battle
