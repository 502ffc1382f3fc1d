#pragma once
// How the battle HUD's sprites are drawn: each drawn part is a named look of the manifest
// (battle-scene.hud-look "<part> <red> <green> <blue> <alpha> <width> <height>"), a
// material of the HUD's shader (battle-scene.hud-shader) over one white texture
// (battle-scene.hud-texture "<path> <side in pixels>"), or over a texture of the part's
// own whose alpha gives its sprites their shapes, in the look's colour, which the
// sprite's own colour tints, and a size in HUD units. A drawn part's object is on the UI
// layer, which only the HUD camera draws (a part drawn in the field moves to the field's
// layer afterwards), and holds a mesh filter, a renderer of its
// look's material and the toolkit's sprite drawer; the materials draw in the transparent
// queue, back to front by depth, so that a part before another shows in front of it. Its
// transform is scaled so that its sprite, of the collection's pixel size, covers the
// look's size.

#include <map>
#include <string>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/GameObject.h"

class GameContentWriter;

namespace NuvroEngine
{
class Material;
class Texture2D;
}

class BattleHudLooks
{
public:
    // The layer of the HUD's drawn objects.
    static constexpr int32_t kUiLayer = 5;
    // The part names the battle scene draws.
    static constexpr const char* kMarkerFrame = "MarkerFrame";
    static constexpr const char* kMarkerBadge = "MarkerBadge";
    static constexpr const char* kMeter = "Meter";
    static constexpr const char* kCardPortrait = "CardPortrait";
    static constexpr const char* kCardBadge = "CardBadge";
    static constexpr const char* kHealIcon = "HealIcon";
    static constexpr const char* kFader = "Fader";
    static constexpr const char* kMarkerIcon = "MarkerIcon";
    static constexpr const char* kGaugeIcon = "GaugeIcon";
    static constexpr const char* kGaugeIconFill = "GaugeIconFill";
    static constexpr const char* kGaugeBar = "GaugeBar";
    static constexpr const char* kBattery = "Battery";
    static constexpr const char* kDropToken = "DropToken";
    static constexpr const char* kDropCapsule = "DropCapsule";
    static constexpr const char* kPauseButton = "PauseButton";
    static constexpr const char* kMenuBackdrop = "MenuBackdrop";
    static constexpr const char* kMenuQuit = "MenuQuit";
    static constexpr const char* kMenuResume = "MenuResume";
    static constexpr const char* kMenuSettings = "MenuSettings";
    static constexpr const char* kInfoPanel = "InfoPanel";

    // Has the part's look sample the texture instead of the white one (set before Write):
    // its sprites show their cells of that texture, the texture's alpha their shapes.
    void SetOwnTexture(const std::string& part, ScriptRuntime::Ref<NuvroEngine::Texture2D> texture) { m_OwnTextures[part] = std::move(texture); }
    // Reads the looks and writes the texture and a material for each; false, with the
    // failure noted, when a line does not fit, a part the scene draws has no look, or an
    // asset cannot be made.
    bool Write(GameContentWriter& writer);
    // Draws the object's sprite, of that many pixels a side in a collection of the default
    // pixels per unit, in the named look; false, with the failure noted, when the look is
    // unknown or a component cannot be added.
    bool Draw(GameContentWriter& writer, const ScriptRuntime::Ref<NuvroEngine::GameObject>& object, const std::string& part, float spritePixels) const;

private:
    struct Look
    {
        ScriptRuntime::Ref<NuvroEngine::Material> material;
        float width = 0.0f, height = 0.0f;
    };
    std::map<std::string, Look> m_Looks;
    std::map<std::string, ScriptRuntime::Ref<NuvroEngine::Texture2D>> m_OwnTextures;
};
