#pragma once
// The materials a rich text draws with, one record per distinct material in a reference
// array the text owns, found through a map from the material's instance id to its slot;
// and the process-wide registry of font assets, sprite assets, materials and gradient
// presets by hash code, through which the tag parser finds a resource a tag names.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/Material.h"

namespace RichText
{
class RichFontAsset;
class RichSpriteAsset;
class RichColorGradient;

struct MaterialReference
{
    using Array = ScriptRuntime::Array<MaterialReference>;
    using Lookup = System::Collections::Generic::Dictionary<int32_t, int32_t>;

    int32_t slotIndex;
    ScriptRuntime::Ref<RichFontAsset> fontAsset;
    ScriptRuntime::Ref<RichSpriteAsset> spriteAsset;
    ScriptRuntime::Ref<NuvroEngine::Material> material;
    // The font asset's own material; always true for a sprite material.
    bool isFontMaterial;
    bool isFallbackMaterial;
    ScriptRuntime::Ref<NuvroEngine::Material> fallbackMaterial;
    float padding;
    // Characters drawn with the material, counted when a text sizes its buffers.
    int32_t useCount;

    void VisitReferences(ScriptRuntime::ReferenceVisitor& visitor)
    {
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&fontAsset));
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&spriteAsset));
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&material));
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&fallbackMaterial));
    }

    // A null font asset or material raises the runtime's null-reference error.
    static MaterialReference New(int32_t slot, ScriptRuntime::Ref<RichFontAsset> fontAsset, ScriptRuntime::Ref<RichSpriteAsset> spriteAsset,
                                 ScriptRuntime::Ref<NuvroEngine::Material> material, float padding);

    // The material's slot: the one it has, else the next one (the lookup's size), filled
    // in place. The array never grows: a slot past its end raises the runtime's
    // index-out-of-range error.
    static int32_t AddFontMaterialReference(ScriptRuntime::Ref<NuvroEngine::Material> material, ScriptRuntime::Ref<RichFontAsset> fontAsset,
                                            ScriptRuntime::Ref<Array> references, ScriptRuntime::Ref<Lookup> lookup);
    // The same for a sprite material, which records the text's main font (slot 0's).
    static int32_t AddSpriteMaterialReference(ScriptRuntime::Ref<NuvroEngine::Material> material, ScriptRuntime::Ref<RichSpriteAsset> spriteAsset,
                                              ScriptRuntime::Ref<Array> references, ScriptRuntime::Ref<Lookup> lookup);
    // Whether a record before the first one without a font asset holds this font asset.
    static bool ContainsFontAsset(ScriptRuntime::Ref<Array> references, ScriptRuntime::Ref<RichFontAsset> fontAsset);
};

class RichReferenceManager : public ScriptRuntime::Object
{
public:
    template<typename V>
    using Map = System::Collections::Generic::Dictionary<int32_t, ScriptRuntime::Ref<V>>;

    void ctor();

    // Each register call leaves a key already present as it is. A font asset adds its
    // material under the material's hash code; a sprite asset under its own hash code.
    static void RegisterFontAsset(ScriptRuntime::Ref<RichFontAsset> fontAsset);
    static void RegisterSpriteAsset(ScriptRuntime::Ref<RichSpriteAsset> spriteAsset);
    // Under the given code, which a sprite asset without a hash code (0) takes as its own.
    static void RegisterSpriteAsset(int32_t hashCode, ScriptRuntime::Ref<RichSpriteAsset> spriteAsset);
    static void RegisterMaterial(int32_t hashCode, ScriptRuntime::Ref<NuvroEngine::Material> material);
    static void RegisterColorGradient(int32_t hashCode, ScriptRuntime::Ref<RichColorGradient> preset);

    // Each sets the out value to null, then fills it when the code is registered.
    static bool FindFontAsset(int32_t hashCode, ScriptRuntime::Ref<RichFontAsset>* fontAsset);
    static bool FindSpriteAsset(int32_t hashCode, ScriptRuntime::Ref<RichSpriteAsset>* spriteAsset);
    static bool FindMaterial(int32_t hashCode, ScriptRuntime::Ref<NuvroEngine::Material>* material);
    static bool FindColorGradient(int32_t hashCode, ScriptRuntime::Ref<RichColorGradient>* preset);
    static bool HasFontAsset(ScriptRuntime::Ref<RichFontAsset> fontAsset);

    // The one registry of this run of the runtime, made on first use.
    static ScriptRuntime::Ref<RichReferenceManager> instance();
    static void ResetStatics();

    ScriptRuntime::Ref<Map<NuvroEngine::Material>> m_Materials;
    ScriptRuntime::Ref<Map<RichFontAsset>> m_FontAssets;
    ScriptRuntime::Ref<Map<RichSpriteAsset>> m_SpriteAssets;
    ScriptRuntime::Ref<Map<RichColorGradient>> m_ColorGradients;
};
} // namespace RichText
