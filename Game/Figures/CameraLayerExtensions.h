#pragma once
// Switches layers of a camera's culling mask, by mask or by layer name. A name becomes the
// bit of its layer; a name no layer has changes nothing and is never visible, with a
// warning that names it.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Camera.h"

namespace Game::Figures
{
class CameraLayerExtensions
{
public:
    using CameraRef = ScriptRuntime::Ref<NuvroEngine::Camera>;
    using NameRef = ScriptRuntime::Ref<System::String>;

    static constexpr const char* kUnknownLayerText = "CameraLayerExtensions: no layer is named ";

    static void ShowLayers(const CameraRef& camera, int32_t mask);
    static void HideLayers(const CameraRef& camera, int32_t mask);
    static void ToggleLayers(const CameraRef& camera, int32_t mask);
    // A signed test of the masked bits, so a mask of bit 31 alone never counts as visible.
    static bool IsLayerVisible(const CameraRef& camera, int32_t mask);
    // Shows the layers when hidden and showing is asked, hides them when visible and
    // hiding is asked, and otherwise leaves the mask.
    static void SetLayersVisible(const CameraRef& camera, int32_t mask, bool visible);

    static void ShowLayer(const CameraRef& camera, const NameRef& name);
    static void HideLayer(const CameraRef& camera, const NameRef& name);
    static void ToggleLayer(const CameraRef& camera, const NameRef& name);
    static bool IsLayerVisible(const CameraRef& camera, const NameRef& name);
    static void SetLayerVisible(const CameraRef& camera, const NameRef& name, bool visible);

    // The mask of the named layer; 0, after the warning, for a name no layer has.
    static int32_t MaskOf(const NameRef& name);
};
} // namespace Game::Figures
