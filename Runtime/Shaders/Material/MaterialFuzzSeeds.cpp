/*
 * Builds one material and one shader variant collection in memory, stores each in both byte
 * orders, and adds the four results to the seed folder of the material asset fuzz target. Each
 * seed is a selector byte followed by the stored object, the layout that target takes apart. The
 * keyword and tag registries live only as long as the function that fills the seeds.
 */
#include "Runtime/Shaders/Material/MaterialFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Material/ShaderVariantCollection.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
void WriteMaterialAssetSeeds(const std::filesystem::path& root)
{
    // The first byte picks the asset (bit 0: the variant collection) and, with bit 1, the byte order.
    const FuzzSeedFolder seeds(root, "Runtime/Shaders/Material", "MaterialAssetFuzz");
    // Both registries come before the objects, whose keywords and tag overrides are looked up by
    // name below.
    ShaderKeywordRegistry::Create();
    ShaderTag::InitializeRegistry();
    Material* material = NewObject<Material>();
    material->SetName("Seed");
    material->SetShaderKeywordString("_EMISSION _FOG");
    material->SetRenderQueue(2450);
    material->SetTagOverride(ShaderTag::GetTagID("RenderType"), ShaderTag::GetTagID("Opaque"));
    NuvroPropertySheet& saved = material->GetSavedProperties();
    saved.m_Floats[GetPropertyNameID("_Glossiness")] = 0.5f;
    saved.m_Colors[GetPropertyNameID("_Color")] = ColorRGBAf(1, 0.5f, 0.25f, 1);
    saved.GetOrAddTexEnv(GetPropertyNameID("_MainTex")).m_Offset = Vector2f(0.5f, 0);
    ShaderVariantCollection* collection = NewObject<ShaderVariantCollection>();
    ShaderVariantCollection::VariantInfo variant;
    ShaderKeywordSet::FromString("_FOG SHADOWS_SCREEN", variant.keywords);
    variant.passType = 4;
    collection->AddVariant(0, variant);
    for (bool bigEndian : {false, true})
    {
        const char* order = bigEndian ? "-big" : "-little";
        for (int which = 0; which < 2; ++which)
        {
            // Example: the big-endian collection has which = 1, so its byte is 1 | 2 = 3, which
            // the target reads as collection with swapped order.
            FuzzSeedBytes seed(1, uint8_t(which | (bigEndian ? 2 : 0)));
            const FuzzSeedBytes stream = StoredObjectBytes(which == 0 ? static_cast<Object&>(*material) : static_cast<Object&>(*collection), bigEndian);
            // The target reads from data + 1, so the stream must follow the selector byte
            // directly.
            seed.insert(seed.end(), stream.begin(), stream.end());
            seeds.Add(std::string(which == 0 ? "material" : "collection") + order, seed);
        }
    }
    // Teardown reverses the setup: objects first, then tags, then keywords.
    Object::DestroyPersistentAware(material);
    Object::DestroyPersistentAware(collection);
    ShaderTag::CleanupRegistry();
    ShaderKeywordRegistry::Destroy();
}
}  // namespace

void WriteMaterialFuzzSeeds(const std::filesystem::path& root)
{
    WriteMaterialAssetSeeds(root);
}
