/*
 * Derives materials from others and shares them by use count: stencil variants for text under
 * masks, and fallback materials that join one material's look to another's atlas. Both kinds are
 * kept in a state per run of the runtime, which State() hands out and replaces when the run
 * changes. A stencil variant is destroyed at its last release, while a fallback material without
 * uses is queued and destroyed later by the pre-render handlers that EnsureHooked adds. Acquiring
 * a stencil variant counts a use; acquiring a fallback material does not, so AddFallbackReference
 * must follow. Other calls work out an object's stencil id from the masks above it and copy
 * presets between materials.
 */
#include "ScriptApi/RichText/Materials/RichMaterialManager.h"

#include <algorithm>
#include <map>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/UI/Mask.h"
#include "ScriptApi/UI/MaskableGraphic.h"
#include "ScriptApi/UI/MaterialModifier.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
namespace
{
using Material = NuvroEngine::Material;
// Serves for every handle here, transforms, canvases and lists as well as materials.
template<typename T>
using MaterialRef = ScriptRuntime::Ref<T>;

// Hidden, not saved, not unloaded with scenes.
constexpr int32_t kDerivedHideFlags = 61;
// Written to the stencil compare property: equal draws only where the stencil buffer holds the
// reference value, always draws whatever it holds.
constexpr int32_t kCompareEqual = 4;
constexpr int32_t kCompareAlways = 8;

// SlotOf hands out pointers to these. Map nodes do not move, so a pointer survives inserts, but
// not the erase in DestroyReleasedFallbackMaterials.
struct FallbackSlot
{
    RichMaterialManager::FallbackMaterialEntry entry;
    // Waiting in the released list, so that a second release queues it once.
    bool queued = false;
};

// The fallback members belong together: entries are stored by key, a second map leads from a
// derived material's id to that key, and the released list holds keys, so an entry that is gone is
// simply not found.
struct ManagerState
{
    std::vector<RichMaterialManager::StencilVariantEntry> stencilVariants;
    std::map<uint64_t, FallbackSlot> fallbackEntries;
    std::map<int32_t, uint64_t> fallbackKeyByMaterialId;
    std::vector<uint64_t> releasedFallbacks;
    // Set by ReleaseFallbackReference alone; the pre-render handler does nothing until then.
    bool fallbackCleanupPending = false;
    bool hooked = false;
    uint64_t generation = 0;
    // The states of earlier runs, kept reachable.
    ManagerState* retired = nullptr;
};

// The state of the current run of the script runtime. A restarted runtime gets new state;
// the old one is left as it is, since the objects it held were freed with their runtime.
ManagerState*& CurrentState()
{
    // Returned by reference so that State() can put a new state in its place.
    static ManagerState* state = nullptr;
    return state;
}

ManagerState& State()
{
    ManagerState*& state = CurrentState();
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    // True on the first call and after a restart. The new state starts with hooked false, so the
    // next acquire adds the handlers to the new run.
    if (state == nullptr || state->generation != generation)
    {
        ManagerState* fresh = new ManagerState();
        fresh->generation = generation;
        fresh->retired = state;
        state = fresh;
    }
    return *state;
}

// Two null handles do not match, so a null argument finds no entry in any table.
bool Same(const MaterialRef<Material>& a, const MaterialRef<Material>& b)
{
    return a.Get() != nullptr && b.Get() != nullptr && a->GetInstanceID() == b->GetInstanceID();
}

void Destroy(const MaterialRef<Material>& material) { NuvroEngine::Object::DestroyImmediate(material.Get()); }

// Goes from instance id to key to entry. A material that AcquireFallbackMaterial did not make
// gives null, so counting calls on it do nothing. Callers rule out a null material first.
FallbackSlot* SlotOf(const MaterialRef<Material>& material)
{
    ManagerState& state = State();
    const auto key = state.fallbackKeyByMaterialId.find(material->GetInstanceID());
    if (key == state.fallbackKeyByMaterialId.end())
        return nullptr;
    const auto slot = state.fallbackEntries.find(key->second);
    return slot != state.fallbackEntries.end() ? &slot->second : nullptr;
}

// Counts one use fewer and queues the entry for destruction at none.
void DropFallbackUse(FallbackSlot& slot)
{
    --slot.entry.refCount;
    // The entry stays in both maps while it waits, so it can still be acquired and counted again
    // before the cleanup runs.
    if (slot.entry.refCount <= 0 && !slot.queued)
    {
        slot.queued = true;
        State().releasedFallbacks.push_back(slot.entry.fallbackKey);
    }
}

void LogInfo(const std::string& message) { NuvroEngine::Debug::Log(System::String::New(message)); }
} // namespace

