/*
 * Resets, checks and prints one raycast hit, and registers the struct and its members with the
 * script runtime. Printing depends on the validity check: it stops early on an incomplete hit, so
 * the code behind it can call the raycaster without testing it again. The two text helpers serve
 * the printing alone and keep no state.
 */
#include "ScriptApi/UI/EventSystem/RaycastResult.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/UI/EventSystem/BaseRaycaster.h"

namespace NuvroEngine::UI
{
namespace
{
// std::to_string prints a float with six decimals, so (0, 1, 0) comes out as "(0.000000, 1.000000,
// 0.000000)".
std::string VectorText(NuvroEngine::Vector3 v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

std::string ObjectText(NuvroEngine::Object* object)
{
    // A wrapper can outlive its engine object; the cached pointer is then null, and the name must
    // not be asked for.
    if (object == nullptr || object->m_CachedPtr == nullptr)
        return "Null";
    Ref<System::String> name = object->name();
    return System::String::Utf8Of(name);
}
} // namespace

bool RaycastResult::isValid() const
{
    return module != nullptr && m_GameObject != nullptr;
}

void RaycastResult::Clear()
{
    m_GameObject = nullptr;
    module = nullptr;
    distance = 0;
    index = 0;
    depth = 0;
    sortingLayer = 0;
    sortingOrder = 0;
    worldNormal = NuvroEngine::Vector3{0, 1, 0};
    worldPosition = NuvroEngine::Vector3{0, 0, 0};
    screenPosition = NuvroEngine::Vector2{0, 0};
}

Ref<System::String> RaycastResult::ToString() const
{
    // This check also guards the two priority calls on module further down, which need a
    // raycaster.
    if (!isValid())
        return System::String::New("");
    const NuvroEngine::Vector2 screen = screenPosition;
    // index is a float like distance, so index 3 prints as 3.000000, while depth and the sorting
    // values print as whole numbers.
    const std::string text = "Name: " + ObjectText(m_GameObject.Get()) + "\nmodule: " + ObjectText(module.Get()) + "\ndistance: " + std::to_string(distance) +
                             "\nindex: " + std::to_string(index) + "\ndepth: " + std::to_string(depth) + "\nworldNormal: " + VectorText(worldNormal) +
                             "\nworldPosition: " + VectorText(worldPosition) + "\nscreenPosition: (" + std::to_string(screen.x) + ", " +
                             std::to_string(screen.y) + ")\nmodule.sortOrderPriority: " + std::to_string(module->sortOrderPriority()) +
                             "\nmodule.renderOrderPriority: " + std::to_string(module->renderOrderPriority()) + "\nsortingLayer: " + std::to_string(sortingLayer) +
                             "\nsortingOrder: " + std::to_string(sortingOrder);
    return System::String::New(text);
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::RaycastResult;

NUVRO_SCRIPT_STRUCT(RaycastResult, "NuvroEngine.UI.dll", "NuvroEngine.UI", "RaycastResult")
{
    // Registered as private; scripts reach the object through the get_gameObject and
    // set_gameObject methods below.
    c.Field("m_GameObject", &RaycastResult::m_GameObject, ScriptRuntime::kFieldPrivate);
    c.Field("module", &RaycastResult::module);
    c.Field("distance", &RaycastResult::distance);
    c.Field("index", &RaycastResult::index);
    c.Field("depth", &RaycastResult::depth);
    c.Field("sortingLayer", &RaycastResult::sortingLayer);
    c.Field("sortingOrder", &RaycastResult::sortingOrder);
    c.Field("worldPosition", &RaycastResult::worldPosition);
    c.Field("worldNormal", &RaycastResult::worldNormal);
    c.Field("screenPosition", &RaycastResult::screenPosition);
    c.Field("displayIndex", &RaycastResult::displayIndex);
    c.Method("get_gameObject", &RaycastResult::gameObject);
    c.Method("set_gameObject", &RaycastResult::set_gameObject);
    c.Method("get_isValid", &RaycastResult::isValid);
    c.Method("Clear", &RaycastResult::Clear);
    c.Method("ToString", &RaycastResult::ToString);
}
