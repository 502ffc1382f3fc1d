#include "ScriptApi/UI/StencilMaterialCache.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/UI/ObjectDisposal.h"

namespace NuvroEngine::UI
{
namespace
{
// The fields an equal request must match.
struct VariantKey
{
    const NuvroEngine::Material* baseMaterial = nullptr;
    int32_t stencilId = 0;
    StencilOperation operation = StencilOperation::Keep;
    StencilCompare compareFunction = StencilCompare::Always;
    int32_t readMask = 0;
    int32_t writeMask = 0;
    int32_t colorWriteMask = 0;
    bool operator==(const VariantKey&) const = default;
};

struct VariantKeyHash
{
    size_t operator()(const VariantKey& key) const
    {
        uint64_t hash = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key.baseMaterial));
        for (int32_t field : {key.stencilId, static_cast<int32_t>(key.operation), static_cast<int32_t>(key.compareFunction), key.readMask, key.writeMask,
                              key.colorWriteMask})
            hash = (hash ^ static_cast<uint32_t>(field)) * 0x100000001b3ull;
        return static_cast<size_t>(hash ^ (hash >> 29));
    }
};

struct Variant
{
    VariantKey key;
    Ref<NuvroEngine::Material> baseMaterial;
    Ref<NuvroEngine::Material> customMaterial;
    int32_t referenceCount = 0;
};

// The variants by request, and the same variants by their copy for the releases. Every
// graphic under a mask asks on each material rebuild, so both are found by hash rather
// than by a walk over every variant.
struct Variants
{
    std::unordered_map<VariantKey, Variant, VariantKeyHash> byRequest;
    std::unordered_map<const NuvroEngine::Material*, Variant*> byCopy;
};

Variants& AllVariants()
{
    static Variants variants;
    return variants;
}

Ref<System::String> PropertyText(const char* text)
{
    return System::String::New(text);
}

std::string NameOf(NuvroEngine::Material* material)
{
    Ref<System::String> name = material->name();
    return System::String::Utf8Of(name);
}

// The first stencil property the material lacks, or null when it has all six.
const char* FirstMissingProperty(NuvroEngine::Material* material)
{
    static constexpr const char* kRequired[] = {
        StencilMaterialCache::kStencilReferenceProperty, StencilMaterialCache::kStencilOperationProperty, StencilMaterialCache::kStencilCompareProperty,
        StencilMaterialCache::kStencilReadMaskProperty,  StencilMaterialCache::kStencilWriteMaskProperty, StencilMaterialCache::kColorMaskProperty,
    };
    for (const char* property : kRequired)
    {
        if (!material->HasProperty(PropertyText(property)))
            return property;
    }
    return nullptr;
}
} // namespace

