/*
 * Opens font faces with FreeType, reports their metrics and kerning, and renders, packs and writes
 * glyphs into a texture atlas. The calls share one engine state with a current face and point
 * size, so LoadFontFace has to succeed before the glyph calls can do anything. Adding a glyph
 * enlarges the face if the render mode upsamples, copies the rendered bitmap out of FreeType,
 * packs it, writes its pixels, then restores the size and applies the texture. A batch loads and
 * packs serially and hands just the pixel writes to jobs. The shared state has no lock, and
 * FreeType is called on the calling thread.
 */
#include "Modules/TextCore/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "Modules/TextCore/DistanceFieldWriters.h"
#include "Modules/TextCore/GlyphPacker.h"
#include "Modules/TextRendering/Font.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"

namespace TextCore
{
namespace FontEngine
{
namespace
{
constexpr uint32_t kLoadRender = 4;
constexpr uint32_t kLoadNoHinting = 2;
constexpr uint32_t kLoadTargetMono = 0x20000;
constexpr uint32_t kLoadComputeMetrics = 0x200000;
constexpr uint32_t kWhiteSquare = 9633;
constexpr FT_ULong kFaceHasKerning = 0x40;

// FreeType reads a memory face from the buffer it was given for as long as the face lives, so the
// bytes are kept beside the face and must be freed after FT_Done_Face.
struct FaceEntry
{
    FT_Face face = nullptr;
    std::vector<FT_Byte> data;
};

struct EngineState
{
    FT_Library library = nullptr;
    int32_t lastError = 0;
    // Borrowed from an entry of faces, or null; the entries keep the faces open until
    // ShutdownFontEngine.
    FT_Face currentFace = nullptr;
    // The size requested through LoadFontFace. SetSamplingSize enlarges the face without changing
    // this value, so RestorePointSize can go back to it.
    int32_t currentPointSize = 0;
    int32_t faceCalls = 0;
    std::unordered_map<int64_t, std::unique_ptr<FaceEntry>> faces;
};
EngineState s_Engine;

bool HasFace()
{
    return s_Engine.library != nullptr && s_Engine.currentFace != nullptr;
}

int32_t Record(FT_Error error)
{
    // Success is stored as 0, so a later good call wipes an earlier error.
    s_Engine.lastError = int32_t(error);
    return s_Engine.lastError;
}

int32_t SetPixelSize(FT_Face face, int32_t size)
{
    ++s_Engine.faceCalls;
    return Record(FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::max(size, 0))));
}

struct RenderModeInfo
{
    bool known = false;
    uint32_t loadFlags = 0;
    int32_t sampling = 1;
};

// The default case withdraws known, so a mode without a case of its own ends with no load flags
// and a sampling of 1.
RenderModeInfo DescribeRenderMode(int32_t mode)
{
    RenderModeInfo info;
    info.known = true;
    switch (mode)
    {
        case kGlyphRenderAntialiasedUnhinted:
        case kGlyphRenderAntialiasedDistanceFieldUnhinted: info.loadFlags = kLoadRender | kLoadNoHinting; break;
        case kGlyphRenderMonochromeUnhinted: info.loadFlags = kLoadRender | kLoadNoHinting | kLoadTargetMono; break;
        case kGlyphRenderAntialiasedHinted:
        case kGlyphRenderAntialiasedDistanceFieldHinted: info.loadFlags = kLoadRender; break;
        case kGlyphRenderMonochromeHinted:
        case kGlyphRenderDistanceField: info.loadFlags = kLoadRender | kLoadTargetMono; break;
        case kGlyphRenderDistanceFieldX8: info.loadFlags = kLoadRender | kLoadTargetMono, info.sampling = 8; break;
        case kGlyphRenderDistanceFieldX16: info.loadFlags = kLoadRender | kLoadTargetMono, info.sampling = 16; break;
        case kGlyphRenderDistanceFieldX32: info.loadFlags = kLoadRender | kLoadTargetMono, info.sampling = 32; break;
        default: info.known = false; break;
    }
    return info;
}

void FillGlyphRecord(uint32_t index, const FT_GlyphSlot slot, int32_t width, int32_t height, float divisor, GlyphMarshallingStruct& glyph)
{
    glyph.index = index;
    // FreeType gives these in 1/64 pixel of the size the face was set to, so the divisor also
    // contains the sampling factor. At 8 times it is 512, and a width of 6400 becomes 12.5 pixels.
    glyph.metrics.width = float(slot->metrics.width) / divisor;
    glyph.metrics.height = float(slot->metrics.height) / divisor;
    glyph.metrics.horizontalBearingX = float(slot->metrics.horiBearingX) / divisor;
    glyph.metrics.horizontalBearingY = float(slot->metrics.horiBearingY) / divisor;
    glyph.metrics.horizontalAdvance = float(slot->metrics.horiAdvance) / divisor;
    glyph.glyphRect = GlyphRect{0, 0, width, height};
    glyph.scale = 1.0f;
    glyph.atlasIndex = 0;
}

bool LoadGlyph(uint32_t index, uint32_t loadFlags, GlyphMarshallingStruct& glyph)
{
    if (!HasFace())
        return false;
    if (Record(FT_Load_Glyph(s_Engine.currentFace, index, FT_Int32(loadFlags))) != 0)
        return false;
    const FT_GlyphSlot slot = s_Engine.currentFace->glyph;
    // The slot belongs to the face and is overwritten by the next load, so its values are copied
    // out now.
    FillGlyphRecord(index, slot, int32_t(slot->bitmap.width), int32_t(slot->bitmap.rows), 64.0f, glyph);
    return true;
}

// A glyph's pixels in the form its render mode writes: a copy of the bitmap, one byte
// per pixel in rows of its width, top row first.
struct GlyphImage
{
    int32_t renderMode = 0;
    int32_t sampling = 1;
    int32_t bitmapWidth = 0;
    int32_t bitmapRows = 0;
    // Set when the bitmap has two gray levels, stored as 0 and 1; WriteGlyphImage then scales them
    // by 255.
    bool twoLevels = false;
    std::vector<uint8_t> pixels;
};

// Loads the glyph for the render mode and describes it; false (the record untouched) when
// the glyph cannot be loaded. An unknown mode describes an empty glyph.
bool ProduceGlyphImage(uint32_t index, int32_t renderMode, GlyphMarshallingStruct& glyph, GlyphImage& image)
{
    // The current face is used below without a check, so callers must have tested HasFace and set
    // the sampling size.
    image = GlyphImage();
    image.renderMode = renderMode;
    const RenderModeInfo mode = DescribeRenderMode(renderMode);
    if (!mode.known)
    {
        glyph.index = index;
        glyph.metrics = GlyphMetrics();
        glyph.glyphRect = GlyphRect{0, 0, 0, 0};
        glyph.scale = 1.0f;
        glyph.atlasIndex = 0;
        return true;
    }
    if (Record(FT_Load_Glyph(s_Engine.currentFace, index, FT_Int32(mode.loadFlags))) != 0)
        return false;
    const FT_GlyphSlot slot = s_Engine.currentFace->glyph;
    const FT_Bitmap* bitmap = &slot->bitmap;
    FT_Bitmap converted;
    const bool convert = (renderMode & kRenderModeConverted) != 0;
    if (convert)
    {
        // Converting with an alignment of 1 gives one byte per pixel and no row padding. The
        // result has a buffer of its own, which must be released on the failure path as well as
        // after the copy.
        FT_Bitmap_Init(&converted);
        if (Record(FT_Bitmap_Convert(s_Engine.library, &slot->bitmap, &converted, 1)) != 0)
        {
            FT_Bitmap_Done(s_Engine.library, &converted);
            return false;
        }
        bitmap = &converted;
    }
    image.sampling = mode.sampling;
    image.bitmapWidth = int32_t(bitmap->width);
    image.bitmapRows = int32_t(bitmap->rows);
    image.twoLevels = bitmap->num_grays == 2;
    image.pixels.resize(size_t(bitmap->width) * size_t(bitmap->rows));
    const int pitch = std::abs(bitmap->pitch);
    for (unsigned row = 0; row < bitmap->rows && bitmap->buffer != nullptr; ++row)
        std::memcpy(&image.pixels[size_t(row) * bitmap->width], bitmap->buffer + size_t(row) * size_t(pitch), bitmap->width);
    if (convert)
        FT_Bitmap_Done(s_Engine.library, &converted);

    int32_t width = image.bitmapWidth, height = image.bitmapRows;
    if ((renderMode & kRenderModeUpsampledField) != 0)
    {
        const uint32_t s = uint32_t(mode.sampling);
        // Rounds up so that a partial last cell still gets an output pixel: 17 columns at 8 times
        // give (17 + 7) / 8 = 3, while 16 give 2.
        width = int32_t((uint32_t(image.bitmapWidth) + s - 1) / s);
        height = int32_t((uint32_t(image.bitmapRows) + s - 1) / s);
    }
    FillGlyphRecord(index, slot, width, height, 64.0f * float(mode.sampling), glyph);
    return true;
}

// Writes the glyph's pixels (and for the distance fields its padding border) at its
// rectangle; pixels outside the atlas are left out.
void WriteGlyphImage(AtlasImage& atlas, const GlyphRect& rect, int32_t padding, const GlyphImage& image, bool fieldJobs)
{
    if (atlas.pixels == nullptr || image.pixels.empty())
        return;
    if ((image.renderMode & kRenderModeUpsampledField) != 0)
    {
        WriteUpsampledDistanceField(atlas, rect, padding, image.pixels.data(), image.bitmapWidth, image.bitmapRows, image.sampling);
        return;
    }
    if ((image.renderMode & kRenderModeAntialiasedField) != 0)
    {
        WriteAntialiasedDistanceField(atlas, rect, padding, image.pixels.data(), image.bitmapWidth, image.bitmapRows, fieldJobs);
        return;
    }
    const int32_t factor = image.twoLevels ? 255 : 1;
    const int32_t rows = std::min(rect.height, image.bitmapRows), columns = std::min(rect.width, image.bitmapWidth);
    // The columns of the glyph that land inside the atlas, the same on every row.
    const int64_t firstColumn = std::max<int64_t>(0, -int64_t(rect.x));
    // A rectangle at x = -3 starts with the glyph's column 3; one at x = 60 in an atlas 64 wide
    // ends before column 4. Without any overlap firstColumn is not below endColumn, and the loop
    // does not run.
    const int64_t endColumn = std::min<int64_t>(columns, int64_t(atlas.width) - rect.x);
    for (int32_t r = 0; r < rows && firstColumn < endColumn; ++r)
    {
        const int64_t atlasRow = int64_t(rect.y) + rect.height - 1 - r;
        if (atlasRow < 0 || atlasRow >= atlas.height)
            continue;
        uint8_t* target = atlas.pixels + atlasRow * atlas.width + (rect.x + firstColumn);
        const uint8_t* source = image.pixels.data() + size_t(r) * size_t(image.bitmapWidth) + firstColumn;
        for (int64_t c = 0; c < endColumn - firstColumn; ++c)
            target[c] = uint8_t(std::min(255, source[c] * factor));
    }
}

// The texture's CPU image when it holds one byte per pixel; made readable so that it keeps it.
AtlasImage AccessAtlas(Texture2D* texture)
{
    AtlasImage atlas;
    if (texture == nullptr)
        return atlas;
    texture->SetIsReadable(true);
    ImageReference image;
    // Row bytes equal to the width mean one byte per pixel without row padding, which the writers
    // rely on when they step by atlas.width. For other images the result has null pixels, and
    // writing to it does nothing.
    if (!texture->ExtractImage(image, 0, 0) || image.GetImageData() == nullptr || image.GetRowBytes() != image.GetWidth())
        return atlas;
    atlas.pixels = image.GetImageData();
    atlas.width = image.GetWidth();
    atlas.height = image.GetHeight();
    return atlas;
}

void ApplyAtlas(Texture2D* texture)
{
    if (texture != nullptr)
        texture->Apply(false, false);
}

// The upsampled fields render at s times the point size; the face goes back afterwards.
bool SetSamplingSize(int32_t renderMode)
{
    const RenderModeInfo mode = DescribeRenderMode(renderMode);
    // Unknown modes and a sampling of 1 need no resize. Otherwise a point size of 36 in an 8-times
    // mode sets 288 pixels.
    if (!mode.known || mode.sampling == 1)
        return true;
    return SetPixelSize(s_Engine.currentFace, s_Engine.currentPointSize * mode.sampling) == 0;
}

void RestorePointSize(int32_t renderMode)
{
    const RenderModeInfo mode = DescribeRenderMode(renderMode);
    // Calls FreeType directly instead of SetPixelSize, so an error left by the glyph work is kept
    // and faceCalls does not change.
    if (mode.known && mode.sampling != 1 && s_Engine.currentFace != nullptr)
        FT_Set_Pixel_Sizes(s_Engine.currentFace, 0, FT_UInt(std::max(s_Engine.currentPointSize, 0)));
}

struct GlyphWriteJob
{
    // Shared by the jobs of a batch and local to TryAddGlyphsToTexture, which must wait for them
    // before it returns.
    AtlasImage* atlas;
    GlyphRect rect;
    int32_t padding;
    GlyphImage image;
};

void WriteGlyphJob(void* userData, uint32_t index)
{
    GlyphWriteJob& job = static_cast<GlyphWriteJob*>(userData)[index];
    // False keeps the field writer from scheduling further jobs from within this one.
    WriteGlyphImage(*job.atlas, job.rect, job.padding, job.image, false);
}

// Loads, places and describes one glyph for the add operations; false leaves the record,
// both lists and the atlas untouched.
bool PrepareGlyphForAtlas(uint32_t index, int32_t padding, int32_t packingMode, int32_t renderMode, const AtlasImage& atlas, Texture2D* texture,
                          std::vector<GlyphRect>& freeRects, std::vector<GlyphRect>& usedRects, GlyphMarshallingStruct& glyph, GlyphImage& image)
{
    // The work goes into a copy, which replaces the caller's record once nothing can fail any
    // more.
    GlyphMarshallingStruct produced = glyph;
    if (!ProduceGlyphImage(index, renderMode, produced, image))
        return false;
    // A glyph without area, such as a space, counts as added but takes no room in the atlas; its
    // empty pixels tell the callers that there is nothing to write.
    if (produced.glyphRect.width == 0 || produced.glyphRect.height == 0)
    {
        image.pixels.clear();
        glyph = produced;
        return true;
    }
    // Without writable pixels the glyph can still be packed, using the texture's own size, or 0 x
    // 0 when there is no texture.
    const int32_t atlasWidth = atlas.pixels != nullptr ? atlas.width : (texture != nullptr ? texture->GetDataWidth() : 0);
    const int32_t atlasHeight = atlas.pixels != nullptr ? atlas.height : (texture != nullptr ? texture->GetDataHeight() : 0);
    if (!PackGlyph(produced, padding, packingMode, renderMode, atlasWidth, atlasHeight, freeRects, usedRects))
        return false;
    glyph = produced;
    return true;
}
} // namespace