void RichMaterialManager::EnsureHooked()
{
    ManagerState& state = State();
    if (state.hooked)
        return;
    // ResetStatics carries this flag over; otherwise the next acquire would add both handlers a
    // second time.
    state.hooked = true;
    NuvroEngine::Camera::preRenderHandlers().Add(NuvroEngine::Camera::CameraEventHandler::Handler(&RichMaterialManager::OnCameraPreRender));
    NuvroEngine::Canvas::add_willRenderCanvases(NuvroEngine::Canvas::WillRenderCanvases(&RichMaterialManager::OnCanvasPreRender));
}

MaterialRef<Material> RichMaterialManager::AcquireStencilVariant(MaterialRef<Material> baseMaterial, int32_t stencilId)
{
    EnsureHooked();
    RichShaderUtilities::GetShaderPropertyIDs();
    // The base itself comes back with no entry and no use counted, so a later release of an
    // ordinary material finds nothing to undo.
    if (!baseMaterial->HasProperty(RichShaderUtilities::stencilRefId))
    {
        NuvroEngine::Debug::LogWarning(System::String::New("Material " + baseMaterial->name()->ToUtf8() +
                                                           " has no stencil properties, so text inside a mask cannot be clipped with it."));
        return baseMaterial;
    }
    ManagerState& state = State();
    // An entry is matched by base and stencil id together: one base under ids 1 and 3 has two
    // variants, and a second request for id 1 returns the first with a count of 2.
    for (StencilVariantEntry& entry : state.stencilVariants)
        if (Same(entry.sourceMaterial, baseMaterial) && entry.stencilValue == stencilId)
        {
            ++entry.refCount;
            return entry.variantMaterial;
        }
    MaterialRef<Material> variant = ScriptRuntime::New<Material>(baseMaterial.Get());
    variant->set_hideFlags(kDerivedHideFlags);
    variant->set_shaderKeywords(baseMaterial->shaderKeywords());
    variant->SetFloat(RichShaderUtilities::stencilRefId, static_cast<float>(stencilId));
    variant->SetFloat(RichShaderUtilities::stencilCompareId, static_cast<float>(kCompareEqual));
    // Starts at 1 for this caller, so each acquire needs exactly one release.
    state.stencilVariants.push_back(StencilVariantEntry{baseMaterial, variant, 1, stencilId});
    return variant;
}

void RichMaterialManager::ReleaseStencilVariant(MaterialRef<Material> stencilMaterial)
{
    std::vector<StencilVariantEntry>& variants = State().stencilVariants;
    const auto found =
        std::find_if(variants.begin(), variants.end(), [&](const StencilVariantEntry& entry) { return Same(entry.variantMaterial, stencilMaterial); });
    if (found == variants.end())
        return;
    // With two users the first release only lowers the count to 1; the second takes the entry out
    // and destroys the variant.
    if (found->refCount > 1)
    {
        --found->refCount;
        return;
    }
    // Copied because the erase ends the entry that found points to, and the material is still
    // needed for the Destroy.
    const MaterialRef<Material> variant = found->variantMaterial;
    variants.erase(found);
    Destroy(variant);
}

