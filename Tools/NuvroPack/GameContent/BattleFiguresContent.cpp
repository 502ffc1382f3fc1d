// The figures a battle swaps between and the roster the player swaps with:
// - the figure definitions, each with its type, stats, level table (the catalogue's
//   figures' table of figures.long-levels when there is one, which it loads first,
//   through which a victory's XP raises it and whose upgrades its level-ups offer),
//   ability entries (of the ability
//   catalog), battle prefab (and side two's own, when it has one) and its battle data (an
//   asset beside it, at its path followed by "Battle", which it loads first) with the
//   voice lines by occasion, each line a silent audio clip at its path that the sound
//   player loads by that name; their paints, whose icon the roster card's skin badge
//   shows; and their variants, each a key with the model the battle spawns while a figure
//   wears it and the figure's abilities. Side two's special figure (the battle's special key) has exactly the four
//   skins the battle draws from, and every figure has lines for coming onto and leaving
//   the field. Each prefab named is a figure prefab the battle visuals wrote.
// - the roster: the roster behaviour with its touch item on the root, and its cards
//   (two for each figure of the largest team), each with its touch item, its scale root
//   and under that its portrait, health number, type badge, lock, skin badge and the
//   badge's frame. It rests collapsed.
//
// Manifest lines: battle-figures.definition "<path> <id> <sprite id> <type 0-5> <health>
// <strength> <speed> <prefab> <side two's prefab or -> <name>"; battle-figures.ability
// "<path> <ability id> <power>"; battle-figures.voice "<path> <occasion> <clip path>" (the
// occasions: hurt, ability, defeat, reward, victory, entering, leaving);
// battle-figures.paint "<path> <id> <sprite id> <badge sprite>"; battle-figures.variant
// "<path> <key> <model>"; battle-figures.roster-prefab (path); battle-figures.roster-cards
// (an even count); battle-figures.roster-collection "<path> <texture name> <size>", the
// sprite collection of the cards' type badges and the paints' badges;
// battle-figures.framing "<first|second> <idle|action> <x> <y> <z> <x degrees> <y degrees>
// <z degrees>", the camera rig's place and angles for a side's idle and action framing,
// one line for each of the four, which every figure's battle data holds, with the place
// of the player's drop capsule about the figure, battle-figures.drop-offset "<x> <y> <z>"
// (at the figure itself without the line).

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Abilities/AbilityCatalog.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Battle/BattleFigure.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/Records/FigureBattleRecords.h"
#include "Game/Battle/RosterCard.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/LootTable.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "Tools/NuvroPack/GameContent/BattleRosterContent.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using Game::Battle::BattleManager;
using Game::Battle::FigureVoiceTable;
using Game::Figures::FigureDefinition;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

// A definition's battle data is an asset beside it, at its path with this ending.
constexpr const char* kBattleDataSuffix = "Battle";

// "-" stands for a figure that looks the same on both sides.
constexpr const char* kSameOnBothSides = "-";

using VoiceSlot = FigureVoiceTable::VoiceLines FigureVoiceTable::*;
const std::map<std::string, VoiceSlot>& VoiceSlots()
{
    static const std::map<std::string, VoiceSlot> slots = {
        {"hurt", &FigureVoiceTable::m_HurtVoices},         {"ability", &FigureVoiceTable::m_AbilityVoices},
        {"defeat", &FigureVoiceTable::m_DefeatVoices},     {"reward", &FigureVoiceTable::m_RewardVoices},
        {"victory", &FigureVoiceTable::m_VictoryVoices},   {"entering", &FigureVoiceTable::m_EnteringVoices},
        {"leaving", &FigureVoiceTable::m_LeavingVoices},
    };
    return slots;
}

struct WrittenFigure
{
    Ref<FigureDefinition> definition;
    Ref<FigureVoiceTable> voices;
};
using FigureMap = std::map<std::string, WrittenFigure>;

// The prefab must be a figure the battle can spawn: one of the battle visuals' figure
// prefabs.
bool CheckFigurePrefab(GameContentWriter& writer, const std::string& path, const std::string& whose)
{
    Ref<GameObject> prefab = writer.PrefabAt(path);
    if (prefab != nullptr && prefab->GetComponent<Game::Battle::BattleFigure>() != nullptr)
        return true;
    writer.Fail("the figure " + whose + " names the prefab " + path + ", which no battle-visuals.figure-model writes");
    return false;
}

