// The battle rules' content: one rule asset per manifest line in a catalogue at the path the
// rules load it from, and the prefabs of the hazard, the fuse bomb (a toolkit sprite whose
// colour the flashing sets) and its explosion. The manifest's lines:
//   rules.rule = <id> <kind> <offered 1/0> <cooldown> <interval> <value a> <value b> <count> <icon>
// with the rule's name and description keys "rule_name_<id>" and "rule_text_<id>".

#include <sstream>
#include <string>

#include "Game/Battle/Rules/BattleRuleCatalog.h"
#include "Game/Battle/Rules/BattleRuleDriver.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using ScriptRuntime::Ref;
using Game::Battle::BattleRule;

Ref<BattleRule> WriteRule(GameContentWriter& writer, const std::string& line)
{
    std::istringstream fields(line);
    int32_t id = 0, kind = 0, offered = 0, cooldown = 0, count = 0;
    float interval = 0.0f, valueA = 0.0f, valueB = 0.0f;
    std::string icon, extra;
    if (!(fields >> id >> kind >> offered >> cooldown >> interval >> valueA >> valueB >> count >> icon) || fields >> extra)
    {
        writer.Fail("rules.rule \"" + line + "\" is not \"id kind offered cooldown interval value-a value-b count icon\"");
        return nullptr;
    }
    Ref<BattleRule> rule = writer.NewAsset<BattleRule>("Config/BattleRules/Rule" + std::to_string(id));
    if (rule == nullptr)
        return nullptr;
    rule->Id = id;
    rule->Kind = kind;
    rule->Offered = offered != 0;
    rule->RepeatCooldown = cooldown;
    rule->IconName = System::String::New(icon);
    rule->NameKey = System::String::New("rule_name_" + std::to_string(id));
    rule->DescriptionKey = System::String::New("rule_text_" + std::to_string(id));
    for (const Ref<Game::Battle::BattleRuleSettings>& settings : {rule->Settings, rule->AlternateSettings})
    {
        settings->Interval = interval;
        settings->ValueA = valueA;
        settings->ValueB = valueB;
        settings->Count = count;
    }
    return rule;
}

void WriteRulePrefabs(GameContentWriter& writer)
{
    writer.NewPrefab(Game::Battle::BattleRuleDriver::kHazardPath);
    if (Ref<NuvroEngine::GameObject> bomb = writer.NewPrefab(Game::Battle::BattleRuleDriver::kBombPath))
        bomb->AddComponent<Sprite2DToolkit::SpriteComponent>();
    writer.NewPrefab(Game::Battle::BattleRuleDriver::kExplosionPath);
}
} // namespace

void WriteRulesContent(GameContentWriter& writer)
{
    Ref<Game::Battle::BattleRuleCatalog> catalog = writer.NewAsset<Game::Battle::BattleRuleCatalog>(Game::Battle::BattleRuleCatalog::kResourcePath);
    if (catalog == nullptr)
        return;
    catalog->OnEnable();
    for (const std::string& line : writer.Manifest().List("rules.rule"))
        if (Ref<BattleRule> rule = WriteRule(writer, line))
        {
            catalog->Rules->Add(rule);
            writer.LoadFirst(catalog.Get(), rule.Get());
        }
    WriteRulePrefabs(writer);
}