// Null means that the material is not a variant in the table.
MaterialRef<Material> RichMaterialManager::FindBaseOfStencilVariant(MaterialRef<Material> stencilMaterial)
{
    for (const StencilVariantEntry& entry : State().stencilVariants)
        if (Same(entry.variantMaterial, stencilMaterial))
            return entry.sourceMaterial;
    return nullptr;
}

// Changes the given material itself, with no copy and no table entry, so everything drawn with it
// is affected. Id 0 switches the stencil test off through the always comparison; id 3 draws only
// where the buffer holds 3.
MaterialRef<Material> RichMaterialManager::ApplyStencilSettings(MaterialRef<Material> material, int32_t stencilId)
{
    RichShaderUtilities::GetShaderPropertyIDs();
    material->SetFloat(RichShaderUtilities::stencilRefId, static_cast<float>(stencilId));
    material->SetFloat(RichShaderUtilities::stencilCompareId, static_cast<float>(stencilId != 0 ? kCompareEqual : kCompareAlways));
    return material;
}

// Enters a variant that the caller made. From then on the last ReleaseStencilVariant destroys it,
// unless ForgetStencilVariant takes it out first. For a variant already listed only the count
// rises, and the base and id passed are ignored.
void RichMaterialManager::RegisterStencilVariant(MaterialRef<Material> baseMaterial, MaterialRef<Material> stencilMaterial, int32_t stencilId)
{
    for (StencilVariantEntry& entry : State().stencilVariants)
        if (Same(entry.variantMaterial, stencilMaterial))
        {
            ++entry.refCount;
            return;
        }
    State().stencilVariants.push_back(StencilVariantEntry{baseMaterial, stencilMaterial, 1, stencilId});
}

// Removes the entry whatever its count and leaves the material alive; releases by remaining users
// then find nothing.
void RichMaterialManager::ForgetStencilVariant(MaterialRef<Material> stencilMaterial)
{
    std::vector<StencilVariantEntry>& variants = State().stencilVariants;
    const auto found =
        std::find_if(variants.begin(), variants.end(), [&](const StencilVariantEntry& entry) { return Same(entry.variantMaterial, stencilMaterial); });
    if (found != variants.end())
        variants.erase(found);
}

// Gives back one use of the first entry found for the base. With variants under ids 1 and 3, a
// call touches only the one added earlier.
void RichMaterialManager::ReleaseVariantsOfBase(MaterialRef<Material> baseMaterial)
{
    std::vector<StencilVariantEntry>& variants = State().stencilVariants;
    const auto found =
        std::find_if(variants.begin(), variants.end(), [&](const StencilVariantEntry& entry) { return Same(entry.sourceMaterial, baseMaterial); });
    // A null base matches no entry, but the message below still needs a name.
    const std::string name = baseMaterial.Get() != nullptr ? baseMaterial->name()->ToUtf8() : std::string("(none)");
    if (found == variants.end())
    {
        LogInfo("No stencil variant of material " + name + " to release.");
        return;
    }
    if (found->refCount > 1)
    {
        --found->refCount;
        LogInfo("Stencil variant of material " + name + " still has " + std::to_string(found->refCount) + " users.");
        return;
    }
    const MaterialRef<Material> variant = found->variantMaterial;
    // Logged before the Destroy, since the id is read from the variant.
    LogInfo("Destroying stencil variant " + std::to_string(variant->GetInstanceID()) + " of material " + name + ".");
    variants.erase(found);
    Destroy(variant);
}

void RichMaterialManager::DestroyAllStencilVariants()
{
    std::vector<StencilVariantEntry>& variants = State().stencilVariants;
    if (variants.empty())
    {
        LogInfo("There are no stencil variants to destroy.");
        return;
    }
    std::vector<StencilVariantEntry> destroyed;
    // Empties the table before the first Destroy, so nothing can find an entry whose material is
    // already gone. Use counts are ignored.
    destroyed.swap(variants);
    for (const StencilVariantEntry& entry : destroyed)
        Destroy(entry.variantMaterial);
}