Ref<NuvroEngine::Material> StencilMaterialCache::Acquire(NuvroEngine::Material* baseMaterial, int32_t stencilId, StencilOperation operation,
                                                          StencilCompare compareFunction, int32_t colorWriteMask, int32_t readMask, int32_t writeMask)
{
    // The base is counted only where it is handed back or kept: a request for a variant
    // held already costs its look-up and the copy's count.
    if ((stencilId <= 0 && colorWriteMask == kAllColorChannels) || ScriptRuntime::IsNullOrDestroyed(baseMaterial))
        return Ref<NuvroEngine::Material>(baseMaterial);
    const VariantKey key{baseMaterial, stencilId, operation, compareFunction, readMask, writeMask, colorWriteMask};
    Variants& variants = AllVariants();
    // An equal request shares the copy; its base had every stencil property when the copy
    // was made, so the engine is not asked again.
    if (auto found = variants.byRequest.find(key); found != variants.byRequest.end())
    {
        ++found->second.referenceCount;
        return found->second.customMaterial;
    }
    Ref<NuvroEngine::Material> base(baseMaterial);
    if (const char* missing = FirstMissingProperty(baseMaterial))
    {
        NuvroEngine::Debug::LogWarning(System::String::New("Material " + NameOf(baseMaterial) + " doesn't have " + missing + " property"),
                                       Ref<NuvroEngine::Object>(baseMaterial));
        return base;
    }

    Variant variant;
    variant.referenceCount = 1;
    variant.baseMaterial = base;
    variant.customMaterial = ScriptRuntime::New<NuvroEngine::Material>(baseMaterial);
    variant.customMaterial->set_hideFlags(kVariantHideFlags);
    variant.key = key;

    // Only a copy that writes the stencil clips by alpha; read once, while it is set up.
    const bool useAlphaClip = operation != StencilOperation::Keep && writeMask > 0;
    const std::string flag = useAlphaClip ? "True" : "False";
    variant.customMaterial->set_name(System::String::New("Stencil Id:" + std::to_string(stencilId) + ", Op:" + std::to_string(static_cast<int32_t>(operation)) +
                                                         ", Comp:" + std::to_string(static_cast<int32_t>(compareFunction)) + ", WriteMask:" +
                                                         std::to_string(writeMask) + ", ReadMask:" + std::to_string(readMask) + ", ColorMask:" +
                                                         std::to_string(colorWriteMask) + ", AlphaClip:" + flag + " (" + NameOf(baseMaterial) + ")"));

    NuvroEngine::Material* custom = variant.customMaterial.Get();
    custom->SetInt(PropertyText(kStencilReferenceProperty), stencilId);
    custom->SetInt(PropertyText(kStencilOperationProperty), static_cast<int32_t>(operation));
    custom->SetInt(PropertyText(kStencilCompareProperty), static_cast<int32_t>(compareFunction));
    custom->SetInt(PropertyText(kStencilReadMaskProperty), readMask);
    custom->SetInt(PropertyText(kStencilWriteMaskProperty), writeMask);
    custom->SetInt(PropertyText(kColorMaskProperty), colorWriteMask);
    if (custom->HasProperty(PropertyText(kAlphaClipProperty)))
        custom->SetInt(PropertyText(kAlphaClipProperty), useAlphaClip ? 1 : 0);
    if (useAlphaClip)
        custom->EnableKeyword(PropertyText(kAlphaClipKeyword));
    else
        custom->DisableKeyword(PropertyText(kAlphaClipKeyword));

    Variant& stored = variants.byRequest.emplace(key, std::move(variant)).first->second;
    variants.byCopy.emplace(custom, &stored);
    return stored.customMaterial;
}

void StencilMaterialCache::Release(NuvroEngine::Material* customMaterial)
{
    if (customMaterial == nullptr)
        return;
    Variants& variants = AllVariants();
    auto found = variants.byCopy.find(customMaterial);
    if (found == variants.byCopy.end())
        return;
    // The entry leaves the cache when its count reaches zero, so a second release of the
    // same variant finds nothing and cannot destroy it twice.
    Variant& variant = *found->second;
    if (--variant.referenceCount == 0)
    {
        Ref<NuvroEngine::Material> custom = variant.customMaterial;
        const VariantKey key = variant.key;
        variants.byCopy.erase(found);
        variants.byRequest.erase(key);
        ObjectDisposal::DisposeObject(custom.Get());
    }
}

void StencilMaterialCache::ReleaseAll()
{
    std::unordered_map<VariantKey, Variant, VariantKeyHash> held;
    held.swap(AllVariants().byRequest);
    AllVariants().byCopy.clear();
    for (auto& [key, variant] : held)
        ObjectDisposal::DisposeObject(variant.customMaterial.Get());
}

int32_t StencilMaterialCache::ReferenceCount(const NuvroEngine::Material* customMaterial)
{
    const Variants& variants = AllVariants();
    auto found = variants.byCopy.find(customMaterial);
    return found != variants.byCopy.end() ? found->second->referenceCount : 0;
}

int32_t StencilMaterialCache::VariantCount()
{
    return static_cast<int32_t>(AllVariants().byRequest.size());
}

void StencilMaterialCache::ResetForTests()
{
    AllVariants().byCopy.clear();
    AllVariants().byRequest.clear();
}
} // namespace NuvroEngine::UI
