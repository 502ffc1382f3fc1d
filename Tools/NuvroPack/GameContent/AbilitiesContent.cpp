// The abilities' assets: the ability catalog with the definitions the manifest lists (each
// its own asset under Config/Abilities/, loaded with the catalog, in the manifest's order,
// so that of two with one id the first is found), a staged ability with its stage level
// among them.
//
// A link line "id linked-id" names the ability a linking one stands for. A share line
// "id share-kind" gives a share ability its kind, a use-limit line "id limit" the uses of a
// cycle, and an extra line "id kind apply-at-start chance" the extra effect (of that kind,
// applied at the use's start for 1, after its effect for 0) an ability carries. A
// behaviour line "id class" names the class that plays an ability, a hits line "id hits"
// its number of hits, a costume line "id costume" the costume it switches to, an icon line
// "id icon" the name of the icon sprite its marker shows. An
// own-status line "id status-kind status-id mode value-a object-a object-b" gives an
// ability the status fields it reads of itself ("-" for no text), an alternative-range
// line "id minimum maximum" its alternative amount range, a range-selector line "id
// selector" which of its ranges (or, for 2, which of its pickups) a use takes.
//
// A definition line is "id kind minimum maximum diminishes name...": the kind, the amount
// range and whether uses build a streak (1 or 0). A staged line is "id stage-time
// multiplier", naming a definition listed before it.
//
// The slot-collection line "path texture-name size-in-pixels" places the collection of the
// sprites the ability slots' frames and badges switch between.

#include <sstream>
#include <string>
#include <vector>

#include "Game/Abilities/AbilityBar.h"
#include "Game/Abilities/AbilityCatalog.h"
#include "Game/Abilities/AbilityExtra.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

// The status settings of the abilities that apply status effects (StatusEffectsContent.cpp).
void WriteStatusEffectSettings(GameContentWriter& writer, Game::Abilities::AbilityCatalog& catalog);
// The battle emotes' config (EmotesContent.cpp).
void WriteEmoteConfig(GameContentWriter& writer);