int32_t RichMaterialManager::ComputeStencilId(NuvroEngine::GameObject* gameObject)
{
    const MaterialRef<NuvroEngine::Transform> start = gameObject->transform();
    const MaterialRef<NuvroEngine::Transform> root = FindMaskRootCanvas(start.Get());
    // An object that carries the root canvas itself has no masks above it that count.
    if (start.Get() == root.Get())
        return 0;
    MaterialRef<System::Collections::Generic::List<MaterialRef<NuvroEngine::UI::Mask>>> masks =
        ScriptRuntime::New<System::Collections::Generic::List<MaterialRef<NuvroEngine::UI::Mask>>>();
    int32_t count = 0;
    // Starts at the parent, so a mask on the object itself is not counted. Without any canvas the
    // root is null and the walk runs to the top of the hierarchy.
    for (MaterialRef<NuvroEngine::Transform> parent = start->parent(); parent != nullptr; parent = parent->parent())
    {
        masks->Clear();
        parent->GetComponents<NuvroEngine::UI::Mask>(masks);
        for (int32_t i = 0; i < masks->Count(); ++i)
        {
            const MaterialRef<NuvroEngine::UI::Mask> mask = (*masks.Get())[i];
            if (mask != nullptr && mask->IsMaskActive() && mask->graphic() != nullptr && mask->graphic()->IsActive())
            {
                ++count;
                // Several masks on one object make one level.
                break;
            }
        }
        // Tested after the masks were counted, so a mask on the root canvas object still counts.
        if (parent.Get() == root.Get())
            break;
    }
    // One low bit for each level: 1 mask gives 1, 2 give 3, 3 give 7. From 8 on the result stays
    // at 255, the most that eight bits hold, and the shift cannot overflow.
    return count >= 8 ? 255 : (1 << count) - 1;
}

// Walks upwards and ends at the nearest active canvas that overrides sorting. If none does, each
// higher canvas replaces the one before, so the outermost is left. Null when there is no active
// canvas.
MaterialRef<NuvroEngine::Transform> RichMaterialManager::FindMaskRootCanvas(NuvroEngine::Transform* transform)
{
    MaterialRef<System::Collections::Generic::List<MaterialRef<NuvroEngine::Canvas>>> canvases =
        ScriptRuntime::New<System::Collections::Generic::List<MaterialRef<NuvroEngine::Canvas>>>();
    MaterialRef<NuvroEngine::Canvas> outermost;
    for (MaterialRef<NuvroEngine::Transform> current(transform); current != nullptr; current = current->parent())
    {
        canvases->Clear();
        current->GetComponents<NuvroEngine::Canvas>(canvases);
        for (int32_t i = 0; i < canvases->Count(); ++i)
        {
            const MaterialRef<NuvroEngine::Canvas> canvas = (*canvases.Get())[i];
            if (canvas == nullptr || !canvas->isActiveAndEnabled())
                continue;
            if (canvas->overrideSorting())
                return canvas->transform();
            outermost = canvas;
        }
    }
    return outermost != nullptr ? outermost->transform() : nullptr;
}

MaterialRef<Material> RichMaterialManager::ApplyMaterialModifiers(NuvroEngine::UI::MaskableGraphic* graphic, MaterialRef<Material> baseMaterial)
{
    if (baseMaterial.Get() == nullptr)
        return nullptr;
    MaterialRef<System::Collections::Generic::List<MaterialRef<NuvroEngine::Component>>> components =
        ScriptRuntime::New<System::Collections::Generic::List<MaterialRef<NuvroEngine::Component>>>();
    graphic->GetComponents<NuvroEngine::Component>(components);
    MaterialRef<Material> current = baseMaterial;
    // The cast gives null for components that are not modifiers. Each modifier receives the result
    // of the one before it, so the component order matters.
    for (int32_t i = 0; i < components->Count(); ++i)
        if (auto* modifier = dynamic_cast<NuvroEngine::UI::IMaterialModifier*>((*components.Get())[i].Get()))
            current = modifier->ModifyMaterial(current.Get());
    return current;
}

