// Feeds arbitrary bytes to the stream readers of the shader and compute shader assets
// (the first byte picks which, and the byte order): any input must give an error or a
// partial read, never a crash or an unbounded allocation, and what was read must write.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
void RegisterShaderAssets()
{
    RegisterShaderClasses();
    RegisterComputeShaderClass();
}

template<typename Asset>
void ReadAndWrite(const uint8_t* data, size_t size, int options)
{
    Asset* asset = NewObject<Asset>();
    StreamReadTransfer reader(data, size, options);
    asset->ReadFromStream(reader);
    StreamWriteTransfer writer;
    asset->WriteToStream(writer);
    Object::DestroyPersistentAware(asset);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterShaderAssets);
    if (!ShaderKeywordRegistry::IsCreated())
    {
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
    }
    if (size == 0)
        return 0;
    const int options = (data[0] & 2) != 0 ? kSwapEndianess : 0;
    if ((data[0] & 1) != 0)
        ReadAndWrite<ComputeShader>(data + 1, size - 1, options);
    else
        ReadAndWrite<Shader>(data + 1, size - 1, options);
    return 0;
}
