// Reads arbitrary bytes as the flat copy of a property sheet and walks every property
// the reader accepted, as a device applying the sheet would.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Shaders/ShaderPropertySheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The flat copy travels 4-byte aligned.
    std::vector<uint32_t> aligned((size + 3) / 4);
    if (size != 0)
        std::memcpy(aligned.data(), data, size);
    ShaderPropertySheet sheet(kMemShader);
    if (!sheet.ReadFlat(aligned.data(), size))
        return 0;
    float sum = 0;
    for (int type = 0; type < kShaderPropTypeCount; ++type)
    {
        size_t element = GetShaderPropertyElementSize(type);
        for (int index = sheet.GetRangeBegin(type); index < sheet.GetRangeEnd(type); ++index)
        {
            PropertyDescriptor descriptor = sheet.GetDescriptor(index);
            size_t end = ShaderPropertyDescriptor::Offset(descriptor) + size_t(ShaderPropertyDescriptor::ArraySize(descriptor)) * element;
            if (end > sheet.GetValueBufferSize())
                std::abort();
            for (size_t byte = ShaderPropertyDescriptor::Offset(descriptor); byte < end; ++byte)
                sum += sheet.GetValueBuffer()[byte];
        }
    }
    if (sheet.GetFlatSize() != size)
        std::abort();
    return sum < 0 ? 1 : 0;
}
