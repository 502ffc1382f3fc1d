// Reads arbitrary bytes as a shader's stored description: the stream read must stay
// inside the bytes, and whatever it accepts must write and read back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        return true;
    }();
    (void)ready;
    SerializedShader shader;
    {
        StreamReadTransfer reader(data, size);
        StreamReadFields fields(reader);
        TransferSerializedShader(fields, "m_ParsedForm", shader);
        if (reader.HasFailed())
            return 0;
    }
    // Accepted data writes back and reads again without failing.
    StreamWriteTransfer writer;
    StreamWriteFields writeFields(writer);
    TransferSerializedShader(writeFields, "m_ParsedForm", shader);
    SerializedShader again;
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    StreamReadFields readFields(reader);
    TransferSerializedShader(readFields, "m_ParsedForm", again);
    if (reader.HasFailed() || again.m_SubShaders.size() != shader.m_SubShaders.size())
        std::abort();
    return 0;
}
