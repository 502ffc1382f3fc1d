#include "ScriptApi/UI/StencilMaterialCache.h"

#include <string>
#include <vector>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/UI/ObjectDisposal.h"

namespace NuvroEngine::UI
{
namespace
{
struct Variant
{
    Ref<NuvroEngine::Material> baseMaterial;
    Ref<NuvroEngine::Material> customMaterial;
    int32_t referenceCount = 0;
    int32_t stencilId = 0;
    StencilOperation operation = StencilOperation::Keep;
    StencilCompare compareFunction = StencilCompare::Always;
    int32_t readMask = 0;
    int32_t writeMask = 0;
    bool useAlphaClip = false;
    int32_t colorWriteMask = 0;
};

std::vector<Variant>& Variants()
{
    static std::vector<Variant> variants;
    return variants;
}

Ref<System::String> PropertyText(const char* text)
{
    return System::String::New(text);
}

std::string NameOf(NuvroEngine::Material* material)
{
    Ref<System::String> name = material->name();
    return name.Get() != nullptr ? name->ToUtf8() : std::string();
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
    Ref<NuvroEngine::Material> base(baseMaterial);
    if (stencilId <= 0 && colorWriteMask == kAllColorChannels)
        return base;
    if (base == nullptr)
        return base;
    if (const char* missing = FirstMissingProperty(baseMaterial))
    {
        NuvroEngine::Debug::LogWarning(System::String::New("Material " + NameOf(baseMaterial) + " doesn't have " + missing + " property"),
                                       Ref<NuvroEngine::Object>(baseMaterial));
        return base;
    }

    for (Variant& variant : Variants())
    {
        if (variant.baseMaterial.Get() == baseMaterial && variant.stencilId == stencilId && variant.operation == operation &&
            variant.compareFunction == compareFunction && variant.readMask == readMask && variant.writeMask == writeMask &&
            variant.colorWriteMask == colorWriteMask)
        {
            ++variant.referenceCount;
            return variant.customMaterial;
        }
    }

    Variant variant;
    variant.referenceCount = 1;
    variant.baseMaterial = base;
    variant.customMaterial = ScriptRuntime::New<NuvroEngine::Material>(baseMaterial);
    variant.customMaterial->set_hideFlags(kVariantHideFlags);
    variant.stencilId = stencilId;
    variant.operation = operation;
    variant.compareFunction = compareFunction;
    variant.readMask = readMask;
    variant.writeMask = writeMask;
    variant.colorWriteMask = colorWriteMask;
    variant.useAlphaClip = operation != StencilOperation::Keep && writeMask > 0;

    const std::string flag = variant.useAlphaClip ? "True" : "False";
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
        custom->SetInt(PropertyText(kAlphaClipProperty), variant.useAlphaClip ? 1 : 0);
    if (variant.useAlphaClip)
        custom->EnableKeyword(PropertyText(kAlphaClipKeyword));
    else
        custom->DisableKeyword(PropertyText(kAlphaClipKeyword));

    Variants().push_back(variant);
    return variant.customMaterial;
}

void StencilMaterialCache::Release(NuvroEngine::Material* customMaterial)
{
    if (customMaterial == nullptr)
        return;
    std::vector<Variant>& variants = Variants();
    for (size_t i = 0; i < variants.size(); ++i)
    {
        if (variants[i].customMaterial.Get() != customMaterial)
            continue;
        // The entry leaves the list when its count reaches zero, so a second release of
        // the same variant finds nothing and cannot destroy it twice.
        if (--variants[i].referenceCount == 0)
        {
            Ref<NuvroEngine::Material> custom = variants[i].customMaterial;
            variants.erase(variants.begin() + static_cast<std::ptrdiff_t>(i));
            ObjectDisposal::DisposeObject(custom.Get());
        }
        return;
    }
}

void StencilMaterialCache::ReleaseAll()
{
    std::vector<Variant> variants;
    variants.swap(Variants());
    for (Variant& variant : variants)
        ObjectDisposal::DisposeObject(variant.customMaterial.Get());
}

int32_t StencilMaterialCache::ReferenceCount(const NuvroEngine::Material* customMaterial)
{
    for (const Variant& variant : Variants())
    {
        if (variant.customMaterial.Get() == customMaterial)
            return variant.referenceCount;
    }
    return 0;
}

int32_t StencilMaterialCache::VariantCount()
{
    return static_cast<int32_t>(Variants().size());
}

void StencilMaterialCache::ResetForTests()
{
    Variants().clear();
}
} // namespace NuvroEngine::UI
