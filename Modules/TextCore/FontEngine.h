#pragma once
// The glyph atlas font engine of the rich-text package: opens the embedded font file of a
// font asset with FreeType (one face per font asset, kept for the process's life), makes
// one face current at a pixel size, reports its metrics, looks glyphs up, renders them in
// one of ten modes (coverage, monochrome, or a signed distance field), packs them into an
// atlas texture's CPU image and reports kerning pairs. Results are FreeType error codes
// (0 success) or bools; the engine's own codes are below. Main thread only; the pixel
// writes of TryAddGlyphsToTexture run as jobs.

#include <cstdint>
#include <vector>

#include "Modules/TextCore/GlyphTypes.h"

class Texture2D;
namespace TextRendering
{
class Font;
}

namespace TextCore
{
namespace FontEngine
{
enum FontEngineCode : int32_t
{
    kFontEngineNoFont = 4,
    kFontEngineNoKerning = 8,
    kFontEngineNoLibrary = 33,
    kFontEngineNoFaceInEntry = 35,
    kFontEngineNoFace = 41,
};

int32_t InitFontEngine();
int32_t LoadFontFace(TextRendering::Font* font, int32_t pointSize);
// 41 without a current face, the record then untouched.
int32_t GetFaceInfo(FaceInfo& info);
// 0 when the face lacks the code or there is no current face (the last error then 41).
uint32_t GetGlyphIndex(uint32_t code);
bool TryGetGlyphWithUnicodeValue(uint32_t code, uint32_t loadFlags, GlyphMarshallingStruct& glyph);
bool TryGetGlyphWithIndexValue(uint32_t index, uint32_t loadFlags, GlyphMarshallingStruct& glyph);
bool TryPackGlyph(GlyphMarshallingStruct& glyph, int32_t padding, int32_t packingMode, int32_t renderMode, int32_t atlasWidth, int32_t atlasHeight,
                  std::vector<GlyphRect>& freeRects, std::vector<GlyphRect>& usedRects);
int32_t RenderGlyphsToTexture(const GlyphMarshallingStruct* glyphs, int32_t count, int32_t padding, int32_t renderMode, Texture2D* texture);
// A glyph that cannot be loaded or placed gives false and leaves the record, both lists
// and the atlas as they were; one without pixels (the space) takes no atlas space.
bool TryAddGlyphToTexture(uint32_t index, int32_t padding, int32_t packingMode, std::vector<GlyphRect>& freeRects, std::vector<GlyphRect>& usedRects,
                          int32_t renderMode, Texture2D* texture, GlyphMarshallingStruct& glyph);
// Adds the glyphs in order; glyphs that fail are left out and make the result false.
bool TryAddGlyphsToTexture(const std::vector<uint32_t>& indexes, int32_t padding, int32_t packingMode, std::vector<GlyphRect>& freeRects,
                           std::vector<GlyphRect>& usedRects, int32_t renderMode, Texture2D* texture, std::vector<GlyphMarshallingStruct>& glyphs);
// Every ordered pair of the glyphs (a glyph with itself too) that kerns.
int32_t GetGlyphPairAdjustmentTable(const uint32_t* indexes, int32_t count, std::vector<GlyphPairAdjustmentRecord>& records);
void ResetAtlasTexture(Texture2D* texture);

// The error of the last FreeType call the engine recorded.
int32_t GetLastError();
int32_t GetCurrentPointSize();
// FreeType calls that opened a face or set a pixel size (tests and statistics).
int32_t GetFaceCallCount();
// Closes every face and the library (process end, tests).
void ShutdownFontEngine();
} // namespace FontEngine
} // namespace TextCore