constexpr const char* kDropOffsetKey = "battle-figures.drop-offset";

// The camera framing the manifest gives every figure: a place and angles for each side
// (first, second) and kind (idle, action).
struct FramingLines
{
    NuvroEngine::Vector3 positions[2][2]{};
    NuvroEngine::Vector3 angles[2][2]{};
    NuvroEngine::Vector3 dropOffset{};

    ScriptRuntime::Ref<Game::Battle::CameraFramingSet> NewSet() const
    {
        auto set = ScriptRuntime::New<Game::Battle::CameraFramingSet>();
        set->m_FirstIdlePosition = positions[0][0];
        set->m_FirstIdleRotation = angles[0][0];
        set->m_FirstActionPosition = positions[0][1];
        set->m_FirstActionRotation = angles[0][1];
        set->m_SecondIdlePosition = positions[1][0];
        set->m_SecondIdleRotation = angles[1][0];
        set->m_SecondActionPosition = positions[1][1];
        set->m_SecondActionRotation = angles[1][1];
        set->m_DropOffset = dropOffset;
        return set;
    }
};

// False, with the failure noted, when a framing line does not fit or one of the four
// framings is missing or given twice.
bool ReadFraming(GameContentWriter& writer, FramingLines& framing)
{
    std::set<std::string> given;
    for (const std::string& line : writer.Manifest().List("battle-figures.framing"))
    {
        std::istringstream fields(line);
        std::string side, kind, extra;
        NuvroEngine::Vector3 position{}, angles{};
        if (!(fields >> side >> kind >> position.x >> position.y >> position.z >> angles.x >> angles.y >> angles.z) || fields >> extra ||
            (side != "first" && side != "second") || (kind != "idle" && kind != "action") || !given.insert(side + " " + kind).second)
        {
            writer.Fail("the manifest's battle-figures.framing \"" + line +
                        "\" is not \"<first|second> <idle|action> <x> <y> <z> <x degrees> <y degrees> <z degrees>\" of a framing of its own");
            return false;
        }
        const int sideIndex = side == "first" ? 0 : 1, kindIndex = kind == "idle" ? 0 : 1;
        framing.positions[sideIndex][kindIndex] = position;
        framing.angles[sideIndex][kindIndex] = angles;
    }
    if (given.size() != 4)
    {
        writer.Fail("the manifest's battle-figures.framing lines must give the first and second sides' idle and action framing, one line each");
        return false;
    }
    if (!writer.Manifest().Has(kDropOffsetKey))
        return true;
    const std::string offset = writer.Manifest().Text(kDropOffsetKey);
    std::istringstream fields(offset);
    std::string extra;
    if (!(fields >> framing.dropOffset.x >> framing.dropOffset.y >> framing.dropOffset.z) || fields >> extra)
    {
        writer.Fail("the manifest's " + std::string(kDropOffsetKey) + " \"" + offset + "\" is not \"<x> <y> <z>\"");
        return false;
    }
    return true;
}

// The catalogue's figures' level table: its path, its level count and XP per level.
constexpr const char* kLevelsKey = "figures.long-levels";