int32_t InitFontEngine()
{
    if (s_Engine.library != nullptr)
        return 0;
    const FT_Error error = FT_Init_FreeType(&s_Engine.library);
    if (error != 0)
        s_Engine.library = nullptr;
    return int32_t(error);
}

int32_t LoadFontFace(TextRendering::Font* font, int32_t pointSize)
{
    if (s_Engine.library == nullptr && InitFontEngine() != 0)
        return kFontEngineNoLibrary;
    if (font == nullptr)
        return kFontEngineNoFont;
    const int64_t key = font->GetInstanceID();
    auto found = s_Engine.faces.find(key);
    if (found != s_Engine.faces.end())
    {
        s_Engine.currentFace = found->second->face;
        if (s_Engine.currentFace == nullptr)
            return kFontEngineNoFaceInEntry;
        // A repeated request for the same font and size ends here: FreeType is not called, and
        // faceCalls and lastError keep their values.
        if (s_Engine.currentFace->size != nullptr && int32_t(s_Engine.currentFace->size->metrics.x_ppem) == pointSize)
        {
            s_Engine.currentPointSize = pointSize;
            return 0;
        }
        if (const int32_t error = SetPixelSize(s_Engine.currentFace, pointSize))
            return error;
        s_Engine.currentPointSize = pointSize;
        return 0;
    }

    std::unique_ptr<FaceEntry> entry = std::make_unique<FaceEntry>();
    // A private copy, so the face does not depend on the font object's data staying in place.
    const std::vector<uint8_t>& data = font->GetFaceSource().fontData;
    entry->data.assign(data.begin(), data.end());
    ++s_Engine.faceCalls;
    // Cleared first, so that a failed open leaves no current face rather than the previous font's.
    s_Engine.currentFace = nullptr;
    const int32_t error = Record(FT_New_Memory_Face(s_Engine.library, entry->data.data(), FT_Long(entry->data.size()), 0, &s_Engine.currentFace));
    if (error != 0 || s_Engine.currentFace == nullptr)
    {
        s_Engine.currentFace = nullptr;
        return error;
    }
    // Moving the unique_ptr leaves the entry and its bytes where they are, so the open face stays
    // valid. Caching comes before sizing: if the size is refused, the next call finds the face
    // here and does not open it again.
    FaceEntry& stored = *s_Engine.faces.emplace(key, std::move(entry)).first->second;
    stored.face = s_Engine.currentFace;
    // FreeType selects a Unicode charmap when it finds one. Otherwise the first map is taken, so
    // that character lookups have a map to work with.
    if (stored.face->charmap == nullptr && stored.face->num_charmaps > 0)
        FT_Set_Charmap(stored.face, stored.face->charmaps[0]);
    if (const int32_t sizeError = SetPixelSize(stored.face, pointSize))
        return sizeError;
    s_Engine.currentPointSize = pointSize;
    return 0;
}

