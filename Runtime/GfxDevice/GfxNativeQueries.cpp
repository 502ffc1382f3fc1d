/*
 * Keeps one record of function pointers that the setter replaces whole; the texture query answers
 * 0 while its pointer is null.
 */
#include "Runtime/GfxDevice/GfxNativeQueries.h"

namespace
{
GfxNativeQueries s_Queries;
} // namespace

void SetGfxNativeQueries(const GfxNativeQueries& queries)
{
    s_Queries = queries;
}

const GfxNativeQueries& GetGfxNativeQueries()
{
    return s_Queries;
}

uint32_t GetNativeFramebufferColorTexture(uint32_t framebuffer)
{
    return s_Queries.framebufferColorTexture != nullptr ? s_Queries.framebufferColorTexture(framebuffer) : 0;
}