MaterialRef<Material> RichMaterialManager::AcquireFallbackMaterial(MaterialRef<Material> sourceMaterial, MaterialRef<Material> fallbackMaterial)
{
    EnsureHooked();
    RichShaderUtilities::GetShaderPropertyIDs();
    const MaterialRef<NuvroEngine::Texture> atlas = fallbackMaterial->GetTexture(RichShaderUtilities::mainTextureId);
    const uint32_t atlasId = atlas.Get() != nullptr ? static_cast<uint32_t>(atlas->GetInstanceID()) : 0u;
    const int32_t sourceId = sourceMaterial->GetInstanceID();
    // Source id in the upper half, atlas id in the lower. The atlas id is unsigned so that a
    // negative one does not spread into the upper half: source 5 with atlas -2 gives
    // 0x00000005FFFFFFFE.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(sourceId)) << 32) | atlasId;
    ManagerState& state = State();
    const auto found = state.fallbackEntries.find(key);
    // Only source and atlas decide, so two fallback materials with the same atlas share the
    // material derived first.
    if (found != state.fallbackEntries.end())
        return found->second.entry.derivedMaterial;

    MaterialRef<Material> derived;
    const int32_t gradientScale = RichShaderUtilities::gradientScaleId;
    if (sourceMaterial->HasProperty(gradientScale) && fallbackMaterial->HasProperty(gradientScale))
    {
        // With a gradient scale on both sides the look comes from the source, while the atlas and
        // the values that go with it come from the fallback. Otherwise the fallback is copied
        // whole and the source only counts in the key.
        derived = ScriptRuntime::New<Material>(sourceMaterial.Get());
        derived->set_hideFlags(kDerivedHideFlags);
        derived->SetTexture(RichShaderUtilities::mainTextureId, atlas.Get());
        for (const int32_t id : {RichShaderUtilities::gradientScaleId, RichShaderUtilities::textureWidthId, RichShaderUtilities::textureHeightId,
                                 RichShaderUtilities::regularWeightId, RichShaderUtilities::boldWeightId})
            derived->SetFloat(id, fallbackMaterial->GetFloat(id));
    }
    else
        derived = ScriptRuntime::New<Material>(fallbackMaterial.Get());
    // Starts without uses and not queued, so the cleanup leaves it alone until a counted use has
    // been dropped.
    state.fallbackEntries[key] = FallbackSlot{FallbackMaterialEntry{sourceId, sourceMaterial, key, derived, 0}, false};
    state.fallbackKeyByMaterialId[derived->GetInstanceID()] = key;
    return derived;
}

void RichMaterialManager::AddFallbackReference(MaterialRef<Material> material)
{
    if (material.Get() == nullptr)
        return;
    // An entry already queued stays in the queue; the cleanup sees the new use and spares it.
    if (FallbackSlot* slot = SlotOf(material))
        ++slot->entry.refCount;
}

// May queue the entry but does not ask for the cleanup, so it waits until some
// ReleaseFallbackReference does.
void RichMaterialManager::RemoveFallbackReference(MaterialRef<Material> material)
{
    if (material.Get() == nullptr)
        return;
    if (FallbackSlot* slot = SlotOf(material))
        DropFallbackUse(*slot);
}

void RichMaterialManager::ReleaseFallbackReference(MaterialRef<Material> material)
{
    if (material.Get() == nullptr)
        return;
    if (FallbackSlot* slot = SlotOf(material))
        DropFallbackUse(*slot);
    // Set even when the material has no fallback entry, so this also starts the cleanup of what
    // RemoveFallbackReference queued.
    State().fallbackCleanupPending = true;
}

