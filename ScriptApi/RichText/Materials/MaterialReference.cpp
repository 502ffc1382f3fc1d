/*
 * Gives each distinct material of a text a slot in a record array, and keeps the registry that
 * maps hash codes to font assets, sprite assets, materials and gradient presets. The slot calls
 * work on an array and a lookup that belong together: the lookup's size is also the next free
 * slot, so the two must be reset as a pair. The registry is a single object that the static calls
 * reach through instance() and ResetStatics lets go. Registering and finding share the same four
 * maps, and fonts and sprites also enter their materials in the material map. The closing blocks
 * expose the fields and methods to the script runtime by name.
 */
#include "ScriptApi/RichText/Materials/MaterialReference.h"

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/RichText/Fonts/RichColorGradient.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/RichText/Sprites/RichSpriteAsset.h"

namespace RichText
{
using NuvroEngine::Material;
using ScriptRuntime::Ref;

namespace
{
// Kept for one run of the runtime: a stopped run frees it with every other object.
ScriptRuntime::RunObject<RichReferenceManager> s_Manager;

// Compares identity, not contents: two materials with equal settings but different instance ids do
// not match. Only the second argument may be null, which gives false.
bool SameMaterial(const Ref<Material>& material, const Ref<Material>& other)
{
    return other.Get() != nullptr && material->GetInstanceID() == other->GetInstanceID();
}

// The slot of the material's instance id: the one it has, or the next free one, which is
// then entered in the lookup. True when the slot is new and its record needs filling.
bool FindOrTakeSlot(const Ref<Material>& material, MaterialReference::Lookup& lookup, int32_t& slot)
{
    const int32_t id = material->GetInstanceID();
    if (lookup.TryGetValue(id, &slot))
        return false;
    // Slots are handed out densely from 0, so the size before the Add is the next index: with two
    // ids entered, the third material gets slot 2. Removing single ids from the lookup would make
    // a later material share a slot in use.
    slot = lookup.Count();
    lookup.Add(id, slot);
    return true;
}
} // namespace

MaterialReference MaterialReference::New(int32_t slot, Ref<RichFontAsset> fontAsset, Ref<RichSpriteAsset> spriteAsset, Ref<Material> material, float padding)
{
    // The empty braces zero the fields not assigned below: isFallbackMaterial is false,
    // fallbackMaterial null and useCount 0.
    MaterialReference reference{};
    reference.slotIndex = slot;
    // Has to come before the moves below, which empty both handles it compares.
    reference.isFontMaterial = SameMaterial(material, fontAsset->m_Material);
    reference.fontAsset = std::move(fontAsset);
    reference.spriteAsset = std::move(spriteAsset);
    reference.material = std::move(material);
    reference.padding = padding;
    return reference;
}

int32_t MaterialReference::AddFontMaterialReference(Ref<Material> material, Ref<RichFontAsset> fontAsset, Ref<Array> references, Ref<Lookup> lookup)
{
    int32_t slot = 0;
    // A known material returns before its record is touched, so the font asset recorded first
    // stays and useCount is not set back.
    if (!FindOrTakeSlot(material, *lookup, slot))
        return slot;
    // isFallbackMaterial, fallbackMaterial and padding are not written here, so a slot used before
    // keeps its former values in them.
    MaterialReference& record = (*references)[slot];
    record.slotIndex = slot;
    record.isFontMaterial = SameMaterial(material, fontAsset->m_Material);
    record.fontAsset = std::move(fontAsset);
    // Clears a sprite asset that an earlier use of the slot may have left.
    record.spriteAsset = nullptr;
    record.material = std::move(material);
    record.useCount = 0;
    return slot;
}

int32_t MaterialReference::AddSpriteMaterialReference(Ref<Material> material, Ref<RichSpriteAsset> spriteAsset, Ref<Array> references, Ref<Lookup> lookup)
{
    int32_t slot = 0;
    if (!FindOrTakeSlot(material, *lookup, slot))
        return slot;
    MaterialReference& record = (*references)[slot];
    record.slotIndex = slot;
    // Slot 0 must already hold the main font, so a text adds its font material before its first
    // sprite.
    record.fontAsset = (*references)[0].fontAsset;
    record.spriteAsset = std::move(spriteAsset);
    record.material = std::move(material);
    record.isFontMaterial = true;
    record.useCount = 0;
    return slot;
}

bool MaterialReference::ContainsFontAsset(Ref<Array> references, Ref<RichFontAsset> fontAsset)
{
    const int32_t id = fontAsset->GetInstanceID();
    for (int32_t i = 0; i < references->Length(); ++i)
    {
        const Ref<RichFontAsset>& held = (*references)[i].fontAsset;
        // Slots fill from the front, so a record without a font counts as the end of the used
        // part.
        if (held.Get() == nullptr)
            return false;
        if (held->GetInstanceID() == id)
            return true;
    }
    return false;
}

// The static calls dereference the maps unchecked, so all four must exist once the registry is
// made.
void RichReferenceManager::ctor()
{
    m_Materials = ScriptRuntime::New<Map<Material>>();
    m_FontAssets = ScriptRuntime::New<Map<RichFontAsset>>();
    m_SpriteAssets = ScriptRuntime::New<Map<RichSpriteAsset>>();
    m_ColorGradients = ScriptRuntime::New<Map<RichColorGradient>>();
}

Ref<RichReferenceManager> RichReferenceManager::instance()
{
    return s_Manager.GetOrMake([] { return ScriptRuntime::New<RichReferenceManager>(); });
}

// The next static call starts again with empty maps through instance().
void RichReferenceManager::ResetStatics()
{
    s_Manager.Clear();
}

void RichReferenceManager::RegisterFontAsset(Ref<RichFontAsset> fontAsset)
{
    Ref<RichReferenceManager> manager = instance();
    const int32_t hashCode = fontAsset->m_HashCode;
    // A taken font code returns before the material step too: after font 5 with material code 50,
    // another font 5 with material code 60 adds neither itself nor its material.
    if (manager->m_FontAssets->ContainsKey(hashCode))
        return;
    manager->m_FontAssets->Add(hashCode, fontAsset);
    // Two assets sharing one material (or two materials alike in name) keep the first.
    if (!manager->m_Materials->ContainsKey(fontAsset->m_MaterialHashCode))
        manager->m_Materials->Add(fontAsset->m_MaterialHashCode, fontAsset->m_Material);
}

void RichReferenceManager::RegisterSpriteAsset(Ref<RichSpriteAsset> spriteAsset)
{
    // Passes the asset's own code, so the code adoption in the other overload changes nothing on
    // this path.
    RegisterSpriteAsset(spriteAsset->m_HashCode, spriteAsset);
}

void RichReferenceManager::RegisterSpriteAsset(int32_t hashCode, Ref<RichSpriteAsset> spriteAsset)
{
    Ref<RichReferenceManager> manager = instance();
    // Returns before the asset is changed, so one that loses to an earlier holder does not take
    // over the code.
    if (manager->m_SpriteAssets->ContainsKey(hashCode))
        return;
    // A code other than 0 is kept, so one asset can be found under several keys: without a code
    // and registered under 31, then 32, it keeps 31 and both keys lead to it.
    if (spriteAsset->m_HashCode == 0)
        spriteAsset->m_HashCode = hashCode;
    manager->m_SpriteAssets->Add(hashCode, spriteAsset);
    // Font materials share this map. If one holds the code already, the sprite asset is still
    // registered but the code keeps leading to the earlier material.
    if (!manager->m_Materials->ContainsKey(hashCode))
        manager->m_Materials->Add(hashCode, spriteAsset->m_Material);
}

void RichReferenceManager::RegisterMaterial(int32_t hashCode, Ref<Material> material)
{
    // Has no check for a present key, unlike the other register calls: a taken code raises the
    // duplicate-key error, so callers look the code up first.
    instance()->m_Materials->Add(hashCode, material);
}

void RichReferenceManager::RegisterColorGradient(int32_t hashCode, Ref<RichColorGradient> preset)
{
    Ref<RichReferenceManager> manager = instance();
    if (!manager->m_ColorGradients->ContainsKey(hashCode))
        manager->m_ColorGradients->Add(hashCode, preset);
}

namespace
{
// Serves the four find calls. Clearing the value first keeps a caller's old reference from passing
// for a hit.
template<typename V>
bool FindIn(const RichReferenceManager::Map<V>& map, int32_t hashCode, Ref<V>* value)
{
    *value = nullptr;
    return map.TryGetValue(hashCode, value);
}
} // namespace

// A look-up before anything is registered makes an empty registry and returns false.
bool RichReferenceManager::FindFontAsset(int32_t hashCode, Ref<RichFontAsset>* fontAsset)
{
    return FindIn(*instance()->m_FontAssets, hashCode, fontAsset);
}

bool RichReferenceManager::FindSpriteAsset(int32_t hashCode, Ref<RichSpriteAsset>* spriteAsset)
{
    return FindIn(*instance()->m_SpriteAssets, hashCode, spriteAsset);
}

bool RichReferenceManager::FindMaterial(int32_t hashCode, Ref<Material>* material)
{
    return FindIn(*instance()->m_Materials, hashCode, material);
}

bool RichReferenceManager::FindColorGradient(int32_t hashCode, Ref<RichColorGradient>* preset)
{
    return FindIn(*instance()->m_ColorGradients, hashCode, preset);
}

// Asks for the hash code only, so a font that was never stored gives true when another font holds
// its code.
bool RichReferenceManager::HasFontAsset(Ref<RichFontAsset> fontAsset)
{
    return instance()->m_FontAssets->ContainsKey(fontAsset->m_HashCode);
}
} // namespace RichText

