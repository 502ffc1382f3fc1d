// Feeds arbitrary bytes to the stream readers of the material and the shader variant
// collection (the first byte picks which, and the byte order): any input must give an
// error or a partial read, never a crash or an unbounded allocation, and what was read
// must build and write.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Material/ShaderVariantCollection.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
void RegisterMaterialAssets()
{
    RegisterShaderClasses();
    RegisterMaterialClass();
    RegisterShaderVariantCollectionClass();
}

template<typename Asset>
void ReadAndWrite(const uint8_t* data, size_t size, int options)
{
    Asset* asset = NewObject<Asset>();
    StreamReadTransfer reader(data, size, options);
    asset->ReadFromStream(reader);
    asset->OnLoaded(0);
    StreamWriteTransfer writer;
    asset->WriteToStream(writer);
    Object::DestroyPersistentAware(asset);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterMaterialAssets);
    if (!ShaderKeywordRegistry::IsCreated())
    {
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
    }
    if (size == 0)
        return 0;
    const int options = (data[0] & 2) != 0 ? kSwapEndianess : 0;
    if ((data[0] & 1) != 0)
        ReadAndWrite<ShaderVariantCollection>(data + 1, size - 1, options);
    else
        ReadAndWrite<Material>(data + 1, size - 1, options);
    return 0;
}
