#pragma once
// The font engine calls the script packages make, behind one interface so that a package
// can run on a scripted engine in its tests. The shipped implementation forwards each
// call to FontEngine; packages reach the current implementation through Current().

#include <cstdint>
#include <vector>

#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/TextCoreModule/FontEngine.h"
#include "ScriptApi/TextRenderingModule/Font.h"

namespace NuvroEngine::TextCore::LowLevel
{
class FontEngineCalls
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    using RectList = System::Collections::Generic::List<GlyphRect>;

    virtual ~FontEngineCalls() = default;

    virtual int32_t InitializeFontEngine() = 0;
    virtual int32_t LoadFontFace(Ref<Font> font, int32_t pointSize) = 0;
    virtual FaceInfo GetFaceInfo() = 0;
    // 0 when the loaded face has no glyph for the code point.
    virtual uint32_t GetGlyphIndex(uint32_t unicode) = 0;
    virtual bool TryGetGlyphWithUnicodeValue(uint32_t unicode, GlyphLoadFlags flags, GlyphMarshallingStruct* glyph) = 0;
    virtual bool TryGetGlyphWithIndexValue(uint32_t glyphIndex, GlyphLoadFlags flags, GlyphMarshallingStruct* glyph) = 0;
    // Sets the glyph's rectangle and updates both lists; false, nothing changed, when it
    // does not fit.
    virtual bool TryPackGlyphInAtlas(GlyphMarshallingStruct* glyph, int32_t padding, GlyphPackingMode packingMode, GlyphRenderMode renderMode,
                                     int32_t width, int32_t height, Ref<RectList> freeRects, Ref<RectList> usedRects) = 0;
    virtual bool TryAddGlyphToTexture(uint32_t glyphIndex, int32_t padding, GlyphPackingMode packingMode, Ref<RectList> freeRects,
                                      Ref<RectList> usedRects, GlyphRenderMode renderMode, Ref<Texture2D> texture, GlyphMarshallingStruct* glyph) = 0;
    // Adds the glyphs in order; `glyphs` gets those that were added, and a glyph that was
    // not makes the result false.
    virtual bool TryAddGlyphsToTexture(const std::vector<uint32_t>& glyphIndices, int32_t padding, GlyphPackingMode packingMode, Ref<RectList> freeRects,
                                       Ref<RectList> usedRects, GlyphRenderMode renderMode, Ref<Texture2D> texture,
                                       std::vector<GlyphMarshallingStruct>& glyphs) = 0;
    virtual void RenderGlyphsToTexture(const std::vector<GlyphMarshallingStruct>& glyphs, int32_t padding, GlyphRenderMode renderMode,
                                       Ref<Texture2D> texture) = 0;
    // The pair records among the indices up to the first 0 entry (empty when none).
    virtual std::vector<GlyphPairAdjustmentRecord> GetGlyphPairAdjustmentTable(const std::vector<uint32_t>& glyphIndices) = 0;
    virtual void ResetAtlasTexture(Ref<Texture2D> texture) = 0;

    // The implementation packages call: the engine's, unless a test installed its own.
    static FontEngineCalls& Current();
    // Null puts the engine's back.
    static void SetCurrent(FontEngineCalls* calls);
};

// The engine's implementation: every call goes to FontEngine.
class EngineFontEngineCalls final : public FontEngineCalls
{
public:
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
};
} // namespace NuvroEngine::TextCore::LowLevel
