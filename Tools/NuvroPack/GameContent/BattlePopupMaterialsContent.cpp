// The damage popup's materials, loaded by the popup from the popup material folder: the
// text's, and each extra class's amount and phrase materials (two classes may share one),
// all on the bundle's shader the manifest names, each in its manifest colour. The bundle is
// refused when a material the popup loads is not listed.
//
// Manifest lines: battle-popup.material-shader (a shader of the bundle);
// battle-popup.material "<name> <red> <green> <blue> <alpha>", one per material.

#include <set>
#include <sstream>
#include <string>

#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/DamagePopup.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
// The text material's name: its path's last part.
std::string PopupTextMaterialName()
{
    const std::string path = Game::Battle::VisualTexts::kTextMaterialPath;
    return path.substr(path.rfind('/') + 1);
}
} // namespace

void WriteBattlePopupMaterialsContent(GameContentWriter& writer)
{
    using Game::Battle::DamagePopup;
    ContentManifest& manifest = writer.Manifest();
    const std::string shader = manifest.Text("battle-popup.material-shader");
    std::set<std::string> listed;
    for (const std::string& line : manifest.List("battle-popup.material"))
    {
        std::istringstream fields(line);
        std::string name;
        NuvroEngine::Color colour{};
        std::string extra;
        if (!(fields >> name >> colour.r >> colour.g >> colour.b >> colour.a) || fields >> extra)
        {
            writer.Fail("the manifest's battle-popup.material \"" + line + "\" is not \"<name> <red> <green> <blue> <alpha>\"");
            continue;
        }
        listed.insert(name);
        writer.NewMaterial(Game::Battle::VisualTexts::kPopupMaterialFolder + name, shader,
                           {GameContentWriter::MaterialProperty::Colour(NuvroEngine::Material::kMainColorProperty, colour)});
    }
    std::set<std::string> loaded = {PopupTextMaterialName()};
    for (int32_t extraClass = 0; extraClass < DamagePopup::kClassCount; ++extraClass)
    {
        loaded.insert(DamagePopup::ExtraMaterialName(extraClass));
        loaded.insert(DamagePopup::PhraseMaterialName(extraClass));
    }
    for (const std::string& name : loaded)
        if (listed.count(name) == 0)
            writer.Fail("the damage popup loads the material " + name + ", which battle-popup.material does not list");
}
