// The interface's assets: the skin catalog at the registry's path (one group per
// "ui.skin-group" line, "<id> <skinnable sprite name>", and one variant per "ui.skin"
// line, "<group id> <skin id> <variant sprite name> <offset x> <offset y>", added to its
// group in the manifest's order) with its next group id; and the check that the figure
// catalog holds the gift figures that opened links grant, one "ui.gift-figure" id a line.

#include <sstream>

#include "Game/App/AssetRegistry.h"
#include "Game/Figures/FigureDefinition.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
bool ParseUiNumber(const std::string& text, int32_t& value)
{
    std::istringstream stream(text);
    stream >> value;
    return !stream.fail() && stream.eof();
}

void WriteSkinCatalog(GameContentWriter& writer)
{
    using namespace Game::Core;
    using ScriptRuntime::Ref;
    ContentManifest& manifest = writer.Manifest();
    const std::vector<std::string> groups = manifest.List("ui.skin-group");
    const std::vector<std::string> skins = manifest.List("ui.skin");
    const std::string nextId = manifest.Text("ui.next-skin-group-id");
    Ref<SkinCatalog> catalog = writer.NewAsset<SkinCatalog>(AssetRegistry::kSkinCatalogPath);
    if (catalog.Get() == nullptr)
        return;
    catalog->OnEnable();
    for (const std::string& line : groups)
    {
        std::istringstream fields(line);
        std::string id, spriteName;
        fields >> id >> spriteName;
        Ref<SkinSet> group = ScriptRuntime::New<SkinSet>();
        if (spriteName.empty() || !ParseUiNumber(id, group->Id))
        {
            writer.Fail("the manifest's ui.skin-group \"" + line + "\" is not \"<id> <sprite name>\"");
            continue;
        }
        group->SpriteName = System::String::New(spriteName);
        catalog->m_Groups->Add(group);
    }
    for (const std::string& line : skins)
    {
        std::istringstream fields(line);
        std::string groupId, skinId, spriteName;
        float x = 0, y = 0;
        fields >> groupId >> skinId >> spriteName >> x >> y;
        int32_t id = 0;
        Ref<SkinSet> group = ParseUiNumber(groupId, id) ? catalog->FindGroup(id) : nullptr;
        if (fields.fail() || !(fields >> std::ws).eof() || group == nullptr)
        {
            writer.Fail("the manifest's ui.skin \"" + line + "\" is not \"<group id> <skin id> <sprite name> <x> <y>\" of a group");
            continue;
        }
        Ref<SkinSprite> variant = ScriptRuntime::New<SkinSprite>();
        variant->SkinId = System::String::New(skinId);
        variant->SpriteName = System::String::New(spriteName);
        variant->Offset = NuvroEngine::Vector3{x, y, 0.0f};
        group->Skins->Add(variant);
    }
    if (!ParseUiNumber(nextId, catalog->m_NextId))
        writer.Fail("the manifest's ui.next-skin-group-id " + nextId + " is no number");
}

// The gift figures that opened links grant are figures of the figure catalog, which the
// player data's content writes: each must be there.
void CheckGiftFigures(GameContentWriter& writer)
{
    using ScriptRuntime::Ref;
    const std::vector<std::string> figures = writer.Manifest().List("ui.gift-figure");
    Ref<Game::Core::FigureCatalog> catalog = writer.AssetAt<Game::Core::FigureCatalog>(Game::Core::AssetRegistry::kFigureCatalogPath);
    for (const std::string& id : figures)
    {
        int32_t number = 0;
        if (!ParseUiNumber(id, number))
            writer.Fail("the manifest's ui.gift-figure \"" + id + "\" is no figure id");
        else if (catalog.Get() == nullptr || catalog->GetFigure(number).Get() == nullptr)
            writer.Fail("the gift figure " + id + " of ui.gift-figure is not in the figure catalog");
    }
}
} // namespace

void WriteUiContent(GameContentWriter& writer)
{
    WriteSkinCatalog(writer);
    CheckGiftFigures(writer);
}
