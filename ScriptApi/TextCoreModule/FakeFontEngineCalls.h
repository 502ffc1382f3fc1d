#pragma once
// Test support: a scripted font engine, installed as the current one while it lives.
// Tests set the face's glyph indices and metrics, load results, glyphs that do not fit
// and the atlas's room in glyphs, and the pair records the face reports; every call is
// recorded by name. Packing places glyphs side by side in one row (glyph width plus
// padding) and appends each rectangle to the used list; a glyph without pixels (zero
// width or height) takes no room.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ScriptApi/TextCoreModule/FontEngineCalls.h"

namespace NuvroEngine::TextCore::LowLevel
{
class FakeFontEngineCalls final : public FontEngineCalls
{
public:
    FakeFontEngineCalls() { SetCurrent(this); }
    ~FakeFontEngineCalls() override { SetCurrent(nullptr); }
    FakeFontEngineCalls(const FakeFontEngineCalls&) = delete;
    FakeFontEngineCalls& operator=(const FakeFontEngineCalls&) = delete;

    // A code point the face holds, with its glyph's metrics.
    void AddGlyph(uint32_t unicode, uint32_t glyphIndex, GlyphMetrics metrics = {10, 12, 1, 10, 11});
    // The number of recorded calls of that name.
    int32_t CallCount(const std::string& name) const;

    int32_t InitializeFontEngine() override;
    int32_t LoadFontFace(Ref<Font> font, int32_t pointSize) override;
    FaceInfo GetFaceInfo() override;
    uint32_t GetGlyphIndex(uint32_t unicode) override;
    bool TryGetGlyphWithUnicodeValue(uint32_t unicode, GlyphLoadFlags flags, GlyphMarshallingStruct* glyph) override;
    bool TryGetGlyphWithIndexValue(uint32_t glyphIndex, GlyphLoadFlags flags, GlyphMarshallingStruct* glyph) override;
    bool TryPackGlyphInAtlas(GlyphMarshallingStruct* glyph, int32_t padding, GlyphPackingMode packingMode, GlyphRenderMode renderMode, int32_t width,
                             int32_t height, Ref<RectList> freeRects, Ref<RectList> usedRects) override;
    bool TryAddGlyphToTexture(uint32_t glyphIndex, int32_t padding, GlyphPackingMode packingMode, Ref<RectList> freeRects, Ref<RectList> usedRects,
                              GlyphRenderMode renderMode, Ref<Texture2D> texture, GlyphMarshallingStruct* glyph) override;
    bool TryAddGlyphsToTexture(const std::vector<uint32_t>& glyphIndices, int32_t padding, GlyphPackingMode packingMode, Ref<RectList> freeRects,
                               Ref<RectList> usedRects, GlyphRenderMode renderMode, Ref<Texture2D> texture,
                               std::vector<GlyphMarshallingStruct>& glyphs) override;
    void RenderGlyphsToTexture(const std::vector<GlyphMarshallingStruct>& glyphs, int32_t padding, GlyphRenderMode renderMode,
                               Ref<Texture2D> texture) override;
    std::vector<GlyphPairAdjustmentRecord> GetGlyphPairAdjustmentTable(const std::vector<uint32_t>& glyphIndices) override;
    void ResetAtlasTexture(Ref<Texture2D> texture) override;

    int32_t initializeResult = 0;
    int32_t loadResult = 0;
    FaceInfo face{};
    std::map<uint32_t, uint32_t> glyphIndexOf;
    std::map<uint32_t, GlyphMetrics> metricsOf;
    // Glyph indices that never fit.
    std::set<uint32_t> unpackable;
    // Glyphs the atlas still has room for.
    int32_t atlasRoom = 1 << 20;
    // Reported for any two glyphs of a request (first and second both among its indices).
    std::vector<GlyphPairAdjustmentRecord> pairs;

    std::vector<std::string> calls;
    // The index buffers the pair queries were handed, whole.
    std::vector<std::vector<uint32_t>> pairQueries;
    std::vector<uint32_t> rendered;

private:
    bool Place(uint32_t glyphIndex, int32_t padding, RectList* usedRects, GlyphMarshallingStruct* glyph);

    int32_t m_NextX = 0;
};
} // namespace NuvroEngine::TextCore::LowLevel