using RichText::MaterialReference;
using RichText::RichReferenceManager;

NUVRO_SCRIPT_STRUCT(RichText::MaterialReference, "Nuvro.RichText.dll", "RichText", "MaterialReference")
{
    c.Field("slotIndex", &MaterialReference::slotIndex);
    c.Field("fontAsset", &MaterialReference::fontAsset);
    c.Field("spriteAsset", &MaterialReference::spriteAsset);
    c.Field("material", &MaterialReference::material);
    c.Field("isFontMaterial", &MaterialReference::isFontMaterial);
    c.Field("isFallbackMaterial", &MaterialReference::isFallbackMaterial);
    c.Field("fallbackMaterial", &MaterialReference::fallbackMaterial);
    c.Field("padding", &MaterialReference::padding);
    c.Field("useCount", &MaterialReference::useCount);
    c.Method("AddFontMaterialReference", &MaterialReference::AddFontMaterialReference);
    c.Method("AddSpriteMaterialReference", &MaterialReference::AddSpriteMaterialReference);
    c.Method("ContainsFontAsset", &MaterialReference::ContainsFontAsset);
}

NUVRO_SCRIPT_CLASS(RichText::RichReferenceManager, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichReferenceManager")
{
    c.Field("m_Materials", &RichReferenceManager::m_Materials);
    c.Field("m_FontAssets", &RichReferenceManager::m_FontAssets);
    c.Field("m_SpriteAssets", &RichReferenceManager::m_SpriteAssets);
    c.Field("m_ColorGradients", &RichReferenceManager::m_ColorGradients);
    c.Method("RegisterFontAsset", &RichReferenceManager::RegisterFontAsset);
    // The cast picks the overload: the bare name stands for two functions, and the type to
    // register could not be deduced from it.
    c.Method("RegisterSpriteAsset", static_cast<void (*)(ScriptRuntime::Ref<RichText::RichSpriteAsset>)>(&RichReferenceManager::RegisterSpriteAsset));
    c.Method("RegisterSpriteAsset", static_cast<void (*)(int32_t, ScriptRuntime::Ref<RichText::RichSpriteAsset>)>(&RichReferenceManager::RegisterSpriteAsset));
    c.Method("RegisterMaterial", &RichReferenceManager::RegisterMaterial);
    c.Method("RegisterColorGradient", &RichReferenceManager::RegisterColorGradient);
    // Parameters count from 0, so 1 marks the second one, the pointer that receives the result.
    c.Method("FindFontAsset", &RichReferenceManager::FindFontAsset).ParameterAttributes(1, ScriptRuntime::kParamOut);
    c.Method("FindSpriteAsset", &RichReferenceManager::FindSpriteAsset).ParameterAttributes(1, ScriptRuntime::kParamOut);
    c.Method("FindMaterial", &RichReferenceManager::FindMaterial).ParameterAttributes(1, ScriptRuntime::kParamOut);
    c.Method("FindColorGradient", &RichReferenceManager::FindColorGradient).ParameterAttributes(1, ScriptRuntime::kParamOut);
    c.Method("HasFontAsset", &RichReferenceManager::HasFontAsset);
}
