/*
 * Carries font engine requests from script types to the engine's internal calls and brings the
 * results back. Simple calls only convert their arguments. The packing calls copy their lists into
 * arrays kept between calls, pass the counts by pointer for the engine to update, and refill the
 * lists from the arrays. The pair adjustment lookup likewise uses a kept buffer, then copies out
 * what was found. Since these arrays are shared, their contents hold only until the next call that
 * uses them. The end of the code registers the types, fields and methods under their script names.
 */
#include "ScriptApi/TextCoreModule/FontEngine.h"

#include <algorithm>
#include <climits>
#include <bit>
#include <cstddef>
#include <iterator>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/TextCoreModule/FontEngineCalls.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/TextRenderingModule/Font.h"

// The engine's forms of the glyph record and the face record; the script side names
// them only, its own records share their layout.
namespace TextCore
{
// A declaration is enough, as the engine's record is handled here only by pointer.
struct GlyphMarshallingStruct;
}
struct ScriptFaceInfo;

namespace NuvroEngine::TextCore::LowLevel
{
namespace
{
using ScriptRuntime::ScriptCall;
using ScriptRuntime::Ref;
using Self = ScriptRuntime::Object*;
using EngineGlyph = ::TextCore::GlyphMarshallingStruct;

// One handle for each engine call; the FontEngine methods below go through these.
ScriptCall<FontEngineCalls::InitializeFontEngine_Internal> s_InitializeFontEngine;
ScriptCall<FontEngineCalls::LoadFontFace_With_Size_FromFont_Internal> s_LoadFontFace;
ScriptCall<FontEngineCalls::GetFaceInfo_Internal> s_GetFaceInfo;
ScriptCall<FontEngineCalls::GetGlyphIndex> s_GetGlyphIndex;
ScriptCall<FontEngineCalls::TryGetGlyphWithUnicodeValue_Internal> s_TryGetGlyphWithUnicodeValue;
ScriptCall<FontEngineCalls::TryGetGlyphWithIndexValue_Internal> s_TryGetGlyphWithIndexValue;
ScriptCall<FontEngineCalls::TryPackGlyphInAtlas_Internal> s_TryPackGlyphInAtlas;
ScriptCall<FontEngineCalls::RenderGlyphsToTexture_Internal> s_RenderGlyphsToTexture;
ScriptCall<FontEngineCalls::TryAddGlyphToTexture_Internal> s_TryAddGlyphToTexture;
ScriptCall<FontEngineCalls::GetGlyphPairAdjustmentTable_Internal> s_GetGlyphPairAdjustmentTable;
ScriptCall<FontEngineCalls::ResetAtlasTexture> s_ResetAtlasTexture;
ScriptCall<FontEngineCalls::TryAddGlyphsToTexture_Internal> s_TryAddGlyphsToTexture;

// The two string references, then the point size and the sixteen numbers packed after it.
static_assert(offsetof(FaceInfo, m_PointSize) == 2 * sizeof(void*) && offsetof(FaceInfo, m_Numbers) == offsetof(FaceInfo, m_PointSize) + 4);

// The arrays the calls' lists travel in, kept between calls for one run of the runtime.
// The packing calls' two rectangle arrays, replaced together.
ScriptRuntime::RunObject<ScriptRuntime::Array<GlyphRect>> s_FreeRects;
// Kept at the same length as s_FreeRects, since ReplaceRectArrays sets both.
ScriptRuntime::RunObject<ScriptRuntime::Array<GlyphRect>> s_UsedRects;
// The arrays the glyph-list call's indexes, engine records and glyphs travel in.
ScriptRuntime::RunObject<ScriptRuntime::Array<uint32_t>> s_GlyphIndexes;
// Filled by the engine and read back as Glyph objects; entries past the returned count are left
// from earlier calls.
ScriptRuntime::RunObject<ScriptRuntime::Array<GlyphMarshallingStruct>> s_GlyphStructsOut;
// TryAddGlyphsToTexture hands this very array to its caller, with a null after the last valid
// glyph.
ScriptRuntime::RunObject<ScriptRuntime::Array<Ref<Glyph>>> s_Glyphs;
// Holds the engine's answer for pair lookups; callers get a copy cut to the number found.
ScriptRuntime::RunObject<ScriptRuntime::Array<GlyphPairAdjustmentRecord>> s_PairAdjustments;

// The length of this run's array, 0 while there is none.
template<typename T>
int32_t KeptLength(const ScriptRuntime::RunObject<ScriptRuntime::Array<T>>& kept)
{
    const ScriptRuntime::Array<T>* array = kept.Get();
    return array != nullptr ? array->Length() : 0;
}

// This run's two rectangle arrays.
struct RectArrays
{
    Ref<ScriptRuntime::Array<GlyphRect>> freeRects;
    Ref<ScriptRuntime::Array<GlyphRect>> usedRects;
};

// Makes both rectangle arrays `length` long and keeps them for this run.
RectArrays ReplaceRectArrays(int32_t length)
{
    // Both arrays are made before either is kept, so the pair in use changes only once both exist.
    RectArrays arrays{ScriptRuntime::NewArray<GlyphRect>(length), ScriptRuntime::NewArray<GlyphRect>(length)};
    s_FreeRects.Set(arrays.freeRects);
    s_UsedRects.Set(arrays.usedRects);
    return arrays;
}

constexpr int32_t kInitialBufferLength = 16;

// The smallest power of two strictly greater than the need: 15 gives 16, while 16 gives 32. The
// extra one leaves room for at least one more element, which the null after the last glyph relies
// on.
int32_t GrownLength(int32_t needed)
{
    return int32_t(std::bit_ceil(uint32_t(needed + 1)));
}

// This run's buffer of at least `needed` elements: made at 16 on first use, replaced (not
// copied) by one of the next power of two above the need when it is shorter.
template<typename T>
Ref<ScriptRuntime::Array<T>> EnsureBuffer(ScriptRuntime::RunObject<ScriptRuntime::Array<T>>& kept, int32_t needed)
{
    // Callers must fill in what they need, as a replaced buffer starts empty and a reused one
    // still holds old values. With 16 kept, a need of 16 reuses it and a need of 17 makes one of
    // 32.
    Ref<ScriptRuntime::Array<T>> buffer(kept.Get());
    if (buffer.Get() == nullptr || buffer->Length() < needed)
    {
        buffer = ScriptRuntime::NewArray<T>(buffer.Get() == nullptr && needed <= kInitialBufferLength ? kInitialBufferLength : GrownLength(needed));
        kept.Set(buffer);
    }
    return buffer;
}

// Changes the pointer's type and converts nothing, so the script record's fields must keep the
// order and sizes of the engine's.
EngineGlyph* AsEngine(GlyphMarshallingStruct* glyph)
{
    return reinterpret_cast<EngineGlyph*>(glyph);
}

// Copies both lists into the shared arrays, first making both NextPowerOfTwo(total + 1)
// long when either is shorter than the lists' total.
RectArrays PrepareSharedArrays(System::Collections::Generic::List<GlyphRect>& freeRects, System::Collections::Generic::List<GlyphRect>& usedRects)
{
    // Each array is sized for both lists together, not just for its own. With 3 free and 4 used
    // rectangles the total is 7, and new arrays are 8 long.
    const int32_t total = freeRects.Count() + usedRects.Count();
    RectArrays arrays{Ref<ScriptRuntime::Array<GlyphRect>>(s_FreeRects.Get()), Ref<ScriptRuntime::Array<GlyphRect>>(s_UsedRects.Get())};
    if (arrays.freeRects.Get() == nullptr || arrays.usedRects.Get() == nullptr || arrays.freeRects->Length() < total || arrays.usedRects->Length() < total)
        arrays = ReplaceRectArrays(int32_t(std::bit_ceil(uint32_t(total + 1))));
    // Elements past the list's count keep what an earlier call left there, so the engine must be
    // told the counts as well.
    for (int32_t i = 0; i < freeRects.Count(); ++i)
        (*arrays.freeRects)[i] = freeRects[i];
    for (int32_t i = 0; i < usedRects.Count(); ++i)
        (*arrays.usedRects)[i] = usedRects[i];
    return arrays;
}

// The rectangle arrays for a call that needs `needed` elements in each: made at 16 on first
// use, both replaced together when either is shorter.
RectArrays EnsureRectBuffers(int32_t needed)
{
    // Unlike PrepareSharedArrays this copies nothing; the caller fills the arrays afterwards.
    RectArrays arrays{Ref<ScriptRuntime::Array<GlyphRect>>(s_FreeRects.Get()), Ref<ScriptRuntime::Array<GlyphRect>>(s_UsedRects.Get())};
    if (arrays.freeRects.Get() == nullptr || arrays.usedRects.Get() == nullptr)
        arrays = ReplaceRectArrays(needed <= kInitialBufferLength ? kInitialBufferLength : GrownLength(needed));
    else if (arrays.freeRects->Length() < needed || arrays.usedRects->Length() < needed)
        arrays = ReplaceRectArrays(GrownLength(needed));
    return arrays;
}

// Replaces the list's contents with the first elements of the array. The count comes from the
// engine, so the array's length limits it too: a count of 40 for an array of 32 copies 32, and a
// negative count leaves the list empty.
void FillList(System::Collections::Generic::List<GlyphRect>& list, const ScriptRuntime::Array<GlyphRect>& array, int32_t count)
{
    list.Clear();
    for (int32_t i = 0; i < count && i < array.Length(); ++i)
        list.Add(array[i]);
}
} // namespace

int32_t FontEngine::InitializeFontEngine()
{
    return s_InitializeFontEngine();
}

int32_t FontEngine::LoadFontFace(Ref<Font> font, int32_t pointSize)
{
    return s_LoadFontFace(font.Get(), pointSize);
}

// The engine writes straight into the script record through the cast pointer, so this depends on
// both having the same layout. The record is zeroed first, so whatever the engine leaves unwritten
// reads as zero or null.
FaceInfo FontEngine::GetFaceInfo()
{
    FaceInfo info{};
    s_GetFaceInfo(reinterpret_cast<ScriptFaceInfo*>(&info));
    return info;
}

uint32_t FontEngine::GetGlyphIndex(uint32_t unicode)
{
    return s_GetGlyphIndex(unicode);
}

// The flags travel as a plain integer and the engine writes the glyph directly into the caller's
// record.
bool FontEngine::TryGetGlyphWithUnicodeValue(uint32_t unicode, GlyphLoadFlags flags, GlyphMarshallingStruct* glyph)
{
    return s_TryGetGlyphWithUnicodeValue(unicode, int32_t(flags), AsEngine(glyph));
}

bool FontEngine::TryGetGlyphWithIndexValue(uint32_t glyphIndex, GlyphLoadFlags flags, GlyphMarshallingStruct* glyph)
{
    return s_TryGetGlyphWithIndexValue(glyphIndex, int32_t(flags), AsEngine(glyph));
}

// The lists are inputs and outputs. They are rewritten only when the glyph was packed; after a
// failure they are as the caller passed them, whatever the engine did to the shared arrays.
bool FontEngine::TryPackGlyphInAtlas(GlyphMarshallingStruct* glyph, int32_t padding, GlyphPackingMode packingMode, GlyphRenderMode renderMode,
                                     int32_t width, int32_t height, Ref<List<GlyphRect>> freeRects, Ref<List<GlyphRect>> usedRects)
{
    if (freeRects.Get() == nullptr || usedRects.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const RectArrays shared = PrepareSharedArrays(*freeRects, *usedRects);
    // These start as the lists' counts and are updated by the engine through the pointers, so they
    // must be read only after the call.
    int32_t freeCount = freeRects->Count();
    int32_t usedCount = usedRects->Count();
    const bool packed = s_TryPackGlyphInAtlas(AsEngine(glyph), padding, int32_t(packingMode), int32_t(renderMode), width, height, shared.freeRects.Get(),
                                              &freeCount, shared.usedRects.Get(), &usedCount);
    if (packed)
    {
        FillList(*freeRects, *shared.freeRects, freeCount);
        FillList(*usedRects, *shared.usedRects, usedCount);
    }
    return packed;
}

// Handles the rectangle lists in the same way as TryPackGlyphInAtlas, with the texture passed
// along and the glyph named by its index.
bool FontEngine::TryAddGlyphToTexture(uint32_t glyphIndex, int32_t padding, GlyphPackingMode packingMode, Ref<List<GlyphRect>> freeRects,
                                      Ref<List<GlyphRect>> usedRects, GlyphRenderMode renderMode, Ref<Texture2D> texture, GlyphMarshallingStruct* glyph)
{
    if (freeRects.Get() == nullptr || usedRects.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const RectArrays shared = PrepareSharedArrays(*freeRects, *usedRects);
    int32_t freeCount = freeRects->Count();
    int32_t usedCount = usedRects->Count();
    const bool added = s_TryAddGlyphToTexture(glyphIndex, padding, int32_t(packingMode), shared.freeRects.Get(), &freeCount, shared.usedRects.Get(), &usedCount,
                                              int32_t(renderMode), texture.Get(), AsEngine(glyph));
    if (added)
    {
        FillList(*freeRects, *shared.freeRects, freeCount);
        FillList(*usedRects, *shared.usedRects, usedCount);
    }
    return added;
}

// Adds a batch of glyphs in one engine call. The output array is the shared one: callers read it
// up to the first null and must be done with it, or have copied it, before the next call here.
bool FontEngine::TryAddGlyphsToTexture(Ref<List<uint32_t>> glyphIndexes, int32_t padding, GlyphPackingMode packingMode, Ref<List<GlyphRect>> freeRects,
                                       Ref<List<GlyphRect>> usedRects, GlyphRenderMode renderMode, Ref<Texture2D> texture,
                                       Ref<ScriptRuntime::Array<Ref<Glyph>>>* glyphs)
{
    // Cleared before the first return, so callers never see an old array after a request without
    // glyphs.
    if (glyphs != nullptr)
        *glyphs = nullptr;
    // An empty request is answered before the rectangle lists are checked, so null lists raise no
    // exception in that case.
    if (glyphIndexes.Get() == nullptr || glyphIndexes->Count() == 0)
        return false;
    if (freeRects.Get() == nullptr || usedRects.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const int32_t indexCount = glyphIndexes->Count();
    const int32_t freeCount = freeRects->Count();
    const int32_t usedCount = usedRects->Count();
    // Counts one further rectangle per requested glyph on top of both lists. With 3 free, 4 used
    // and 10 glyphs the need is 17, so arrays of 16 are replaced by arrays of 32.
    const RectArrays shared = EnsureRectBuffers(freeCount + usedCount + indexCount);
    const Ref<ScriptRuntime::Array<uint32_t>> indexBuffer = EnsureBuffer(s_GlyphIndexes, indexCount);
    const Ref<ScriptRuntime::Array<GlyphMarshallingStruct>> structsOut = EnsureBuffer(s_GlyphStructsOut, indexCount);
    for (int32_t i = 0; i < indexCount; ++i)
        (*indexBuffer)[i] = (*glyphIndexes)[i];
    for (int32_t i = 0; i < freeCount; ++i)
        (*shared.freeRects)[i] = (*freeRects)[i];
    for (int32_t i = 0; i < usedCount; ++i)
        (*shared.usedRects)[i] = (*usedRects)[i];

    // Kept apart from the original counts because the engine overwrites them.
    int32_t newFree = freeCount;
    int32_t newUsed = usedCount;
    // Goes in as the number of glyphs asked for and comes back as the number of records written.
    // The index buffer may be longer than the request, so its length cannot stand in for this.
    int32_t added = indexCount;
    const bool result = s_TryAddGlyphsToTexture(indexBuffer.Get(), padding, int32_t(packingMode), shared.freeRects.Get(), &newFree, shared.usedRects.Get(),
                                                &newUsed, int32_t(renderMode), texture.Get(), structsOut.Get(), &added);
    // The counts come back from the engine: only what the arrays hold is read.
    added = std::clamp(added, 0, structsOut->Length());
    // A need of 0 fetches the kept array or makes the first one of 16; whether it is long enough
    // is decided below, once the number of glyphs is known.
    Ref<ScriptRuntime::Array<Ref<Glyph>>> glyphBuffer = EnsureBuffer(s_Glyphs, 0);
    // The array must be longer than the glyph count, not equal to it, to have a place for the
    // closing null. For 16 glyphs an array of 16 is too short and one of 32 is made.
    if (glyphBuffer->Length() <= added)
    {
        glyphBuffer = ScriptRuntime::NewArray<Ref<Glyph>>(GrownLength(added));
        s_Glyphs.Set(glyphBuffer);
    }
    (*glyphBuffer)[added] = nullptr;
    // Glyphs beyond the null may remain from a larger earlier batch, which is why the array's
    // length says nothing about the result.
    for (int32_t i = 0; i < added; ++i)
    {
        const GlyphMarshallingStruct& record = (*structsOut)[i];
        (*glyphBuffer)[i] = ScriptRuntime::New<Glyph>(record.m_Index, record.m_Metrics, record.m_GlyphRect, record.m_Scale, record.m_AtlasIndex);
    }
    // Done whatever the result, unlike in the calls for a single glyph: when only part of the
    // batch fits, the lists must still show the rectangles now taken.
    FillList(*freeRects, *shared.freeRects, newFree);
    FillList(*usedRects, *shared.usedRects, newUsed);
    if (glyphs != nullptr)
        *glyphs = glyphBuffer;
    return result;
}

// The array may be longer than the part to render, so the count is passed separately. The engine's
// result code is returned as it is.
int32_t FontEngine::RenderGlyphsToTexture(Ref<ScriptRuntime::Array<GlyphMarshallingStruct>> glyphs, int32_t count, int32_t padding,
                                          GlyphRenderMode renderMode, Ref<Texture2D> texture)
{
    return s_RenderGlyphsToTexture(glyphs.Get(), count, padding, int32_t(renderMode), texture.Get());
}

// The plain form: the caller provides the record buffer and receives the engine's result code and
// count unchanged. The other overload manages the buffer itself.
int32_t FontEngine::GetGlyphPairAdjustmentTable(Ref<ScriptRuntime::Array<uint32_t>> glyphIndexes,
                                                Ref<ScriptRuntime::Array<GlyphPairAdjustmentRecord>> records, int32_t* count)
{
    return s_GetGlyphPairAdjustmentTable(glyphIndexes.Get(), records.Get(), count);
}

// Returns an array of exactly the records found, empty when there are none and null when the
// engine reports an error with a nonzero code.
Ref<ScriptRuntime::Array<GlyphPairAdjustmentRecord>> FontEngine::GetGlyphPairAdjustmentTable(Ref<ScriptRuntime::Array<uint32_t>> glyphIndexes)
{
    if (glyphIndexes.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Each glyph can pair with each one including itself, so 10 glyphs need 100 records. The
    // product is taken in 64 bits: 46340 glyphs still fit an int32 length, while 46341 give
    // 2147488281, which does not.
    const int64_t glyphCount = glyphIndexes->Length();
    const int64_t needed = glyphCount * glyphCount;
    if (needed > INT32_MAX)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentOutOfRangeException", "Too many glyphs for a pair adjustment table.");
    Ref<ScriptRuntime::Array<GlyphPairAdjustmentRecord>> pairs(s_PairAdjustments.Get());
    // Grows to the exact need, without rounding up to a power of two, and does not shrink for
    // smaller requests.
    if (pairs.Get() == nullptr || pairs->Length() < needed)
    {
        pairs = ScriptRuntime::NewArray<GlyphPairAdjustmentRecord>(int32_t(needed));
        s_PairAdjustments.Set(pairs);
    }
    int32_t found = 0;
    if (s_GetGlyphPairAdjustmentTable(glyphIndexes.Get(), pairs.Get(), &found) != 0)
        return nullptr;
    // The count comes back from the engine: only what the buffer holds is read.
    found = std::clamp(found, 0, pairs->Length());
    // Copied so that the caller's records are not overwritten by the next lookup.
    Ref<ScriptRuntime::Array<GlyphPairAdjustmentRecord>> records = ScriptRuntime::NewArray<GlyphPairAdjustmentRecord>(found);
    for (int32_t i = 0; i < found; ++i)
        (*records)[i] = (*pairs)[i];
    return records;
}

void FontEngine::ResetAtlasTexture(Ref<Texture2D> texture)
{
    s_ResetAtlasTexture(texture.Get());
}

// Looks at the free array only; the used one has the same length.
int32_t FontEngine::SharedRectArrayLength()
{
    return KeptLength(s_FreeRects);
}

int32_t FontEngine::SharedPairArrayLength()
{
    return KeptLength(s_PairAdjustments);
}

int32_t FontEngine::SharedGlyphArrayLength()
{
    return KeptLength(s_Glyphs);
}

// Drops all six kept arrays. The length queries then give 0, and the next call that needs an array
// makes a new one.
void FontEngine::ReleaseSharedArrays()
{
    s_FreeRects.Clear();
    s_UsedRects.Clear();
    s_GlyphIndexes.Clear();
    s_GlyphStructsOut.Clear();
    s_Glyphs.Clear();
    s_PairAdjustments.Clear();
}
} // namespace NuvroEngine::TextCore::LowLevel

namespace
{
using NuvroEngine::TextCore::FaceInfo;
using NuvroEngine::TextCore::LowLevel::FontEngine;
using NuvroEngine::TextCore::LowLevel::GlyphLoadFlags;
using NuvroEngine::TextCore::LowLevel::GlyphMarshallingStruct;
using NuvroEngine::TextCore::LowLevel::GlyphPackingMode;
using NuvroEngine::TextCore::LowLevel::GlyphPairAdjustmentRecord;
using NuvroEngine::TextCore::LowLevel::GlyphRenderMode;
using NuvroEngine::TextCore::LowLevel::Ref;
constexpr const char* kTextCoreModule = "NuvroEngine.TextCoreModule.dll";
} // namespace

// Stored with the font assets that carry it, each of its sixteen numbers under a name of
// its own, in their order.
NUVRO_SCRIPT_STRUCT(FaceInfo, kTextCoreModule, "NuvroEngine.TextCore", "FaceInfo")
{
    // The position in this table decides which number a name refers to, so the order must follow
    // m_Numbers. A swapped pair would compile and exchange two values in the stored assets.
    static constexpr const char* kNumberNames[] = {
        "m_Scale",           "m_LineHeight",         "m_AscentLine",          "m_CapLine",
        "m_MeanLine",        "m_Baseline",           "m_DescentLine",         "m_SuperscriptOffset",
        "m_SuperscriptSize", "m_SubscriptOffset",    "m_SubscriptSize",       "m_UnderlineOffset",
        "m_UnderlineThickness", "m_StrikethroughOffset", "m_StrikethroughThickness", "m_TabWidth",
    };
    // Catches a name added or left out, but not a wrong order.
    static_assert(std::size(kNumberNames) == sizeof(FaceInfo::m_Numbers) / sizeof(float));
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_FamilyName", &FaceInfo::m_FamilyName);
    c.Field("m_StyleName", &FaceInfo::m_StyleName);
    const ScriptRuntime::Field& pointSize = c.Field("m_PointSize", &FaceInfo::m_PointSize);
    // The numbers lie where they lie in the record, counted from the point size's field.
    const int32_t first = pointSize.offset + int32_t(offsetof(FaceInfo, m_Numbers)) - int32_t(offsetof(FaceInfo, m_PointSize));
    for (size_t i = 0; i < std::size(kNumberNames); ++i)
        c.Builder().AddFieldAt(kNumberNames[i], ScriptRuntime::TypeOf<float>(), first + int32_t(i * sizeof(float)));
}
// The empty bodies register this type and the next two by name only, without fields.
NUVRO_SCRIPT_STRUCT(GlyphLoadFlags, kTextCoreModule, "NuvroEngine.TextCore.LowLevel", "GlyphLoadFlags") {}
NUVRO_SCRIPT_STRUCT(GlyphPackingMode, kTextCoreModule, "NuvroEngine.TextCore.LowLevel", "GlyphPackingMode") {}
NUVRO_SCRIPT_STRUCT(GlyphRenderMode, kTextCoreModule, "NuvroEngine.TextCore.LowLevel", "GlyphRenderMode") {}
// Each field is registered under its own member name, so renaming a member means changing the
// string as well.
NUVRO_SCRIPT_STRUCT(GlyphMarshallingStruct, kTextCoreModule, "NuvroEngine.TextCore.LowLevel", "GlyphMarshallingStruct")
{
    c.Field("m_Index", &GlyphMarshallingStruct::m_Index);
    c.Field("m_Metrics", &GlyphMarshallingStruct::m_Metrics);
    c.Field("m_GlyphRect", &GlyphMarshallingStruct::m_GlyphRect);
    c.Field("m_Scale", &GlyphMarshallingStruct::m_Scale);
    c.Field("m_AtlasIndex", &GlyphMarshallingStruct::m_AtlasIndex);
}
NUVRO_SCRIPT_CLASS(FontEngine, ScriptRuntime::Object, kTextCoreModule, "NuvroEngine.TextCore.LowLevel", "FontEngine")
{
    c.Method("InitializeFontEngine", &FontEngine::InitializeFontEngine);
    c.Method("LoadFontFace", &FontEngine::LoadFontFace);
    c.Method("GetFaceInfo", &FontEngine::GetFaceInfo);
    c.Method("GetGlyphIndex", &FontEngine::GetGlyphIndex);
    c.Method("TryGetGlyphWithUnicodeValue", &FontEngine::TryGetGlyphWithUnicodeValue);
    c.Method("TryGetGlyphWithIndexValue", &FontEngine::TryGetGlyphWithIndexValue);
    c.Method("TryPackGlyphInAtlas", &FontEngine::TryPackGlyphInAtlas);
    c.Method("TryAddGlyphToTexture", &FontEngine::TryAddGlyphToTexture);
    c.Method("RenderGlyphsToTexture", &FontEngine::RenderGlyphsToTexture);
    // The name is overloaded, so the cast is needed to choose which function's address is taken.
    // Both forms are registered under the same script name and differ in their parameters.
    c.Method("GetGlyphPairAdjustmentTable",
             static_cast<int32_t (*)(Ref<ScriptRuntime::Array<uint32_t>>, Ref<ScriptRuntime::Array<GlyphPairAdjustmentRecord>>, int32_t*)>(
                 &FontEngine::GetGlyphPairAdjustmentTable));
    c.Method("GetGlyphPairAdjustmentTable",
             static_cast<Ref<ScriptRuntime::Array<GlyphPairAdjustmentRecord>> (*)(Ref<ScriptRuntime::Array<uint32_t>>)>(&FontEngine::GetGlyphPairAdjustmentTable));
    c.Method("ResetAtlasTexture", &FontEngine::ResetAtlasTexture);
    // Parameters count from 0, so 7 is the glyph array, which is marked as an output. Adding a
    // parameter before it means changing this number.
    c.Method("TryAddGlyphsToTexture", &FontEngine::TryAddGlyphsToTexture).ParameterAttributes(7, ScriptRuntime::kParamOut);
}
