/*
 * Lets scripts read and change a native renderer: a call resolves the script wrapper to its
 * Renderer first and then forwards to it. Materials are instance IDs on the native side and
 * wrappers on the script side, so the material calls convert between the two slot by slot. The
 * shared forms answer what a slot refers to, while the instanced forms go through
 * InstancedMaterial and may rewrite the slot as a side effect of a read. The functions become
 * reachable from scripts once RegisterRendererInternalCalls has run.
 */
#include "Runtime/Graphics/Bindings/RendererBindings.h"

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material/Material.h"
#include "ScriptApi/Calls/CoreModule/RendererCalls.h"

namespace
{
// Raises instead of returning when there is no native renderer, so the reference needs no test.
// Callers use it before they look at other arguments, which makes this error win over argument
// errors.
Renderer& RendererOf(ScriptingObjectPtr self) { return Scripting::RequireNativeObject<Renderer>(self); }

// The material of a slot, loaded when it has not been yet (a prefab's material that no
// frame has drawn): a renderer asked before its first draw answers its own material.
Material* MaterialOf(int32_t instanceID)
{
    return PPtr<Material>(instanceID).Get();
}

// Turns a script material into the ID a slot stores. A null wrapper, a wrapper without a native
// object and an object that is no Material all give 0, so assigning null clears the slot rather
// than raising.
int32_t MaterialArgument(ScriptingObjectPtr material)
{
    Object* native = material != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(material)) : nullptr;
    return native != nullptr && native->Is<Material>() ? native->GetInstanceID() : 0;
}

// The renderer's own copy of its material in the slot, which then takes the slot.
Material* InstancedMaterial(Renderer& renderer, uint32_t slot)
{
    Material* instance = Material::InstantiateForRenderer(MaterialOf(renderer.GetMaterialID(slot)), renderer.GetInstanceID(), 0);
    // Writes the slot only when the ID changes. With 12 in the slot and an instance numbered -40,
    // the slot becomes -40; a later call that gets -40 back writes nothing. A null instance leaves
    // the old ID in place.
    if (instance != nullptr && instance->GetInstanceID() != renderer.GetMaterialID(slot))
        renderer.SetMaterialID(instance->GetInstanceID(), slot);
    return instance;
}

// A new script array of the materials' wrappers (null where there is none).
ScriptingArrayPtr MaterialArrayToScripting(const dynamic_array<Material*>& materials)
{
    ScriptRuntime::Image* image = ScriptRuntime::OpenImage(ScriptRuntime::GetDomain(), "NuvroEngine.CoreModule.dll");
    ScriptRuntime::Class* materialClass = image != nullptr ? ScriptRuntime::FindClass(image, "NuvroEngine", "Material") : nullptr;
    // Covers a missing assembly as well as a missing class. The raise leaves the function, so the
    // array below always has an element class.
    if (materialClass == nullptr)
        Scripting::RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    // The elements are references, hence the pointer size. An empty list gives an array of length
    // 0, not null.
    ScriptingArrayPtr array = Scripting::NewArray(materialClass, int(sizeof(void*)), int(materials.size()));
    // An empty slot becomes a null element instead of being dropped, so index i of the array is
    // slot i of the renderer.
    for (size_t i = 0; i < materials.size(); ++i)
        Scripting::SetArrayElementPointer(array, int(i), materials[i] != nullptr ? Scripting::GetScriptingWrapper(materials[i]) : nullptr);
    return array;
}

void Renderer_get_bounds_Injected(ScriptingObjectPtr self, AABB* bounds)
{
    Renderer& renderer = RendererOf(self);
    if (bounds == nullptr)
        Scripting::RaiseNullReference();
    *bounds = renderer.GetWorldAABB();
}

ScriptingObjectPtr Renderer_GetMaterial(ScriptingObjectPtr self)
{
    Renderer& renderer = RendererOf(self);
    // Slot 0 may be touched only when the renderer has a slot; without one the answer is null.
    return renderer.GetMaterialCount() != 0 ? Scripting::GetScriptingWrapper(InstancedMaterial(renderer, 0)) : nullptr;
}

ScriptingObjectPtr Renderer_GetSharedMaterial(ScriptingObjectPtr self)
{
    Renderer& renderer = RendererOf(self);
    return renderer.GetMaterialCount() != 0 ? Scripting::GetScriptingWrapper(MaterialOf(renderer.GetMaterialID(0))) : nullptr;
}

void Renderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Renderer& renderer = RendererOf(self);
    // Slot 0 must exist before it is written. A renderer without slots grows to one, while a
    // renderer with three keeps three and only its first changes.
    if (renderer.GetMaterialCount() == 0)
        renderer.SetMaterialCount(1);
    renderer.SetMaterialID(MaterialArgument(material), 0);
}

ScriptingArrayPtr Renderer_GetMaterialArray(ScriptingObjectPtr self)
{
    Renderer& renderer = RendererOf(self);
    dynamic_array<Material*> materials(kMemTempAlloc);
    // InstancedMaterial may replace the ID in the slot being visited but adds and removes no
    // slots, so walking by index stays valid.
    for (uint32_t slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        materials.push_back(InstancedMaterial(renderer, slot));
    return MaterialArrayToScripting(materials);
}

ScriptingArrayPtr Renderer_GetSharedMaterialArray(ScriptingObjectPtr self)
{
    Renderer& renderer = RendererOf(self);
    dynamic_array<Material*> materials(kMemTempAlloc);
    // The same walk as in Renderer_GetMaterialArray, but through MaterialOf, so no slot is
    // rewritten.
    for (uint32_t slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        materials.push_back(MaterialOf(renderer.GetMaterialID(slot)));
    return MaterialArrayToScripting(materials);
}

void Renderer_SetMaterialArray(ScriptingObjectPtr self, ScriptingArrayPtr materials)
{
    Renderer& renderer = RendererOf(self);
    if (materials == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("m"));
    dynamic_array<Object*> natives(kMemTempAlloc);
    Scripting::ScriptingObjectArrayToNative(materials, natives);
    // The count comes before the IDs, because a slot has to exist before it can be written. An
    // empty array leaves the renderer without slots.
    renderer.SetMaterialCount(static_cast<uint32_t>(natives.size()));
    for (size_t slot = 0; slot < natives.size(); ++slot)
    {
        Object* native = natives[slot];
        // An element that is null or no Material gets ID 0 and does not shift the ones after it:
        // A, null, B fills the slots with A's ID, 0 and B's ID.
        renderer.SetMaterialID(native != nullptr && native->Is<Material>() ? native->GetInstanceID() : 0, static_cast<uint32_t>(slot));
    }
}

bool Renderer_get_enabled(ScriptingObjectPtr self) { return RendererOf(self).GetEnabled(); }
void Renderer_set_enabled(ScriptingObjectPtr self, bool enabled) { RendererOf(self).SetEnabled(enabled); }
void Renderer_set_shadowCastingMode(ScriptingObjectPtr self, int32_t mode) { RendererOf(self).SetShadowCastingMode(static_cast<uint32_t>(mode)); }
void Renderer_set_receiveShadows(ScriptingObjectPtr self, bool receive) { RendererOf(self).SetReceiveShadows(receive); }

void Renderer_set_sortingLayerName(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Renderer& renderer = RendererOf(self);
    ScriptStringArgument text(name);
    const TagManager* tags = GetTagManager();
    // The name becomes the layer's unique ID, the same kind of value the sortingLayerID calls
    // below exchange. Without a tag manager the ID is 0.
    renderer.SetSortingLayerID(tags != nullptr ? int32_t(tags->GetSortingLayerUniqueIDFromName(text.GetString())) : 0);
}

int32_t Renderer_get_sortingLayerID(ScriptingObjectPtr self) { return RendererOf(self).GetSortingLayerID(); }
void Renderer_set_sortingLayerID(ScriptingObjectPtr self, int32_t id) { RendererOf(self).SetSortingLayerID(id); }
int32_t Renderer_get_sortingOrder(ScriptingObjectPtr self) { return RendererOf(self).GetSortingOrder(); }
void Renderer_set_sortingOrder(ScriptingObjectPtr self, int32_t order) { RendererOf(self).SetSortingOrder(order); }
bool Renderer_get_isPartOfStaticBatch(ScriptingObjectPtr self) { return RendererOf(self).IsStaticBatched(); }

} // namespace

void RegisterRendererInternalCalls()
{
    // The registration has to sit in this unit, because the functions above have internal linkage.
    NUVRO_REGISTER_SCRIPT_CALLS(RendererCalls, NUVRO_RENDERER_CALLS);
}
