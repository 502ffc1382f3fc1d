/*
 * Owns the FreeType library, the allocator record it works through and one shared scratch bitmap,
 * all held in file-level state. StartFontEngine builds them in order of dependence and
 * StopFontEngine takes them down in reverse. Both may be called again, since each tests and resets
 * the pointers.
 */
#include "Modules/TextRendering/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_BITMAP_H

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace TextRendering
{
namespace
{
constexpr size_t kFontMemoryAlignment = 16;

FT_Memory s_Memory = nullptr;
FT_Library s_Library = nullptr;
FT_Bitmap s_Scratch;
bool s_ScratchMade = false;

void* FontAllocate(FT_Memory, long size)
{
    return size > 0 ? AllocateLabeled(static_cast<size_t>(size), kMemFont, kFontMemoryAlignment, __FILE__, __LINE__) : nullptr;
}

void FontFree(FT_Memory, void* block)
{
    FreeLabeled(block, kMemFont);
}

void* FontReallocate(FT_Memory, long, long newSize, void* block)
{
    return ReallocateLabeled(block, static_cast<size_t>(newSize), kFontMemoryAlignment, kMemFont, 0, __FILE__, __LINE__);
}
} // namespace

int StartFontEngine()
{
    if (s_Library != nullptr)
        return 0;
    s_Memory = static_cast<FT_Memory>(AllocateLabeledWithOptions(sizeof(*s_Memory), kFontMemoryAlignment, kMemFont, kAllocateOptionReturnNullIfOutOfMemory,
                                                                 __FILE__, __LINE__));
    if (s_Memory == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        ErrorString("Could not initialize FreeType");
        return FT_Err_Out_Of_Memory;
    }
    s_Memory->user = nullptr;
    s_Memory->alloc = &FontAllocate;
    s_Memory->free = &FontFree;
    s_Memory->realloc = &FontReallocate;
    // FT_New_Library takes the custom allocator but registers no font drivers or renderers, so the
    // default modules are added below.
    const FT_Error error = FT_New_Library(s_Memory, &s_Library);
    if (error != 0)
    {
        // Both pointers go back to null, so a later start tries again from the beginning.
        FreeLabeled(s_Memory, kMemFont);
        s_Memory = nullptr;
        s_Library = nullptr;
        ErrorString("Could not initialize FreeType");
        return error;
    }
    FT_Add_Default_Modules(s_Library);
    return 0;
}

void StopFontEngine()
{
    // The scratch pixels were allocated through the library, so they must go before it does. The
    // library in turn frees through s_Memory, which therefore goes last.
    if (s_ScratchMade && s_Library != nullptr)
        FT_Bitmap_Done(s_Library, &s_Scratch);
    s_ScratchMade = false;
    if (s_Library != nullptr)
        FT_Done_Library(s_Library);
    s_Library = nullptr;
    if (s_Memory != nullptr)
        FreeLabeled(s_Memory, kMemFont);
    s_Memory = nullptr;
}

FT_Library GetFontLibrary() { return s_Library; }

FT_Bitmap_& GetFontScratchBitmap()
{
    if (!s_ScratchMade)
    {
        // Initialising only empties the structure; the pixels are allocated by the first
        // conversion.
        FT_Bitmap_Init(&s_Scratch);
        s_ScratchMade = true;
    }
    return s_Scratch;
}
} // namespace TextRendering
