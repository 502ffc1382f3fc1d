// The figures' assets: one figure definition with its level table (an asset of its own,
// loaded first), its ability entries (ids of the ability catalog's abilities), its skin
// options and one variant, all from the manifest's figure lines; the figure widgets'
// texts are the localization's.

#include <sstream>
#include <string>

#include "Game/Figures/FigureDefinition.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using ScriptRuntime::Ref;

// "-" stands for an empty text.
constexpr const char* kNoText = "-";

std::string TextOrEmpty(const std::string& text)
{
    return text == kNoText ? std::string() : text;
}
} // namespace

void WriteFiguresContent(GameContentWriter& writer)
{
    using namespace Game::Figures;
    ContentManifest& manifest = writer.Manifest();
    const std::string definitionPath = manifest.Text("figures.definition-path");
    const std::string levelsPath = manifest.Text("figures.levels-path");

    Ref<LootTable> levels = writer.NewAsset<LootTable>(levelsPath);
    Ref<FigureDefinition> definition = writer.NewAsset<FigureDefinition>(definitionPath);
    if (levels.Get() == nullptr || definition.Get() == nullptr)
        return;
    writer.LoadFirst(definition.Get(), levels.Get());

    std::istringstream head(manifest.Text("figures.definition"));
    std::string name;
    if (!(head >> definition->Id >> definition->IconSpriteId >> name))
        writer.Fail("the manifest's figures.definition is not \"<id> <sprite id> <name>\"");
    definition->Name = System::String::New(name);
    definition->Progression = levels;

    // The manifest's levels replace the new table's default one, numbered from 1.
    levels->Levels->Clear();
    for (const std::string& line : manifest.List("figures.level"))
    {
        Ref<LevelEntry> level = ScriptRuntime::New<LevelEntry>();
        level->Level = levels->Levels->Count() + 1;
        std::istringstream fields(line);
        if (!(fields >> level->MinXp >> level->MaxXp))
            writer.Fail("the manifest's figures.level \"" + line + "\" is not \"<first xp> <next level's xp>\"");
        levels->Levels->Add(level);
    }
    for (const std::string& line : manifest.List("figures.ability"))
    {
        int32_t id = 0, power = 0;
        std::istringstream fields(line);
        if (!(fields >> id >> power))
        {
            writer.Fail("the manifest's figures.ability \"" + line + "\" is not \"<ability id> <power>\"");
            continue;
        }
        definition->Abilities->Add(ScriptRuntime::New<FigureAbilityEntry>(id, power));
    }
    for (const std::string& line : manifest.List("figures.skin"))
    {
        Ref<SkinEntry> skin = ScriptRuntime::New<SkinEntry>();
        std::string icon, texture;
        std::istringstream fields(line);
        if (!(fields >> skin->Id >> skin->SpriteId >> icon >> texture))
            writer.Fail("the manifest's figures.skin \"" + line + "\" is not \"<id> <sprite id> <icon name> <texture path>\"");
        skin->IconName = System::String::New(icon);
        skin->TexturePath = System::String::New(texture);
        definition->Skins->Add(skin);
    }
    for (const std::string& line : manifest.List("figures.variant"))
    {
        std::string key, battleModel, secondModel;
        std::istringstream fields(line);
        if (!(fields >> key >> battleModel >> secondModel))
            writer.Fail("the manifest's figures.variant \"" + line + "\" is not \"<key> <battle model> <second-side model or ->\"");
        Ref<FigureVariant> variant = ScriptRuntime::New<FigureVariant>(System::String::New(key));
        variant->m_BattleModelPath = System::String::New(TextOrEmpty(battleModel));
        variant->m_SecondSideModelPath = System::String::New(TextOrEmpty(secondModel));
        definition->Variants->Add(variant);
    }
}
