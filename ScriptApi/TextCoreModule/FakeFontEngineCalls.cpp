/*
 * Answers font engine calls from tables the test fills in, and writes down each call's name. Glyph
 * lookups go from code point to glyph index to metrics, and the packing calls share Place, which
 * keeps one running x position and the remaining room. State carries over from call to call, so
 * the order of packing calls decides where glyphs land and which one first fails to fit. The free
 * rectangles, packing mode, render mode and texture have no influence on the results.
 */
#include "ScriptApi/TextCoreModule/FakeFontEngineCalls.h"

#include <algorithm>

namespace NuvroEngine::TextCore::LowLevel
{
// Metrics belong to the glyph index, not the code point. Two code points may share a glyph, and
// the metrics given last then hold for both.
void FakeFontEngineCalls::AddGlyph(uint32_t unicode, uint32_t glyphIndex, GlyphMetrics metrics)
{
    glyphIndexOf[unicode] = glyphIndex;
    metricsOf[glyphIndex] = metrics;
}

int32_t FakeFontEngineCalls::CallCount(const std::string& name) const
{
    return int32_t(std::count(calls.begin(), calls.end(), name));
}

int32_t FakeFontEngineCalls::InitializeFontEngine()
{
    calls.push_back("InitializeFontEngine");
    return initializeResult;
}

int32_t FakeFontEngineCalls::LoadFontFace(Ref<Font>, int32_t)
{
    calls.push_back("LoadFontFace");
    return loadResult;
}

FaceInfo FakeFontEngineCalls::GetFaceInfo()
{
    calls.push_back("GetFaceInfo");
    return face;
}

// An unknown code point gives 0, the index fonts use for the missing glyph.
uint32_t FakeFontEngineCalls::GetGlyphIndex(uint32_t unicode)
{
    calls.push_back("GetGlyphIndex");
    auto found = glyphIndexOf.find(unicode);
    return found != glyphIndexOf.end() ? found->second : 0;
}

// A code point the face lacks is recorded under this name, a found one only under
// TryGetGlyphWithIndexValue.
bool FakeFontEngineCalls::TryGetGlyphWithUnicodeValue(uint32_t unicode, GlyphLoadFlags flags, GlyphMarshallingStruct* glyph)
{
    calls.push_back("TryGetGlyphWithUnicodeValue");
    auto found = glyphIndexOf.find(unicode);
    if (found == glyphIndexOf.end())
        return false;
    // The call below records its own name; without this step one lookup would count as two.
    calls.pop_back();
    return TryGetGlyphWithIndexValue(found->second, flags, glyph);
}

// The rectangle starts at (0, 0) with the glyph's size, as nothing is packed yet. On failure the
// output is left untouched.
bool FakeFontEngineCalls::TryGetGlyphWithIndexValue(uint32_t glyphIndex, GlyphLoadFlags, GlyphMarshallingStruct* glyph)
{
    calls.push_back("TryGetGlyphWithIndexValue");
    auto found = metricsOf.find(glyphIndex);
    if (found == metricsOf.end())
        return false;
    *glyph = {glyphIndex, found->second, {0, 0, int32_t(found->second.m_Width), int32_t(found->second.m_Height)}, 1.0f, 0};
    return true;
}

// With padding 5, a glyph 10 wide gets x = 5 and moves m_NextX to 20, so the next one starts at x
// = 25.
bool FakeFontEngineCalls::Place(uint32_t glyphIndex, int32_t padding, RectList* usedRects, GlyphMarshallingStruct* glyph)
{
    auto found = metricsOf.find(glyphIndex);
    if (found == metricsOf.end() || unpackable.count(glyphIndex) != 0)
        return false;
    const int32_t width = int32_t(found->second.m_Width);
    const int32_t height = int32_t(found->second.m_Height);
    *glyph = {glyphIndex, found->second, {0, 0, 0, 0}, 1.0f, 0};
    // Comes before the room check, so a glyph without pixels still succeeds in a full atlas and
    // adds no used rectangle.
    if (width == 0 || height == 0)
        return true;
    if (atlasRoom <= 0)
        return false;
    --atlasRoom;
    glyph->m_GlyphRect = {m_NextX + padding, padding, width, height};
    m_NextX += width + 2 * padding;
    if (usedRects != nullptr)
        usedRects->Add(glyph->m_GlyphRect);
    return true;
}

// Places into a temporary and copies just the rectangle, so the caller's glyph stays as it was
// when packing fails.
bool FakeFontEngineCalls::TryPackGlyphInAtlas(GlyphMarshallingStruct* glyph, int32_t padding, GlyphPackingMode, GlyphRenderMode, int32_t, int32_t,
                                              Ref<RectList>, Ref<RectList> usedRects)
{
    calls.push_back("TryPackGlyphInAtlas");
    GlyphMarshallingStruct placed{};
    if (!Place(glyph->m_Index, padding, usedRects.Get(), &placed))
        return false;
    glyph->m_GlyphRect = placed.m_GlyphRect;
    return true;
}

bool FakeFontEngineCalls::TryAddGlyphToTexture(uint32_t glyphIndex, int32_t padding, GlyphPackingMode, Ref<RectList>, Ref<RectList> usedRects,
                                               GlyphRenderMode, Ref<Texture2D>, GlyphMarshallingStruct* glyph)
{
    calls.push_back("TryAddGlyphToTexture");
    return Place(glyphIndex, padding, usedRects.Get(), glyph);
}

// One glyph that does not fit does not end the batch. With room for one and two visible glyphs
// asked for, the result is false and the list holds the first.
bool FakeFontEngineCalls::TryAddGlyphsToTexture(const std::vector<uint32_t>& glyphIndices, int32_t padding, GlyphPackingMode, Ref<RectList>,
                                                Ref<RectList> usedRects, GlyphRenderMode, Ref<Texture2D>, std::vector<GlyphMarshallingStruct>& glyphs)
{
    calls.push_back("TryAddGlyphsToTexture");
    glyphs.clear();
    bool all = true;
    for (uint32_t index : glyphIndices)
    {
        GlyphMarshallingStruct glyph{};
        if (Place(index, padding, usedRects.Get(), &glyph))
            glyphs.push_back(glyph);
        else
            all = false;
    }
    return all;
}

void FakeFontEngineCalls::RenderGlyphsToTexture(const std::vector<GlyphMarshallingStruct>& glyphs, int32_t, GlyphRenderMode, Ref<Texture2D>)
{
    calls.push_back("RenderGlyphsToTexture");
    for (const GlyphMarshallingStruct& glyph : glyphs)
        rendered.push_back(glyph.m_Index);
}

std::vector<GlyphPairAdjustmentRecord> FakeFontEngineCalls::GetGlyphPairAdjustmentTable(const std::vector<uint32_t>& glyphIndices)
{
    calls.push_back("GetGlyphPairAdjustmentTable");
    pairQueries.push_back(glyphIndices);
    // The indices end at the first 0, or at the buffer's end when there is none. For 5, 7, 0, 9 a
    // pair of 5 and 7 is reported, but a pair of 5 and 9 is not.
    const auto end = std::find(glyphIndices.begin(), glyphIndices.end(), 0u);
    auto holds = [&](uint32_t index) { return std::find(glyphIndices.begin(), end, index) != end; };
    std::vector<GlyphPairAdjustmentRecord> found;
    // A record whose first index is 0 is reported whatever was asked for, which lets a test return
    // an empty record.
    for (const GlyphPairAdjustmentRecord& record : pairs)
        if (record.m_FirstAdjustmentRecord.m_GlyphIndex == 0 ||
            (holds(record.m_FirstAdjustmentRecord.m_GlyphIndex) && holds(record.m_SecondAdjustmentRecord.m_GlyphIndex)))
            found.push_back(record);
    return found;
}

void FakeFontEngineCalls::ResetAtlasTexture(Ref<Texture2D>)
{
    calls.push_back("ResetAtlasTexture");
}
} // namespace NuvroEngine::TextCore::LowLevel