int32_t GetFaceInfo(FaceInfo& info)
{
    if (!HasFace())
        return kFontEngineNoFace;
    const FT_Face face = s_Engine.currentFace;
    const uint32_t ppem = face->size != nullptr ? face->size->metrics.x_ppem : 0;
    // Font units per pixel at the current size (a size of 0 pixels is taken as 1).
    const float k = float(uint32_t(face->units_per_EM)) / float(std::max(ppem, 1u));
    info.familyName = face->family_name != nullptr ? face->family_name : "";
    info.styleName = face->style_name != nullptr ? face->style_name : "";
    info.pointSize = int32_t(ppem);
    info.scale = 1.0f;
    // With 2048 units per EM at 32 pixels, k is 64, and a height of 2560 units becomes 40 pixels.
    info.lineHeight = float(face->height) / k;
    info.ascentLine = float(face->ascender) / k;
    // Scratch record for probing 'H', 'x' and the space. When a probe fails, its field in info
    // keeps the value the caller passed in.
    GlyphMarshallingStruct glyph;
    if (TryGetGlyphWithUnicodeValue('H', kLoadComputeMetrics, glyph))
        info.capLine = glyph.metrics.horizontalBearingY;
    if (TryGetGlyphWithUnicodeValue('x', kLoadComputeMetrics, glyph))
        info.meanLine = glyph.metrics.horizontalBearingY;
    info.baseline = 0.0f;
    info.descentLine = float(face->descender) / k;
    info.superscriptOffset = info.ascentLine;
    info.superscriptSize = 0.5f;
    info.subscriptOffset = info.descentLine;
    info.subscriptSize = 0.5f;
    info.underlineOffset = float(face->underline_position) / k;
    info.underlineThickness = float(face->underline_thickness) / k;
    // Uses the mean line, so it has to follow the 'x' probe: a mean line of 15 gives 6.
    info.strikethroughOffset = info.meanLine / 2.5f;
    info.strikethroughThickness = info.underlineThickness;
    if (TryGetGlyphWithUnicodeValue(' ', kLoadComputeMetrics, glyph))
        info.tabWidth = glyph.metrics.horizontalAdvance;
    return 0;
}

