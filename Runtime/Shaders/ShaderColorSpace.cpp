/*
 * Asks the installed replacement on every call, or the engine-wide query when none is set; nothing
 * is cached.
 */
#include "Runtime/Shaders/ShaderColorSpace.h"

#include "Runtime/SerializedValues/ActiveColorSpace.h"

namespace
{
ActiveColorSpaceQuery s_Query = nullptr;
}

void SetShaderActiveColorSpaceQuery(ActiveColorSpaceQuery query)
{
    s_Query = query;
}

int GetShaderActiveColorSpace()
{
    return s_Query != nullptr ? s_Query() : GetActiveColorSpace();
}
