#pragma once
// The text module's one FreeType library. Its memory comes from the engine allocator
// under the font label, 16-byte aligned. It starts with the font class's static
// initialisation and stops with its clean-up; main thread only.

#include <cstdint>

typedef struct FT_LibraryRec_* FT_Library;
struct FT_Bitmap_;

namespace TextRendering
{
// Creates the library; on failure logs "Could not initialize FreeType" (and, when not
// even the memory record can be had, "FT_Init_FreeType: cannot allocate memory manager")
// and returns the FreeType error (7 for the memory record). Either way the engine counts
// as started, so StopFontEngine closes whatever exists.
int StartFontEngine();
void StopFontEngine();
// Null before StartFontEngine, after StopFontEngine and when the start failed.
FT_Library GetFontLibrary();
// The one 8-bit bitmap that glyph conversions write into, made on first use and freed
// when the engine stops.
FT_Bitmap_& GetFontScratchBitmap();
} // namespace TextRendering