void WriteDefinitions(GameContentWriter& writer, FigureMap& figures)
{
    FramingLines framing;
    if (!ReadFraming(writer, framing))
    {
        writer.Manifest().List("battle-figures.definition");
        return;
    }
    // Without the figures' table the battle's figures stand at their last level.
    std::string levelsPath;
    if (writer.Manifest().Has(kLevelsKey))
        std::istringstream(writer.Manifest().Text(kLevelsKey)) >> levelsPath;
    const Ref<Game::Figures::LootTable> levels = levelsPath.empty() ? nullptr : writer.AssetAt<Game::Figures::LootTable>(levelsPath);
    for (const std::string& line : writer.Manifest().List("battle-figures.definition"))
    {
        std::istringstream fields(line);
        std::string path, prefab, secondPrefab, name, extra;
        int32_t id = 0, sprite = 0, type = 0, health = 0, strength = 0, speed = 0;
        if (!(fields >> path >> id >> sprite >> type >> health >> strength >> speed >> prefab >> secondPrefab >> name) || fields >> extra || type < 0 ||
            type >= Game::Battle::RosterCard::kTypeCount || health < 1)
        {
            writer.Fail("the manifest's battle-figures.definition \"" + line +
                        "\" is not \"<path> <id> <sprite id> <type 0-5> <health above 0> <strength> <speed> <prefab> <side two's prefab or -> <name>\"");
            continue;
        }
        if (!CheckFigurePrefab(writer, prefab, name) || (secondPrefab != kSameOnBothSides && !CheckFigurePrefab(writer, secondPrefab, name)))
            continue;
        Ref<FigureDefinition> definition = writer.NewAsset<FigureDefinition>(path);
        if (definition.Get() == nullptr)
            continue;
        definition->Id = id;
        definition->IconSpriteId = sprite;
        definition->Element = type;
        definition->BaseHealth = health;
        definition->BaseStrength = strength;
        definition->BaseSpeed = speed;
        definition->IsEnabled = true;
        definition->Name = System::String::New(name);
        definition->BattlePrefabName = System::String::New(prefab);
        definition->AltBattlePrefabName = System::String::New(secondPrefab == kSameOnBothSides ? std::string() : secondPrefab);
        definition->Progression = levels;
        if (levels != nullptr)
            writer.LoadFirst(definition.Get(), levels.Get());
        Ref<Game::Battle::FigureBattleData> data = writer.NewAsset<Game::Battle::FigureBattleData>(path + kBattleDataSuffix);
        if (data.Get() == nullptr)
            continue;
        data->voices = ScriptRuntime::New<FigureVoiceTable>();
        data->framing = framing.NewSet();
        definition->BattleData = data;
        writer.LoadFirst(definition.Get(), data.Get());
        figures[path] = WrittenFigure{definition, data->voices};
    }
}

// The listed figure of a line's first field, or none with the line refused.
WrittenFigure* FigureOf(GameContentWriter& writer, FigureMap& figures, const std::string& key, const std::string& line, const std::string& path)
{
    auto found = figures.find(path);
    if (found != figures.end())
        return &found->second;
    writer.Fail("the manifest's " + key + " \"" + line + "\" names " + path + ", which no battle-figures.definition writes");
    return nullptr;
}

void WriteAbilities(GameContentWriter& writer, FigureMap& figures)
{
    Ref<Game::Abilities::AbilityCatalog> catalog = writer.AssetAt<Game::Abilities::AbilityCatalog>(Game::Core::AssetRegistry::kAbilityCatalogPath);
    for (const std::string& line : writer.Manifest().List("battle-figures.ability"))
    {
        std::istringstream fields(line);
        std::string path;
        int32_t id = 0, power = 0;
        if (!(fields >> path >> id >> power))
        {
            writer.Fail("the manifest's battle-figures.ability \"" + line + "\" is not \"<path> <ability id> <power>\"");
            continue;
        }
        WrittenFigure* figure = FigureOf(writer, figures, "battle-figures.ability", line, path);
        if (figure == nullptr)
            continue;
        if (catalog.Get() == nullptr || catalog->GetAbility(id).Get() == nullptr)
        {
            writer.Fail("battle-figures.ability names the ability " + std::to_string(id) + ", which no abilities.definition lists");
            continue;
        }
        figure->definition->Abilities->Add(ScriptRuntime::New<Game::Figures::FigureAbilityEntry>(id, power));
    }
}

void WriteVoices(GameContentWriter& writer, FigureMap& figures)
{
    std::set<std::string> clips;
    for (const std::string& line : writer.Manifest().List("battle-figures.voice"))
    {
        std::istringstream fields(line);
        std::string path, occasion, clip, extra;
        auto slot = VoiceSlots().end();
        if (fields >> path >> occasion >> clip && !(fields >> extra))
            slot = VoiceSlots().find(occasion);
        if (slot == VoiceSlots().end())
        {
            writer.Fail("the manifest's battle-figures.voice \"" + line +
                        "\" is not \"<path> <occasion> <clip path>\" with an occasion of hurt, ability, defeat, reward, victory, entering or leaving");
            continue;
        }
        WrittenFigure* figure = FigureOf(writer, figures, "battle-figures.voice", line, path);
        if (figure == nullptr)
            continue;
        FigureVoiceTable::VoiceLines& lines = (*figure->voices.Get()).*(slot->second);
        if (lines == nullptr)
            lines = ScriptRuntime::New<Game::Core::RandomSoundSet>();
        lines->m_SoundNames->Add(System::String::New(clip));
        if (clips.insert(clip).second)
            writer.AddSilentAudioClip(clip);
    }
    for (const auto& [path, figure] : figures)
        if (figure.voices->m_EnteringVoices == nullptr || figure.voices->m_LeavingVoices == nullptr)
            writer.Fail("the figure " + path + " has no entering or no leaving voice line, which a swap plays");
}

