/*
 * Turns the manifest's HUD lines into materials and sizes, then dresses scene objects with them.
 * Write parses and checks each line, makes the asset and stores the result in m_Looks under the
 * part's name; Draw only reads that map, so it fails for every part until Write has filled it. Own
 * textures must be registered before Write, because each material takes its texture when it is
 * made. Write stops at the first failure and leaves the looks stored so far in the map.
 */
#include "Tools/NuvroPack/GameContent/BattleHudLook.h"

#include <sstream>
#include <vector>

#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"
#include "Game/Toolkits/Sprite2D/SpriteDrawer.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "Tools/NuvroPack/GameContent/ContentLook.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using ScriptRuntime::Ref;

constexpr const char* kTextureProperty = "_MainTex";
constexpr int32_t kTransparentQueue = 3000;
} // namespace

bool BattleHudLooks::Write(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string textureLine = manifest.Text("battle-scene.hud-texture");
    std::istringstream textureFields(textureLine);
    std::string texturePath, extra;
    int32_t side = 0;
    // Reading one more word must fail, which is how trailing text on the line is caught. The side
    // is tested here because the casts to size_t below would turn a negative one into a huge pixel
    // count.
    if (!(textureFields >> texturePath >> side) || textureFields >> extra || side < 1)
    {
        writer.Fail("the manifest's battle-scene.hud-texture \"" + textureLine + "\" is not \"<path> <side in pixels>\"");
        return false;
    }
    const std::vector<NuvroEngine::Color32> white(size_t(side) * size_t(side), NuvroEngine::Color32{255, 255, 255, 255});
    Ref<NuvroEngine::Texture2D> texture = writer.NewTexture(texturePath, side, side, white);
    if (texture == nullptr)
        return false;
    const std::string shader = manifest.Text("battle-scene.hud-shader");
    for (const std::string& line : manifest.List("battle-scene.hud-look"))
    {
        std::istringstream fields(line);
        std::string part;
        NuvroEngine::Color colour{};
        Look look;
        // The sizes are tested as not greater than zero, so a NaN is refused along with zero and
        // negatives. The map is never cleared, so a part counts as named twice even if an earlier
        // Write stored it.
        if (!(fields >> part >> colour.r >> colour.g >> colour.b >> colour.a >> look.width >> look.height) || fields >> extra ||
            !(look.width > 0.0f) || !(look.height > 0.0f) || m_Looks.count(part) != 0)
        {
            writer.Fail("the manifest's battle-scene.hud-look \"" + line +
                        "\" is not \"<part named once> <red> <green> <blue> <alpha> <positive width> <positive height>\"");
            return false;
        }
        auto own = m_OwnTextures.find(part);
        // The part's name is appended to the texture path with no separator: a path ending in
        // "Hud" and the part "Meter" give "HudMeter".
        look.material = writer.NewMaterial(texturePath + part, shader,
                                           {GameContentWriter::MaterialProperty::Colour(NuvroEngine::Material::kMainColorProperty, colour),
                                            GameContentWriter::MaterialProperty::Texture(kTextureProperty, own != m_OwnTextures.end() ? own->second : texture)});
        if (look.material == nullptr)
            return false;
        // Drawn after the field, back to front by depth, so that a part before another
        // (a badge on its frame, the fader over the resting HUD) shows in front of it.
        if (!writer.SetRenderQueue(look.material, kTransparentQueue))
            return false;
        m_Looks[part] = look;
    }
    // Only absence is an error here; a look with a name outside this list is kept and can be drawn
    // too.
    for (const char* needed : {kMarkerFrame, kMarkerBadge, kMarkerIcon, kMeter, kCardPortrait, kCardBadge, kHealIcon, kFader, kGaugeIcon, kGaugeIconFill, kGaugeBar, kBattery, kDropToken, kDropCapsule,
                            kPauseButton, kMenuBackdrop, kMenuQuit, kMenuResume, kMenuSettings, kInfoPanel})
        if (m_Looks.count(needed) == 0)
        {
            writer.Fail(std::string("the manifest's battle-scene.hud-look lacks the part ") + needed + ", which the battle's HUD draws");
            return false;
        }
    return true;
}

bool BattleHudLooks::Draw(GameContentWriter& writer, const Ref<NuvroEngine::GameObject>& object, const std::string& part, float spritePixels) const
{
    auto found = m_Looks.find(part);
    if (found == m_Looks.end() || !(spritePixels > 0.0f))
    {
        writer.Fail("the battle's HUD draws " + System::String::Utf8Of(object->name()) + " in the look " + part + ", which it lacks");
        return false;
    }
    Ref<NuvroEngine::MeshFilter> filter = object->AddComponent<NuvroEngine::MeshFilter>();
    Ref<NuvroEngine::MeshRenderer> renderer = object->AddComponent<NuvroEngine::MeshRenderer>();
    Ref<Sprite2DToolkit::SpriteDrawer> drawer = object->AddComponent<Sprite2DToolkit::SpriteDrawer>();
    if (filter == nullptr || renderer == nullptr || drawer == nullptr)
    {
        writer.Fail("the battle's HUD cannot draw " + System::String::Utf8Of(object->name()));
        return false;
    }
    renderer->set_sharedMaterial(found->second.material.Get());
    object->set_layer(kUiLayer);
    // The sprite's unscaled side in units, which the look's size is divided by. A sprite 2 units
    // wide in a look of 3 by 1 gets the scale 1.5 by 0.5. The check above keeps this divisor from
    // being zero.
    const float units = spritePixels / Sprite2DToolkit::SpriteCollectionAsset::kDefaultPixelsPerUnit;
    object->transform()->set_localScale(NuvroEngine::Vector3{found->second.width / units, found->second.height / units, 1.0f});
    return true;
}