void RichMaterialManager::DestroyReleasedFallbackMaterials()
{
    ManagerState& state = State();
    std::vector<uint64_t> released;
    released.swap(state.releasedFallbacks);
    for (const uint64_t key : released)
    {
        const auto found = state.fallbackEntries.find(key);
        if (found == state.fallbackEntries.end())
            continue;
        // Cleared before the count is tested, so that a spared entry can be queued again when its
        // uses run out.
        found->second.queued = false;
        // Taken again since its release.
        if (found->second.entry.refCount > 0)
            continue;
        const MaterialRef<Material> derived = found->second.entry.derivedMaterial;
        // Both maps lose the entry together, and the id is read while the material still exists.
        state.fallbackKeyByMaterialId.erase(derived->GetInstanceID());
        state.fallbackEntries.erase(found);
        Destroy(derived);
    }
}

void RichMaterialManager::CopyPresetKeepingAtlas(MaterialRef<Material> source, MaterialRef<Material> destination)
{
    RichShaderUtilities::GetShaderPropertyIDs();
    const int32_t gradientScale = RichShaderUtilities::gradientScaleId;
    if (!source->HasProperty(gradientScale) || !destination->HasProperty(gradientScale))
        return;
    const int32_t ids[] = {RichShaderUtilities::gradientScaleId, RichShaderUtilities::textureWidthId, RichShaderUtilities::textureHeightId,
                           RichShaderUtilities::regularWeightId, RichShaderUtilities::boldWeightId};
    const MaterialRef<NuvroEngine::Texture> atlas = destination->GetTexture(RichShaderUtilities::mainTextureId);
    // Saved before the copy below overwrites them. The values pair with ids by position, so
    // another property means a longer array and higher bounds in both loops.
    float kept[5];
    for (int32_t i = 0; i < 5; ++i)
        kept[i] = destination->GetFloat(ids[i]);
    destination->CopyPropertiesFromMaterial(source.Get());
    destination->set_shaderKeywords(source->shaderKeywords());
    // Put back after the copy, which brought the source's atlas along; glyph positions and scale
    // values of the destination fit only its own.
    destination->SetTexture(RichShaderUtilities::mainTextureId, atlas.Get());
    for (int32_t i = 0; i < 5; ++i)
        destination->SetFloat(ids[i], kept[i]);
}

// Any camera will do. Whichever handler runs first does the cleanup, and the next one finds the
// flag cleared.
void RichMaterialManager::OnCameraPreRender(MaterialRef<NuvroEngine::Camera>) { OnCanvasPreRender(); }

void RichMaterialManager::OnCanvasPreRender()
{
    ManagerState& state = State();
    if (!state.fallbackCleanupPending)
        return;
    DestroyReleasedFallbackMaterials();
    state.fallbackCleanupPending = false;
}

int32_t RichMaterialManager::StencilVariantCount() { return static_cast<int32_t>(State().stencilVariants.size()); }
// Includes entries that wait in the released list.
int32_t RichMaterialManager::FallbackMaterialCount() { return static_cast<int32_t>(State().fallbackEntries.size()); }

void RichMaterialManager::ResetStatics()
{
    // Drops the references while their objects still live; the hooks stay with the runtime.
    ManagerState& state = State();
    // Saved because the assignment below replaces the whole state. Losing the retired pointer
    // would make the states of earlier runs unreachable.
    const bool hooked = state.hooked;
    ManagerState* retired = state.retired;
    state = ManagerState{};
    state.hooked = hooked;
    state.retired = retired;
    // A new state has generation 0, so without this the next State() call could take it for an
    // earlier run's and replace it, losing the hooked flag.
    state.generation = ScriptRuntime::RuntimeGeneration();
}
} // namespace RichText