namespace
{
using Game::Abilities::AbilityCatalog;
using Game::Abilities::AbilityDefinition;
using ScriptRuntime::Ref;

Ref<AbilityDefinition> WriteDefinition(GameContentWriter& writer, const std::string& line, size_t index)
{
    std::istringstream fields(line);
    int32_t id = 0, kind = 0, minimum = 0, maximum = 0, diminishes = 1;
    std::string name;
    if (!(fields >> id >> kind >> minimum >> maximum >> diminishes) || !std::getline(fields >> std::ws, name) || name.empty())
    {
        writer.Fail("abilities.definition \"" + line + "\" is not \"id kind minimum maximum diminishes name\"");
        return nullptr;
    }
    Ref<AbilityDefinition> definition = writer.NewAsset<AbilityDefinition>("Config/Abilities/Ability" + std::to_string(index));
    if (definition.Get() == nullptr)
        return nullptr;
    definition->SetId(id);
    definition->m_Kind = kind;
    definition->m_AmountRange = Game::Abilities::IntRange(minimum, maximum);
    definition->m_Diminishes = diminishes != 0;
    definition->m_DisplayName = System::String::New(name);
    return definition;
}

void StageDefinition(GameContentWriter& writer, AbilityCatalog& catalog, const std::string& line)
{
    std::istringstream fields(line);
    int32_t id = 0;
    float stageTime = 0.0f, multiplier = 0.0f;
    if (!(fields >> id >> stageTime >> multiplier) || stageTime <= 0.0f)
    {
        writer.Fail("abilities.staged \"" + line + "\" is not \"id stage-time multiplier\" with a stage time above 0");
        return;
    }
    Ref<AbilityDefinition> definition = catalog.GetAbility(id);
    if (definition.Get() == nullptr)
    {
        writer.Fail("abilities.staged names the ability " + std::to_string(id) + ", which no abilities.definition lists");
        return;
    }
    definition->m_Stages->StageTime = stageTime;
    Ref<Game::Abilities::AbilityStageLevel> level = ScriptRuntime::New<Game::Abilities::AbilityStageLevel>();
    level->Multiplier = multiplier;
    definition->m_Stages->Levels->Add(level);
}
// "id linked-id": the ability (listed before) stands for the linked one.
void LinkDefinition(GameContentWriter& writer, AbilityCatalog& catalog, const std::string& line)
{
    std::istringstream fields(line);
    int32_t id = 0, linked = 0;
    Ref<AbilityDefinition> definition = fields >> id >> linked ? catalog.GetAbility(id) : nullptr;
    if (definition.Get() == nullptr || catalog.GetAbility(linked).Get() == nullptr)
    {
        writer.Fail("abilities.link \"" + line + "\" is not \"id linked-id\" of two listed abilities");
        return;
    }
    definition->m_StatusId = linked;
}
// The ability (listed before) that a line of the key names by its first field, with the
// line's further whole numbers; none and a failure when the line does not fit.
Ref<AbilityDefinition> NamedWithNumbers(GameContentWriter& writer, AbilityCatalog& catalog, const std::string& key, const std::string& line,
                                        const char* shape, std::vector<float>& numbers, size_t count)
{
    std::istringstream fields(line);
    int32_t id = 0;
    numbers.assign(count, 0.0f);
    bool read = static_cast<bool>(fields >> id);
    for (float& number : numbers)
        read = read && static_cast<bool>(fields >> number);
    Ref<AbilityDefinition> definition = read && (fields >> std::ws).eof() ? catalog.GetAbility(id) : nullptr;
    if (definition.Get() == nullptr)
        writer.Fail(key + " \"" + line + "\" is not \"" + shape + "\" of a listed ability");
    return definition;
}

// "id word": the ability (listed before) and the line's one further word.
Ref<AbilityDefinition> NamedWithWord(GameContentWriter& writer, AbilityCatalog& catalog, const std::string& key, const std::string& line, const char* shape,
                                     std::string& word)
{
    std::istringstream fields(line);
    int32_t id = 0;
    const bool read = static_cast<bool>(fields >> id >> word) && (fields >> std::ws).eof();
    Ref<AbilityDefinition> definition = read ? catalog.GetAbility(id) : nullptr;
    if (definition.Get() == nullptr)
        writer.Fail(key + " \"" + line + "\" is not \"" + shape + "\" of a listed ability");
    return definition;
}

void WriteBehaviourDetails(GameContentWriter& writer, AbilityCatalog& catalog)
{
    std::string word;
    std::vector<float> numbers;
    for (const std::string& line : writer.Manifest().List("abilities.behaviour"))
        if (Ref<AbilityDefinition> definition = NamedWithWord(writer, catalog, "abilities.behaviour", line, "id class", word))
            definition->m_BehaviourTypeName = System::String::New(word);
    for (const std::string& line : writer.Manifest().List("abilities.costume"))
        if (Ref<AbilityDefinition> definition = NamedWithWord(writer, catalog, "abilities.costume", line, "id costume", word))
            definition->m_StatusObjectA = System::String::New(word);
    for (const std::string& line : writer.Manifest().List("abilities.icon"))
        if (Ref<AbilityDefinition> definition = NamedWithWord(writer, catalog, "abilities.icon", line, "id icon", word))
            definition->m_IconName = System::String::New(word);
    for (const std::string& line : writer.Manifest().List("abilities.hits"))
        if (Ref<AbilityDefinition> definition = NamedWithNumbers(writer, catalog, "abilities.hits", line, "id hits", numbers, 1))
            definition->m_SecondMinimum = static_cast<int32_t>(numbers[0]);
}

// A text field of an own-status line: "-" stands for none.
ScriptRuntime::Ref<System::String> OwnText(const std::string& word)
{
    return word == "-" ? nullptr : System::String::New(word);
}

void WriteOwnStatus(GameContentWriter& writer, AbilityCatalog& catalog, const std::string& line)
{
    std::istringstream fields(line);
    int32_t id = 0, kind = 0, statusId = 0, mode = 0;
    float valueA = 0.0f;
    std::string objectA, objectB;
    const bool read = static_cast<bool>(fields >> id >> kind >> statusId >> mode >> valueA >> objectA >> objectB) && (fields >> std::ws).eof();
    Ref<AbilityDefinition> definition = read ? catalog.GetAbility(id) : nullptr;
    if (definition.Get() == nullptr)
    {
        writer.Fail("abilities.own-status \"" + line + "\" is not \"id status-kind status-id mode value-a object-a object-b\" of a listed ability");
        return;
    }
    definition->m_StatusKind = kind;
    definition->m_StatusId = statusId;
    definition->m_SecondMinimum = mode;
    definition->m_StatusValueA = valueA;
    definition->m_StatusObjectA = OwnText(objectA);
    definition->m_StatusObjectB = OwnText(objectB);
}

void WriteAbilityDetails(GameContentWriter& writer, AbilityCatalog& catalog)
{
    std::vector<float> numbers;
    for (const std::string& line : writer.Manifest().List("abilities.share"))
        if (Ref<AbilityDefinition> definition = NamedWithNumbers(writer, catalog, "abilities.share", line, "id share-kind", numbers, 1))
            definition->m_ShareKind = static_cast<int32_t>(numbers[0]);
    for (const std::string& line : writer.Manifest().List("abilities.use-limit"))
        if (Ref<AbilityDefinition> definition = NamedWithNumbers(writer, catalog, "abilities.use-limit", line, "id limit", numbers, 1))
            definition->m_UseLimit = static_cast<int32_t>(numbers[0]);
    for (const std::string& line : writer.Manifest().List("abilities.extra"))
        if (Ref<AbilityDefinition> definition =
                NamedWithNumbers(writer, catalog, "abilities.extra", line, "id kind apply-at-start chance", numbers, 3))
        {
            Ref<Game::Abilities::AbilityExtra> extra = ScriptRuntime::New<Game::Abilities::AbilityExtra>();
            extra->Kind = static_cast<int32_t>(numbers[0]);
            extra->ApplyAtStart = static_cast<int32_t>(numbers[1]);
            extra->Chance = numbers[2];
            definition->m_Extra = extra;
        }
    for (const std::string& line : writer.Manifest().List("abilities.own-status"))
        WriteOwnStatus(writer, catalog, line);
    for (const std::string& line : writer.Manifest().List("abilities.alt-range"))
        if (Ref<AbilityDefinition> definition = NamedWithNumbers(writer, catalog, "abilities.alt-range", line, "id minimum maximum", numbers, 2))
            definition->m_AltAmountRange = Game::Abilities::IntRange(static_cast<int32_t>(numbers[0]), static_cast<int32_t>(numbers[1]));
    for (const std::string& line : writer.Manifest().List("abilities.range-selector"))
        if (Ref<AbilityDefinition> definition = NamedWithNumbers(writer, catalog, "abilities.range-selector", line, "id selector", numbers, 1))
            definition->m_RangeSelector = static_cast<int32_t>(numbers[0]);
}
// The sprites the ability slots switch between by name: the frame and badge families with
// their unlocked variants and the special frame and badges, in one collection at the path
// the manifest gives ("<path> <texture name> <size in pixels>"), each sprite the whole
// texture.
void WriteSlotSprites(GameContentWriter& writer)
{
    std::istringstream fields(writer.Manifest().Text("abilities.slot-collection"));
    std::string path, texture, extra;
    float side = 0.0f;
    if (!(fields >> path >> texture >> side) || !(side > 0.0f) || fields >> extra)
    {
        writer.Fail("the manifest's abilities.slot-collection is not \"<path> <texture name> <size in pixels>\"");
        return;
    }
    Ref<Sprite2DToolkit::SpriteCollectionAsset> collection = writer.NewAsset<Sprite2DToolkit::SpriteCollectionAsset>(path);
    if (collection == nullptr)
        return;
    collection->TextureNames = ScriptRuntime::NewArray<Ref<System::String>>(1);
    (*collection->TextureNames)[0] = System::String::New(texture);
    const std::vector<std::string> names = Game::Abilities::AbilityBar::LookSpriteNames();
    collection->Sprites = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::SpriteCollectionAssetSprite>>(static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
    {
        Ref<Sprite2DToolkit::SpriteCollectionAssetSprite> sprite = ScriptRuntime::New<Sprite2DToolkit::SpriteCollectionAssetSprite>();
        sprite->Name = System::String::New(names[i]);
        sprite->Texture = 0;
        sprite->U = 0.0f;
        sprite->V = 0.0f;
        sprite->Width = 1.0f;
        sprite->Height = 1.0f;
        sprite->PixelWidth = side;
        sprite->PixelHeight = side;
        (*collection->Sprites)[static_cast<int32_t>(i)] = sprite;
    }
}
} // namespace

void WriteAbilitiesContent(GameContentWriter& writer)
{
    WriteSlotSprites(writer);
    Ref<AbilityCatalog> catalog = writer.NewAsset<AbilityCatalog>(Game::Core::AssetRegistry::kAbilityCatalogPath);
    if (catalog.Get() == nullptr)
        return;
    catalog->EnsureList();
    const std::vector<std::string> definitions = writer.Manifest().List("abilities.definition");
    for (size_t i = 0; i < definitions.size(); ++i)
        if (Ref<AbilityDefinition> definition = WriteDefinition(writer, definitions[i], i); definition.Get() != nullptr)
        {
            catalog->m_Abilities->Add(definition);
            catalog->NextId();
            writer.LoadFirst(catalog.Get(), definition.Get());
        }
    for (const std::string& line : writer.Manifest().List("abilities.staged"))
        StageDefinition(writer, *catalog.Get(), line);
    for (const std::string& line : writer.Manifest().List("abilities.link"))
        LinkDefinition(writer, *catalog.Get(), line);
    WriteAbilityDetails(writer, *catalog.Get());
    WriteBehaviourDetails(writer, *catalog.Get());
    WriteStatusEffectSettings(writer, *catalog.Get());
    WriteEmoteConfig(writer);
}
