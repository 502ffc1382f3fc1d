#pragma once
// What a rectangular mask needs of an element it clips: where the element sits, a way to
// have it find its mask again, and the two calls that hand it the clip rectangle (to its
// renderer) and the cull decision that follows from it.

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace NuvroEngine
{
class GameObject;
class RectTransform;
}

namespace NuvroEngine::UI
{
class IRectClippable
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.IRectClippable";
    virtual ~IRectClippable() = default;
    virtual ScriptRuntime::Ref<NuvroEngine::GameObject> gameObject() = 0;
    // Finds the rectangular mask that clips the element and registers with it.
    virtual void RefreshClipState() = 0;
    virtual NuvroEngine::RectTransform* rectTransform() = 0;
    // Culls the element when the rectangle is invalid or does not overlap it.
    virtual void Cull(NuvroEngine::Rect clipRect, bool validRect) = 0;
    // A valid rectangle switches the renderer's clipping on with it, else off.
    virtual void ApplyClipRect(NuvroEngine::Rect clipRect, bool validRect) = 0;
};
} // namespace NuvroEngine::UI
