#pragma once
// The script-side glyph atlas font engine ("NuvroEngine.TextCoreModule.dll") and the
// records it exchanges with the engine: glyph rectangles and metrics (Glyph.h), kerning
// pair records (GlyphAdjustments.h), glyph records and face metrics, each laid out as the
// engine's calls read and write them, so they cross in place.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/TextCoreModule/Glyph.h"
#include "ScriptApi/TextCoreModule/GlyphAdjustments.h"

namespace NuvroEngine
{
class Font;
class Texture2D;

namespace TextCore
{
// The face metrics: family and style names, the point size and sixteen numbers (scale,
// line height, the ascent, cap, mean, base and descent lines, superscript and subscript
// offsets and sizes, underline offset and thickness, strikethrough offset and thickness,
// tab width).
struct FaceInfo
{
    ScriptRuntime::Ref<System::String> m_FamilyName;
    ScriptRuntime::Ref<System::String> m_StyleName;
    int32_t m_PointSize;
    float m_Numbers[16];
};
} // namespace TextCore

namespace TextCore::LowLevel
{
enum class GlyphLoadFlags : int32_t
{
    LOAD_DEFAULT = 0,
    LOAD_NO_SCALE = 1,
    LOAD_NO_HINTING = 2,
    LOAD_RENDER = 4,
    LOAD_NO_BITMAP = 8,
    LOAD_FORCE_AUTOHINT = 32,
    LOAD_MONOCHROME = 4096,
    LOAD_NO_AUTOHINT = 32768,
    LOAD_COMPUTE_METRICS = 2097152,
    LOAD_BITMAP_METRICS_ONLY = 4194304,
};

enum class GlyphPackingMode : int32_t
{
    BestShortSideFit = 0,
    BestLongSideFit = 1,
    BestAreaFit = 2,
    BottomLeftRule = 3,
    ContactPointRule = 4,
};

enum class GlyphRenderMode : int32_t
{
    SMOOTH_HINTED = 4121,
    SMOOTH = 4117,
    RASTER_HINTED = 4122,
    RASTER = 4118,
    SDF = 4138,
    SDF8 = 8234,
    SDF16 = 16426,
    SDF32 = 32810,
    SDFAA_HINTED = 4169,
    SDFAA = 4165,
};

struct GlyphMarshallingStruct
{
    uint32_t m_Index;
    GlyphMetrics m_Metrics;
    GlyphRect m_GlyphRect;
    float m_Scale;
    int32_t m_AtlasIndex;
};
static_assert(sizeof(GlyphRect) == 16);
static_assert(sizeof(GlyphMarshallingStruct) == 48);

// The engine's font engine, one face at a time. Results are the engine's codes (0 when
// it succeeded).
class FontEngine final : public ScriptRuntime::Object
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    template<typename T>
    using List = System::Collections::Generic::List<T>;

    static int32_t InitializeFontEngine();
    static int32_t LoadFontFace(Ref<Font> font, int32_t pointSize);
    static FaceInfo GetFaceInfo();
    static uint32_t GetGlyphIndex(uint32_t unicode);
    static bool TryGetGlyphWithUnicodeValue(uint32_t unicode, GlyphLoadFlags flags, GlyphMarshallingStruct* glyph);
    static bool TryGetGlyphWithIndexValue(uint32_t glyphIndex, GlyphLoadFlags flags, GlyphMarshallingStruct* glyph);
    // Places the glyph in the atlas by the free and used rectangle lists, which the call
    // updates: both travel in the shared arrays, which first grow to the next power of
    // two of the lists' total plus one when either is shorter than that total.
    static bool TryPackGlyphInAtlas(GlyphMarshallingStruct* glyph, int32_t padding, GlyphPackingMode packingMode, GlyphRenderMode renderMode,
                                    int32_t width, int32_t height, Ref<List<GlyphRect>> freeRects, Ref<List<GlyphRect>> usedRects);
    // Renders the glyph into the atlas texture where the lists give it room, as the
    // packing call places it.
    static bool TryAddGlyphToTexture(uint32_t glyphIndex, int32_t padding, GlyphPackingMode packingMode, Ref<List<GlyphRect>> freeRects,
                                     Ref<List<GlyphRect>> usedRects, GlyphRenderMode renderMode, Ref<Texture2D> texture, GlyphMarshallingStruct* glyph);
    // Adds the glyphs where the lists give them room and rewrites both lists from the
    // engine's counts whatever the result (the glyphs that fit were placed). `glyphs` gets
    // the shared glyph array: the added glyphs, then null, then what earlier calls left.
    // A null or empty index list adds nothing: false, `glyphs` null, the lists untouched.
    static bool TryAddGlyphsToTexture(Ref<List<uint32_t>> glyphIndexes, int32_t padding, GlyphPackingMode packingMode, Ref<List<GlyphRect>> freeRects,
                                      Ref<List<GlyphRect>> usedRects, GlyphRenderMode renderMode, Ref<Texture2D> texture,
                                      Ref<ScriptRuntime::Array<Ref<Glyph>>>* glyphs);
    static int32_t RenderGlyphsToTexture(Ref<ScriptRuntime::Array<GlyphMarshallingStruct>> glyphs, int32_t count, int32_t padding,
                                         GlyphRenderMode renderMode, Ref<Texture2D> texture);
    // The kerning pairs among the glyphs, at most `records`'s length; `count` gets the
    // number the engine found.
    static int32_t GetGlyphPairAdjustmentTable(Ref<ScriptRuntime::Array<uint32_t>> glyphIndexes,
                                               Ref<ScriptRuntime::Array<GlyphPairAdjustmentRecord>> records, int32_t* count);
    // The kerning pairs among the glyphs as a new array of the records the engine found,
    // null when it failed. The records travel in a shared buffer of k x k elements for k
    // glyphs, which only grows.
    static Ref<ScriptRuntime::Array<GlyphPairAdjustmentRecord>> GetGlyphPairAdjustmentTable(Ref<ScriptRuntime::Array<uint32_t>> glyphIndexes);
    static void ResetAtlasTexture(Ref<Texture2D> texture);

    // The shared arrays of the packing call (tests read their lengths).
    static int32_t SharedRectArrayLength();
    static int32_t SharedGlyphArrayLength();
    static int32_t SharedPairArrayLength();
    static void ReleaseSharedArrays();
};
} // namespace TextCore::LowLevel
} // namespace NuvroEngine
