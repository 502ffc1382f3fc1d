/*
 * Changes a camera's culling mask with bit operations. The versions that take a name turn it into
 * a one-bit mask through MaskOf and hand over to the mask versions. An unknown name becomes mask
 * 0, which leaves the culling mask as it was in each operation.
 */
#include "Game/Figures/CameraLayerExtensions.h"

#include <string>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Figures
{
void CameraLayerExtensions::ShowLayers(const CameraRef& camera, int32_t mask)
{
    camera->set_cullingMask(camera->cullingMask() | mask);
}

void CameraLayerExtensions::HideLayers(const CameraRef& camera, int32_t mask)
{
    camera->set_cullingMask(camera->cullingMask() & ~mask);
}

void CameraLayerExtensions::ToggleLayers(const CameraRef& camera, int32_t mask)
{
    camera->set_cullingMask(camera->cullingMask() ^ mask);
}

bool CameraLayerExtensions::IsLayerVisible(const CameraRef& camera, int32_t mask)
{
    // One shown bit of several is enough: culling mask 2 with mask 10 gives 2, which counts as
    // visible.
    return (camera->cullingMask() & mask) > 0;
}

void CameraLayerExtensions::SetLayersVisible(const CameraRef& camera, int32_t mask, bool visible)
{
    const bool shown = IsLayerVisible(camera, mask);
    if (visible && !shown)
        ShowLayers(camera, mask);
    else if (!visible && shown)
        HideLayers(camera, mask);
}

int32_t CameraLayerExtensions::MaskOf(const NameRef& name)
{
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(name);
    // Has to return before the shift: -1 & 31 is 31, so an unknown name would otherwise switch
    // layer 31.
    if (layer < 0)
    {
        const std::string text = std::string(kUnknownLayerText) + (name != nullptr ? name->ToUtf8() : std::string("(none)"));
        NuvroEngine::Debug::LogWarning(System::String::New(text.c_str()));
        return 0;
    }
    // Shifts an unsigned 1, so layer 31 does not shift into the sign bit of a signed value.
    return static_cast<int32_t>(1u << (layer & 31));
}

void CameraLayerExtensions::ShowLayer(const CameraRef& camera, const NameRef& name)
{
    ShowLayers(camera, MaskOf(name));
}

void CameraLayerExtensions::HideLayer(const CameraRef& camera, const NameRef& name)
{
    HideLayers(camera, MaskOf(name));
}

void CameraLayerExtensions::ToggleLayer(const CameraRef& camera, const NameRef& name)
{
    ToggleLayers(camera, MaskOf(name));
}

bool CameraLayerExtensions::IsLayerVisible(const CameraRef& camera, const NameRef& name)
{
    return IsLayerVisible(camera, MaskOf(name));
}

void CameraLayerExtensions::SetLayerVisible(const CameraRef& camera, const NameRef& name, bool visible)
{
    SetLayersVisible(camera, MaskOf(name), visible);
}
} // namespace Game::Figures
