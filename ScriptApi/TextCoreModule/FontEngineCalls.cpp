/*
 * Forwards font engine calls made through a replaceable interface to the static FontEngine
 * functions, so callers work with whichever implementation is current. Most calls pass straight
 * through. The batch add, the render and the pair lookup also translate between standard vectors
 * and the script lists and arrays that FontEngine takes. The installed pointer is the only state
 * kept here, and FontEngine itself works on one loaded face at a time, so a face has to be loaded
 * before glyphs are queried or added.
 */
#include "ScriptApi/TextCoreModule/FontEngineCalls.h"

#include <algorithm>

namespace NuvroEngine::TextCore::LowLevel
{
namespace
{
// Not owned: whoever installs an object must keep it alive until another one, or null, replaces
// it.
FontEngineCalls* s_Installed = nullptr;
}

FontEngineCalls& FontEngineCalls::Current()
{
    // Built on the first call and kept for the rest of the program, so the fallback needs no
    // setup. A reference a caller has stored does not follow a later SetCurrent.
    static EngineFontEngineCalls engine;
    return s_Installed != nullptr ? *s_Installed : engine;
}

void FontEngineCalls::SetCurrent(FontEngineCalls* calls)
{
    s_Installed = calls;
}

int32_t EngineFontEngineCalls::InitializeFontEngine()
{
    return FontEngine::InitializeFontEngine();
}

int32_t EngineFontEngineCalls::LoadFontFace(Ref<Font> font, int32_t pointSize)
{
    return FontEngine::LoadFontFace(std::move(font), pointSize);
}

FaceInfo EngineFontEngineCalls::GetFaceInfo()
{
    return FontEngine::GetFaceInfo();
}

uint32_t EngineFontEngineCalls::GetGlyphIndex(uint32_t unicode)
{
    return FontEngine::GetGlyphIndex(unicode);
}

bool EngineFontEngineCalls::TryGetGlyphWithUnicodeValue(uint32_t unicode, GlyphLoadFlags flags, GlyphMarshallingStruct* glyph)
{
    return FontEngine::TryGetGlyphWithUnicodeValue(unicode, flags, glyph);
}

bool EngineFontEngineCalls::TryGetGlyphWithIndexValue(uint32_t glyphIndex, GlyphLoadFlags flags, GlyphMarshallingStruct* glyph)
{
    return FontEngine::TryGetGlyphWithIndexValue(glyphIndex, flags, glyph);
}

bool EngineFontEngineCalls::TryPackGlyphInAtlas(GlyphMarshallingStruct* glyph, int32_t padding, GlyphPackingMode packingMode, GlyphRenderMode renderMode,
                                                int32_t width, int32_t height, Ref<RectList> freeRects, Ref<RectList> usedRects)
{
    // Moving the handles hands over the references, not the lists, so the caller sees the updated
    // rectangles in its own lists.
    return FontEngine::TryPackGlyphInAtlas(glyph, padding, packingMode, renderMode, width, height, std::move(freeRects), std::move(usedRects));
}

bool EngineFontEngineCalls::TryAddGlyphToTexture(uint32_t glyphIndex, int32_t padding, GlyphPackingMode packingMode, Ref<RectList> freeRects,
                                                 Ref<RectList> usedRects, GlyphRenderMode renderMode, Ref<Texture2D> texture, GlyphMarshallingStruct* glyph)
{
    return FontEngine::TryAddGlyphToTexture(glyphIndex, padding, packingMode, std::move(freeRects), std::move(usedRects), renderMode, std::move(texture),
                                            glyph);
}

bool EngineFontEngineCalls::TryAddGlyphsToTexture(const std::vector<uint32_t>& glyphIndices, int32_t padding, GlyphPackingMode packingMode,
                                                  Ref<RectList> freeRects, Ref<RectList> usedRects, GlyphRenderMode renderMode, Ref<Texture2D> texture,
                                                  std::vector<GlyphMarshallingStruct>& glyphs)
{
    // Cleared before the early return, so results from a previous call never remain in the
    // caller's vector.
    glyphs.clear();
    // FontEngine answers false for an empty list, while here nothing to add counts as success.
    if (glyphIndices.empty())
        return true;
    // One call for the whole list: the engine loads and places the glyphs in order, writes
    // their pixels side by side and uploads the atlas once.
    using IndexList = System::Collections::Generic::List<uint32_t>;
    Ref<IndexList> indexes = ScriptRuntime::New<IndexList>();
    for (uint32_t index : glyphIndices)
        indexes->Add(index);
    Ref<ScriptRuntime::Array<Ref<Glyph>>> added;
    const bool all = FontEngine::TryAddGlyphsToTexture(indexes, padding, packingMode, std::move(freeRects), std::move(usedRects), renderMode,
                                                       std::move(texture), &added);
    // The array is shared between calls: the glyphs of this one end at the first null.
    for (int32_t i = 0; added.Get() != nullptr && i < added->Length() && (*added)[i].Get() != nullptr; ++i)
    {
        const Glyph& glyph = *(*added)[i];
        // Copied by value because the next batch call reuses the shared array. The initialisers
        // follow the field order of GlyphMarshallingStruct. If two of three glyphs fit, the array
        // starts with two glyphs and a null, so two records are copied and the result is false.
        glyphs.push_back(GlyphMarshallingStruct{glyph.m_Index, glyph.m_Metrics, glyph.m_GlyphRect, glyph.m_Scale, glyph.m_AtlasIndex});
    }
    return all;
}

void EngineFontEngineCalls::RenderGlyphsToTexture(const std::vector<GlyphMarshallingStruct>& glyphs, int32_t padding, GlyphRenderMode renderMode,
                                                  Ref<Texture2D> texture)
{
    Ref<ScriptRuntime::Array<GlyphMarshallingStruct>> array = ScriptRuntime::NewArray<GlyphMarshallingStruct>(int32_t(glyphs.size()));
    std::copy(glyphs.begin(), glyphs.end(), array->begin());
    // The engine's result code is dropped, so callers get no sign of a failed render.
    FontEngine::RenderGlyphsToTexture(array, int32_t(glyphs.size()), padding, renderMode, std::move(texture));
}

std::vector<GlyphPairAdjustmentRecord> EngineFontEngineCalls::GetGlyphPairAdjustmentTable(const std::vector<uint32_t>& glyphIndices)
{
    const auto used = std::find(glyphIndices.begin(), glyphIndices.end(), 0u);
    // Only sizes the buffers below; the engine still receives the whole index list, including the
    // 0 and what follows it.
    const int32_t count = int32_t(used - glyphIndices.begin());
    Ref<ScriptRuntime::Array<uint32_t>> indices = ScriptRuntime::NewArray<uint32_t>(int32_t(glyphIndices.size()));
    std::copy(glyphIndices.begin(), glyphIndices.end(), indices->begin());
    // Every ordered pair of the glyphs (a glyph with itself too) may kern, but few do: a
    // modest buffer first, all n x n only when the first one came back full.
    const int64_t all = std::clamp<int64_t>(int64_t(count) * int64_t(count), 1, int64_t(1) << 22);
    // With 5 glyphs, all is 25 and the first buffer already holds every pair. With 100 glyphs, all
    // is 10000 but the first buffer has 800 records. The lower bound of 1 keeps the array
    // non-empty when there are no glyphs, and 64-bit products avoid overflow before the cap of
    // 4194304 applies.
    int64_t length = std::min<int64_t>(all, std::max<int64_t>(64, int64_t(count) * 8));
    Ref<ScriptRuntime::Array<GlyphPairAdjustmentRecord>> records = ScriptRuntime::NewArray<GlyphPairAdjustmentRecord>(int32_t(length));
    int32_t found = 0;
    FontEngine::GetGlyphPairAdjustmentTable(indices, records, &found);
    // A full buffer looks the same as one that was cut short, so both lead to a second call,
    // unless the first buffer already had the largest size.
    if (found >= records->Length() && length < all)
    {
        records = ScriptRuntime::NewArray<GlyphPairAdjustmentRecord>(int32_t(all));
        // Reset so that the first call's count cannot be applied to the new array if the second
        // call leaves it unwritten.
        found = 0;
        FontEngine::GetGlyphPairAdjustmentTable(indices, records, &found);
    }
    std::vector<GlyphPairAdjustmentRecord> result;
    // Bounded by the array as well, since the count may exceed the records that fitted.
    for (int32_t i = 0; i < found && i < records->Length(); ++i)
        result.push_back((*records)[i]);
    return result;
}

void EngineFontEngineCalls::ResetAtlasTexture(Ref<Texture2D> texture)
{
    FontEngine::ResetAtlasTexture(std::move(texture));
}
} // namespace NuvroEngine::TextCore::LowLevel