uint32_t GetGlyphIndex(uint32_t code)
{
    if (!HasFace())
    {
        s_Engine.lastError = kFontEngineNoFace;
        return 0;
    }
    // FreeType answers 0 for a character the face lacks, the same value as without a face; this
    // path leaves lastError alone.
    return FT_Get_Char_Index(s_Engine.currentFace, code);
}

bool TryGetGlyphWithUnicodeValue(uint32_t code, uint32_t loadFlags, GlyphMarshallingStruct& glyph)
{
    if (!HasFace())
        return false;
    const uint32_t index = FT_Get_Char_Index(s_Engine.currentFace, code);
    // Index 0 is loaded like any other, so a false result for a missing character can still leave
    // the record filled with glyph 0.
    if (!LoadGlyph(index, loadFlags, glyph))
        return false;
    // The white square answers even from the missing-glyph box.
    return index != 0 || code == kWhiteSquare;
}

bool TryGetGlyphWithIndexValue(uint32_t index, uint32_t loadFlags, GlyphMarshallingStruct& glyph)
{
    return LoadGlyph(index, loadFlags, glyph);
}

bool TryPackGlyph(GlyphMarshallingStruct& glyph, int32_t padding, int32_t packingMode, int32_t renderMode, int32_t atlasWidth, int32_t atlasHeight,
                  std::vector<GlyphRect>& freeRects, std::vector<GlyphRect>& usedRects)
{
    return PackGlyph(glyph, padding, packingMode, renderMode, atlasWidth, atlasHeight, freeRects, usedRects);
}