void WritePaints(GameContentWriter& writer, FigureMap& figures)
{
    for (const std::string& line : writer.Manifest().List("battle-figures.paint"))
    {
        std::istringstream fields(line);
        std::string path, badge;
        Ref<Game::Figures::FigurePaint> paint = ScriptRuntime::New<Game::Figures::FigurePaint>();
        if (!(fields >> path >> paint->PaintId >> paint->IconSpriteId >> badge))
        {
            writer.Fail("the manifest's battle-figures.paint \"" + line + "\" is not \"<path> <id> <sprite id> <badge sprite>\"");
            continue;
        }
        if (WrittenFigure* figure = FigureOf(writer, figures, "battle-figures.paint", line, path))
        {
            paint->IconSpriteName = System::String::New(badge);
            figure->definition->Skins->Add(paint);
        }
    }
}

void WriteVariants(GameContentWriter& writer, FigureMap& figures)
{
    for (const std::string& line : writer.Manifest().List("battle-figures.variant"))
    {
        std::istringstream fields(line);
        std::string path, key, model;
        if (!(fields >> path >> key >> model))
        {
            writer.Fail("the manifest's battle-figures.variant \"" + line + "\" is not \"<path> <key> <model>\"");
            continue;
        }
        WrittenFigure* figure = FigureOf(writer, figures, "battle-figures.variant", line, path);
        if (figure == nullptr || !CheckFigurePrefab(writer, model, key))
            continue;
        Ref<Game::Figures::FigureVariant> variant = ScriptRuntime::New<Game::Figures::FigureVariant>(System::String::New(key));
        variant->m_BattleModelPath = System::String::New(model);
        // A variant changes the look, not the moves: it lists the figure's abilities, since
        // one listing fewer leaves the figure's in their places with an error.
        for (const Ref<Game::Figures::FigureAbilityEntry>& entry : *figure->definition->Abilities.Get())
            variant->m_AbilityEntries->Add(ScriptRuntime::New<Game::Figures::FigureAbilityEntry>(entry->AbilityId, entry->Power));
        figure->definition->Variants->Add(variant);
    }
    // Side two's special figure comes in one of the battle's four skins, each a variant.
    for (const auto& [path, figure] : figures)
    {
        if (System::String::Utf8Of(figure.definition->Name) != BattleManager::kSpecialFigureKey)
            continue;
        for (const char* skin : BattleManager::kSpecialFigureSkins)
            if (figure.definition->FindVariant(System::String::New(skin)) == nullptr)
                writer.Fail("the special figure " + path + " lacks the skin " + skin + ", which the battle draws among its variants");
    }
}

template<typename T>
Ref<T> NewPart(const Ref<GameObject>& parent, const std::string& name)
{
    return GameContentWriter::NewChild(parent, name)->AddComponent<T>();
}

bool WriteRosterCard(const Ref<GameObject>& roster, int32_t index, const std::string& badgeCollection, Ref<Game::Battle::RosterCard>& card)
{
    using Sprite2DToolkit::SpriteComponent;
    Ref<GameObject> object = GameContentWriter::NewChild(roster, "Card" + std::to_string(index));
    card = object->AddComponent<Game::Battle::RosterCard>();
    Ref<Sprite2DToolkit::UIItemComponent> touch = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
    if (card == nullptr || touch == nullptr)
        return false;
    card->m_TouchItem = touch;
    card->m_TouchBehaviour = touch;
    Ref<GameObject> scaleRoot = GameContentWriter::NewChild(object, "ScaleRoot");
    card->m_ScaleRoot = scaleRoot->transform();
    card->m_Portrait = NewPart<SpriteComponent>(scaleRoot, "Portrait");
    card->m_HealthLabel = NewPart<RichText::RichTextBase>(scaleRoot, "Health");
    card->m_TypeBadge = NewPart<SpriteComponent>(scaleRoot, "TypeBadge");
    card->m_LockIndicator = NewPart<SpriteComponent>(scaleRoot, "Lock");
    card->m_SkinBadgeFrame = NewPart<SpriteComponent>(scaleRoot, "SkinBadgeFrame");
    card->m_SkinBadge = NewPart<SpriteComponent>(scaleRoot, "SkinBadge");
    if (card->m_Portrait == nullptr || card->m_HealthLabel == nullptr || card->m_TypeBadge == nullptr || card->m_LockIndicator == nullptr ||
        card->m_SkinBadgeFrame == nullptr || card->m_SkinBadge == nullptr)
        return false;
    // The badges are set by name from the roster's collection.
    for (const Ref<Sprite2DToolkit::SpriteComponent>& badge : {card->m_TypeBadge, card->m_SkinBadge})
        badge->m_CollectionPath = System::String::New(badgeCollection);
    return true;
}

