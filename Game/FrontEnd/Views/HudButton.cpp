/*
 * Tints a button's sprites by writing one shade to red, green and blue, and reads each alpha back
 * so that it stays; the shades are absolute, so repeated calls do not add up.
 */
#include "Game/FrontEnd/Views/HudButton.h"

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::FrontEnd
{
void HudButton::SetActiveLook(bool active)
{
    const float shade = active ? 1.0f : kInactiveGrey;
    auto sprites = gameObject()->GetComponentsInChildren<Sprite2DToolkit::SpriteComponent>(true);
    // A null array counts as no sprites, and null entries are skipped.
    for (int32_t i = 0; sprites != nullptr && i < sprites->Length(); ++i)
        if (const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>& sprite = (*sprites)[i]; sprite != nullptr)
            sprite->Sprite().SetColor(Sprite2D::Color{shade, shade, shade, sprite->Sprite().GetColor().a});
}
} // namespace Game::FrontEnd

NUVRO_SCRIPT_CLASS(Game::FrontEnd::HudButton, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "HudButton")
{
    using Game::FrontEnd::HudButton;
    c.Method("SetActiveLook", &HudButton::SetActiveLook);
}