int32_t RenderGlyphsToTexture(const GlyphMarshallingStruct* glyphs, int32_t count, int32_t padding, int32_t renderMode, Texture2D* texture)
{
    AtlasImage atlas = AccessAtlas(texture);
    if (!HasFace())
        return kFontEngineNoFace;
    if (!SetSamplingSize(renderMode))
        return s_Engine.lastError;
    for (int32_t i = 0; i < count; ++i)
    {
        const GlyphRect& rect = glyphs[i].glyphRect;
        if (rect.width == 0 || rect.height == 0)
            continue;
        // Takes the newly produced description, which is then dropped: the caller's record is
        // const and already holds the place to draw at.
        GlyphMarshallingStruct described = glyphs[i];
        GlyphImage image;
        // A glyph that does not load is not drawn from whatever the slot held before.
        if (ProduceGlyphImage(glyphs[i].index, renderMode, described, image))
            WriteGlyphImage(atlas, rect, padding, image, true);
        // A glyph that fails to load is skipped, and clearing the error here keeps it out of the
        // return value.
        s_Engine.lastError = 0;
    }
    RestorePointSize(renderMode);
    ApplyAtlas(texture);
    return s_Engine.lastError;
}

bool TryAddGlyphToTexture(uint32_t index, int32_t padding, int32_t packingMode, std::vector<GlyphRect>& freeRects, std::vector<GlyphRect>& usedRects,
                          int32_t renderMode, Texture2D* texture, GlyphMarshallingStruct& glyph)
{
    if (!HasFace())
        return false;
    // The size must be raised before the glyph is loaded and put back before returning, since
    // later calls use the same face.
    if (!SetSamplingSize(renderMode))
        return false;
    AtlasImage atlas = AccessAtlas(texture);
    GlyphImage image;
    const bool added = PrepareGlyphForAtlas(index, padding, packingMode, renderMode, atlas, texture, freeRects, usedRects, glyph, image);
    if (added)
        WriteGlyphImage(atlas, glyph.glyphRect, padding, image, true);
    RestorePointSize(renderMode);
    ApplyAtlas(texture);
    return added;
}