void WriteRoster(GameContentWriter& writer)
{
    const std::string path = writer.Manifest().Text("battle-figures.roster-prefab");
    const std::string countText = writer.Manifest().Text("battle-figures.roster-cards");
    // The badges the cards show by name: the type badges and every paint's badge.
    std::vector<std::string> badges{Game::Battle::RosterCard::kNextTypeBadgeSprite, Game::Battle::RosterCard::kPreviousTypeBadgeSprite};
    for (const std::string& line : writer.Manifest().List("battle-figures.paint"))
    {
        std::istringstream fields(line);
        std::string figure, id, sprite, badge;
        if (fields >> figure >> id >> sprite >> badge)
            badges.push_back(badge);
    }
    const std::string collection = WriteNamedSpriteCollection(writer, "battle-figures.roster-collection", badges);
    int32_t count = 0;
    std::istringstream countField(countText);
    std::string extra;
    if (!(countField >> count) || countField >> extra || count < 2 || count % 2 != 0)
    {
        writer.Fail("the manifest's battle-figures.roster-cards \"" + countText + "\" is no even count above 0: the roster shows each figure twice");
        return;
    }
    Ref<GameObject> root = collection.empty() ? nullptr : writer.NewPrefab(path);
    if (root == nullptr)
        return;
    const std::string failure = BuildTeamRoster(root, count, collection);
    if (!failure.empty())
        writer.Fail("the prefab " + path + " lacks " + failure);
}
} // namespace

std::string WriteNamedSpriteCollection(GameContentWriter& writer, const std::string& key, const std::vector<std::string>& names)
{
    std::istringstream fields(writer.Manifest().Text(key));
    std::string path, texture, extra;
    float side = 0.0f;
    if (!(fields >> path >> texture >> side) || !(side > 0.0f) || fields >> extra)
    {
        writer.Fail("the manifest's " + key + " is not \"<path> <texture name> <size in pixels>\"");
        return std::string();
    }
    Ref<Sprite2DToolkit::SpriteCollectionAsset> collection = writer.NewAsset<Sprite2DToolkit::SpriteCollectionAsset>(path);
    if (collection == nullptr)
        return std::string();
    collection->TextureNames = ScriptRuntime::NewArray<Ref<System::String>>(1);
    (*collection->TextureNames)[0] = System::String::New(texture);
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
    return path;
}

std::string BuildTeamRoster(const Ref<GameObject>& root, int32_t cards, const std::string& badgeCollection)
{
    using Game::Battle::TeamRoster;
    Ref<TeamRoster> roster = root->AddComponent<TeamRoster>();
    Ref<Sprite2DToolkit::UIItemComponent> touch = root->AddComponent<Sprite2DToolkit::UIItemComponent>();
    if (roster == nullptr || touch == nullptr)
        return "its roster or its touch item";
    roster->m_TouchItem = touch;
    roster->m_ItemOffset = TeamRoster::kCollapsedOffset;
    roster->m_ClampToRect = true;
    roster->m_ClampRect = TeamRoster::kCollapsedRect;
    roster->m_MinScale = TeamRoster::kCollapsedMinScale;
    roster->m_Cards = ScriptRuntime::New<TeamRoster::CardList>();
    for (int32_t i = 0; i < cards; ++i)
    {
        Ref<Game::Battle::RosterCard> card;
        if (!WriteRosterCard(root, i, badgeCollection, card))
            return "a part of its card " + std::to_string(i);
        roster->m_Cards->Add(card);
    }
    return std::string();
}

void WriteBattleFiguresContent(GameContentWriter& writer)
{
    FigureMap figures;
    WriteDefinitions(writer, figures);
    WriteAbilities(writer, figures);
    WriteVoices(writer, figures);
    WritePaints(writer, figures);
    WriteVariants(writer, figures);
    WriteRoster(writer);
}
