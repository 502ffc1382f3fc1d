// Reads arbitrary bytes as a compiled GLSL text and as a uniform name: the stage blocks
// must come out of the text without reading past it, body and remainder never longer
// than the source, and the struct-name parser must accept or refuse any name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/GfxDevice/GlslSourceSections.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const core::string source(reinterpret_cast<const char*>(data), size);
    core::string remainder = source;
    size_t taken = 0;
    for (const char* stage : {"VERTEX", "FRAGMENT", "GEOMETRY", "HULL", "DOMAIN"})
    {
        core::string rest;
        const core::string body = ExtractIfdefBlocks(stage, remainder, &rest);
        if (body.size() + rest.size() > remainder.size())
            std::abort();
        taken += body.size();
        remainder = rest;
    }
    if (taken > size)
        std::abort();

    const core::string name(reinterpret_cast<const char*>(data), size);
    core::string structName, member, error;
    int index = -1;
    const int result = ParseStructParameterName(name.c_str(), structName, member, index, error);
    if (result == 1 && error.empty() && (index < 0 || structName.size() + member.size() > name.size()))
        std::abort();
    return 0;
}