bool TryAddGlyphsToTexture(const std::vector<uint32_t>& indexes, int32_t padding, int32_t packingMode, std::vector<GlyphRect>& freeRects,
                           std::vector<GlyphRect>& usedRects, int32_t renderMode, Texture2D* texture, std::vector<GlyphMarshallingStruct>& glyphs)
{
    if (!HasFace())
        return false;
    if (!SetSamplingSize(renderMode))
        return false;
    AtlasImage atlas = AccessAtlas(texture);
    glyphs.clear();
    // Loading and packing go one glyph at a time because they share the face's slot and the two
    // rectangle lists. The pixel writes are collected here and run afterwards.
    std::vector<GlyphWriteJob> jobs;
    jobs.reserve(indexes.size());
    bool allAdded = true;
    for (uint32_t index : indexes)
    {
        GlyphMarshallingStruct glyph;
        GlyphImage image;
        if (!PrepareGlyphForAtlas(index, padding, packingMode, renderMode, atlas, texture, freeRects, usedRects, glyph, image))
        {
            // The remaining glyphs are still tried, so the result can be shorter than indexes and
            // must be matched by each record's index, not by position.
            allAdded = false;
            continue;
        }
        glyphs.push_back(glyph);
        if (!image.pixels.empty())
            jobs.push_back(GlyphWriteJob{&atlas, glyph.glyphRect, padding, std::move(image)});
    }
    // The glyphs' blocks are disjoint (the packer keeps padding between nodes), so the
    // writes run side by side.
    if (!jobs.empty() && JobSystemExists())
    {
        JobFence fence;
        ScheduleJobForEach(fence, &WriteGlyphJob, jobs.data(), uint32_t(jobs.size()), nullptr);
        // The jobs point into the local atlas and vector, and ApplyAtlas needs finished pixels, so
        // the wait has to come before both the apply and the return.
        SyncFences(&fence, 1);
    }
    else
    {
        for (uint32_t i = 0; i < jobs.size(); ++i)
            WriteGlyphJob(jobs.data(), i);
    }
    RestorePointSize(renderMode);
    ApplyAtlas(texture);
    return allAdded;
}

int32_t GetGlyphPairAdjustmentTable(const uint32_t* indexes, int32_t count, std::vector<GlyphPairAdjustmentRecord>& records)
{
    if (!HasFace())
        return kFontEngineNoFace;
    records.clear();
    const FT_Face face = s_Engine.currentFace;
    if ((face->face_flags & kFaceHasKerning) == 0)
        return kFontEngineNoKerning;
    // A point size of 0 has no pixels to divide the kerning by: no pairs.
    if (s_Engine.currentPointSize <= 0 || face->size == nullptr)
        return 0;
    // This is an integer division: 36 pixels at point size 36 give 1, and fewer pixels than the
    // point size give 0, which ends the call without pairs.
    const float q = float(int32_t(face->size->metrics.x_ppem) / s_Engine.currentPointSize);
    if (q == 0.0f)
        return 0;
    // Kerning depends on the order of a pair, so (i, j) and (j, i) are both looked up, as is a
    // glyph with itself; 100 indexes make 10,000 lookups.
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = 0; j < count; ++j)
        {
            FT_Vector kerning{0, 0};
            if (FT_Get_Kerning(face, indexes[i], indexes[j], FT_KERNING_UNFITTED, &kerning) != 0)
                continue;
            if (kerning.x == 0 && kerning.y == 0)
                continue;
            GlyphPairAdjustmentRecord record;
            record.firstAdjustmentRecord.glyphIndex = indexes[i];
            // Kerning comes in 1/64 pixel: -96 with q = 1 gives -1.5. The whole adjustment goes to
            // the first glyph, and the second record gets just its index.
            record.firstAdjustmentRecord.glyphValueRecord.xAdvance = float(kerning.x) / 64.0f / q;
            record.firstAdjustmentRecord.glyphValueRecord.yAdvance = float(kerning.y) / 64.0f / q;
            record.secondAdjustmentRecord.glyphIndex = indexes[j];
            records.push_back(record);
        }
    return 0;
}

void ResetAtlasTexture(Texture2D* texture)
{
    if (texture == nullptr)
        return;
    ImageReference image;
    if (!texture->ExtractImage(image, 0, 0) || image.GetImageData() == nullptr)
        return;
    // The row stride, unlike the width, also covers formats with several bytes per pixel. This
    // clears the CPU image; Apply is not called here.
    std::memset(image.GetImageData(), 0, size_t(image.GetRowBytes()) * size_t(image.GetHeight()));
}

int32_t GetLastError()
{
    return s_Engine.lastError;
}

int32_t GetCurrentPointSize()
{
    return s_Engine.currentPointSize;
}

int32_t GetFaceCallCount()
{
    return s_Engine.faceCalls;
}

void ShutdownFontEngine()
{
    // The order matters: a face still uses its bytes, so it is closed before the map frees them,
    // and the library goes last because FT_Done_FreeType would itself destroy faces left open.
    for (auto& entry : s_Engine.faces)
        if (entry.second->face != nullptr)
            FT_Done_Face(entry.second->face);
    s_Engine.faces.clear();
    if (s_Engine.library != nullptr)
        FT_Done_FreeType(s_Engine.library);
    s_Engine = EngineState();
}
} // namespace FontEngine
} // namespace TextCore
