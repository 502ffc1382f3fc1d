#include "ScriptApi/TextCoreModule/FontEngine.h"

#include <algorithm>
#include <climits>
#include <bit>
#include <cstddef>
#include <iterator>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/TextCoreModule/FontEngineCalls.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/TextRenderingModule/Font.h"

// The engine's forms of the glyph record and the face record; the script side names
// them only, its own records share their layout.
namespace TextCore
{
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

// The arrays the calls' lists travel in, kept between calls for one run of the runtime: a
// stopped run frees them with every other object, so the next run forgets them untouched.
struct SharedArrays
{
    // The two arrays the packing call's rectangle lists travel in.
    Ref<ScriptRuntime::Array<GlyphRect>> freeRects;
    Ref<ScriptRuntime::Array<GlyphRect>> usedRects;
    // The arrays the glyph-list call's indexes, engine records and glyphs travel in.
    Ref<ScriptRuntime::Array<uint32_t>> glyphIndexes;
    Ref<ScriptRuntime::Array<GlyphMarshallingStruct>> glyphStructsOut;
    Ref<ScriptRuntime::Array<Ref<Glyph>>> glyphs;
    Ref<ScriptRuntime::Array<GlyphPairAdjustmentRecord>> pairAdjustments;
    uint64_t generation = 0;

    ~SharedArrays() { ForgetAnEarlierRun(); }
    void ForgetAnEarlierRun()
    {
        const uint64_t current = ScriptRuntime::RuntimeGeneration();
        if (generation == current)
            return;
        (void)freeRects.Detach();
        (void)usedRects.Detach();
        (void)glyphIndexes.Detach();
        (void)glyphStructsOut.Detach();
        (void)glyphs.Detach();
        (void)pairAdjustments.Detach();
        generation = current;
    }
};
SharedArrays s_SharedArrays;

SharedArrays& Shared()
{
    s_SharedArrays.ForgetAnEarlierRun();
    return s_SharedArrays;
}

constexpr int32_t kInitialBufferLength = 16;

int32_t GrownLength(int32_t needed)
{
    return int32_t(std::bit_ceil(uint32_t(needed + 1)));
}

// A buffer of at least `needed` elements: made at 16 on first use, replaced (not copied)
// by one of the next power of two above the need when it is shorter.
template<typename T>
void EnsureBuffer(Ref<ScriptRuntime::Array<T>>& buffer, int32_t needed)
{
    if (buffer.Get() == nullptr)
        buffer = ScriptRuntime::NewArray<T>(kInitialBufferLength);
    if (buffer->Length() < needed)
        buffer = ScriptRuntime::NewArray<T>(GrownLength(needed));
}

EngineGlyph* AsEngine(GlyphMarshallingStruct* glyph)
{
    return reinterpret_cast<EngineGlyph*>(glyph);
}

// Copies both lists into the shared arrays, first making both NextPowerOfTwo(total + 1)
// long when either is shorter than the lists' total.
void PrepareSharedArrays(System::Collections::Generic::List<GlyphRect>& freeRects, System::Collections::Generic::List<GlyphRect>& usedRects)
{
    SharedArrays& shared = Shared();
    const int32_t total = freeRects.Count() + usedRects.Count();
    if (shared.freeRects.Get() == nullptr || shared.usedRects.Get() == nullptr || shared.freeRects->Length() < total || shared.usedRects->Length() < total)
    {
        const int32_t length = int32_t(std::bit_ceil(uint32_t(total + 1)));
        shared.freeRects = ScriptRuntime::NewArray<GlyphRect>(length);
        shared.usedRects = ScriptRuntime::NewArray<GlyphRect>(length);
    }
    for (int32_t i = 0; i < freeRects.Count(); ++i)
        (*shared.freeRects)[i] = freeRects[i];
    for (int32_t i = 0; i < usedRects.Count(); ++i)
        (*shared.usedRects)[i] = usedRects[i];
}

// The rectangle arrays for a call that needs `needed` elements in each: both replaced
// together when either is shorter.
void EnsureRectBuffers(int32_t needed)
{
    SharedArrays& shared = Shared();
    if (shared.freeRects.Get() == nullptr || shared.usedRects.Get() == nullptr)
    {
        shared.freeRects = ScriptRuntime::NewArray<GlyphRect>(kInitialBufferLength);
        shared.usedRects = ScriptRuntime::NewArray<GlyphRect>(kInitialBufferLength);
    }
    if (shared.freeRects->Length() < needed || shared.usedRects->Length() < needed)
    {
        shared.freeRects = ScriptRuntime::NewArray<GlyphRect>(GrownLength(needed));
        shared.usedRects = ScriptRuntime::NewArray<GlyphRect>(GrownLength(needed));
    }
}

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

bool FontEngine::TryGetGlyphWithUnicodeValue(uint32_t unicode, GlyphLoadFlags flags, GlyphMarshallingStruct* glyph)
{
    return s_TryGetGlyphWithUnicodeValue(unicode, int32_t(flags), AsEngine(glyph));
}

bool FontEngine::TryGetGlyphWithIndexValue(uint32_t glyphIndex, GlyphLoadFlags flags, GlyphMarshallingStruct* glyph)
{
    return s_TryGetGlyphWithIndexValue(glyphIndex, int32_t(flags), AsEngine(glyph));
}

bool FontEngine::TryPackGlyphInAtlas(GlyphMarshallingStruct* glyph, int32_t padding, GlyphPackingMode packingMode, GlyphRenderMode renderMode,
                                     int32_t width, int32_t height, Ref<List<GlyphRect>> freeRects, Ref<List<GlyphRect>> usedRects)
{
    SharedArrays& shared = Shared();
    if (freeRects.Get() == nullptr || usedRects.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    PrepareSharedArrays(*freeRects, *usedRects);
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

bool FontEngine::TryAddGlyphToTexture(uint32_t glyphIndex, int32_t padding, GlyphPackingMode packingMode, Ref<List<GlyphRect>> freeRects,
                                      Ref<List<GlyphRect>> usedRects, GlyphRenderMode renderMode, Ref<Texture2D> texture, GlyphMarshallingStruct* glyph)
{
    SharedArrays& shared = Shared();
    if (freeRects.Get() == nullptr || usedRects.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    PrepareSharedArrays(*freeRects, *usedRects);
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

bool FontEngine::TryAddGlyphsToTexture(Ref<List<uint32_t>> glyphIndexes, int32_t padding, GlyphPackingMode packingMode, Ref<List<GlyphRect>> freeRects,
                                       Ref<List<GlyphRect>> usedRects, GlyphRenderMode renderMode, Ref<Texture2D> texture,
                                       Ref<ScriptRuntime::Array<Ref<Glyph>>>* glyphs)
{
    SharedArrays& shared = Shared();
    if (glyphs != nullptr)
        *glyphs = nullptr;
    if (glyphIndexes.Get() == nullptr || glyphIndexes->Count() == 0)
        return false;
    if (freeRects.Get() == nullptr || usedRects.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const int32_t indexCount = glyphIndexes->Count();
    const int32_t freeCount = freeRects->Count();
    const int32_t usedCount = usedRects->Count();
    EnsureRectBuffers(freeCount + usedCount + indexCount);
    EnsureBuffer(shared.glyphIndexes, indexCount);
    EnsureBuffer(shared.glyphStructsOut, indexCount);
    for (int32_t i = 0; i < indexCount; ++i)
        (*shared.glyphIndexes)[i] = (*glyphIndexes)[i];
    for (int32_t i = 0; i < freeCount; ++i)
        (*shared.freeRects)[i] = (*freeRects)[i];
    for (int32_t i = 0; i < usedCount; ++i)
        (*shared.usedRects)[i] = (*usedRects)[i];

    int32_t newFree = freeCount;
    int32_t newUsed = usedCount;
    int32_t added = indexCount;
    const bool result = s_TryAddGlyphsToTexture(shared.glyphIndexes.Get(), padding, int32_t(packingMode), shared.freeRects.Get(), &newFree, shared.usedRects.Get(),
                                                &newUsed, int32_t(renderMode), texture.Get(), shared.glyphStructsOut.Get(), &added);
    // The counts come back from the engine: only what the arrays hold is read.
    added = std::clamp(added, 0, shared.glyphStructsOut->Length());
    EnsureBuffer(shared.glyphs, 0);
    if (shared.glyphs->Length() <= added)
        shared.glyphs = ScriptRuntime::NewArray<Ref<Glyph>>(GrownLength(added));
    (*shared.glyphs)[added] = nullptr;
    for (int32_t i = 0; i < added; ++i)
    {
        const GlyphMarshallingStruct& record = (*shared.glyphStructsOut)[i];
        (*shared.glyphs)[i] = ScriptRuntime::New<Glyph>(record.m_Index, record.m_Metrics, record.m_GlyphRect, record.m_Scale, record.m_AtlasIndex);
    }
    FillList(*freeRects, *shared.freeRects, newFree);
    FillList(*usedRects, *shared.usedRects, newUsed);
    if (glyphs != nullptr)
        *glyphs = shared.glyphs;
    return result;
}

int32_t FontEngine::RenderGlyphsToTexture(Ref<ScriptRuntime::Array<GlyphMarshallingStruct>> glyphs, int32_t count, int32_t padding,
                                          GlyphRenderMode renderMode, Ref<Texture2D> texture)
{
    return s_RenderGlyphsToTexture(glyphs.Get(), count, padding, int32_t(renderMode), texture.Get());
}

int32_t FontEngine::GetGlyphPairAdjustmentTable(Ref<ScriptRuntime::Array<uint32_t>> glyphIndexes,
                                                Ref<ScriptRuntime::Array<GlyphPairAdjustmentRecord>> records, int32_t* count)
{
    return s_GetGlyphPairAdjustmentTable(glyphIndexes.Get(), records.Get(), count);
}

Ref<ScriptRuntime::Array<GlyphPairAdjustmentRecord>> FontEngine::GetGlyphPairAdjustmentTable(Ref<ScriptRuntime::Array<uint32_t>> glyphIndexes)
{
    SharedArrays& shared = Shared();
    if (glyphIndexes.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const int64_t glyphCount = glyphIndexes->Length();
    const int64_t needed = glyphCount * glyphCount;
    if (needed > INT32_MAX)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentOutOfRangeException", "Too many glyphs for a pair adjustment table.");
    if (shared.pairAdjustments.Get() == nullptr || shared.pairAdjustments->Length() < needed)
        shared.pairAdjustments = ScriptRuntime::NewArray<GlyphPairAdjustmentRecord>(int32_t(needed));
    int32_t found = 0;
    if (s_GetGlyphPairAdjustmentTable(glyphIndexes.Get(), shared.pairAdjustments.Get(), &found) != 0)
        return nullptr;
    // The count comes back from the engine: only what the buffer holds is read.
    found = std::clamp(found, 0, shared.pairAdjustments->Length());
    Ref<ScriptRuntime::Array<GlyphPairAdjustmentRecord>> records = ScriptRuntime::NewArray<GlyphPairAdjustmentRecord>(found);
    for (int32_t i = 0; i < found; ++i)
        (*records)[i] = (*shared.pairAdjustments)[i];
    return records;
}

void FontEngine::ResetAtlasTexture(Ref<Texture2D> texture)
{
    s_ResetAtlasTexture(texture.Get());
}

int32_t FontEngine::SharedRectArrayLength()
{
    SharedArrays& shared = Shared();
    return shared.freeRects.Get() != nullptr ? shared.freeRects->Length() : 0;
}

int32_t FontEngine::SharedPairArrayLength()
{
    SharedArrays& shared = Shared();
    return shared.pairAdjustments.Get() != nullptr ? shared.pairAdjustments->Length() : 0;
}

int32_t FontEngine::SharedGlyphArrayLength()
{
    SharedArrays& shared = Shared();
    return shared.glyphs.Get() != nullptr ? shared.glyphs->Length() : 0;
}

void FontEngine::ReleaseSharedArrays()
{
    SharedArrays& shared = Shared();
    shared.freeRects = nullptr;
    shared.usedRects = nullptr;
    shared.glyphIndexes = nullptr;
    shared.glyphStructsOut = nullptr;
    shared.glyphs = nullptr;
    shared.pairAdjustments = nullptr;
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
    static constexpr const char* kNumberNames[] = {
        "m_Scale",           "m_LineHeight",         "m_AscentLine",          "m_CapLine",
        "m_MeanLine",        "m_Baseline",           "m_DescentLine",         "m_SuperscriptOffset",
        "m_SuperscriptSize", "m_SubscriptOffset",    "m_SubscriptSize",       "m_UnderlineOffset",
        "m_UnderlineThickness", "m_StrikethroughOffset", "m_StrikethroughThickness", "m_TabWidth",
    };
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
NUVRO_SCRIPT_STRUCT(GlyphLoadFlags, kTextCoreModule, "NuvroEngine.TextCore.LowLevel", "GlyphLoadFlags") {}
NUVRO_SCRIPT_STRUCT(GlyphPackingMode, kTextCoreModule, "NuvroEngine.TextCore.LowLevel", "GlyphPackingMode") {}
NUVRO_SCRIPT_STRUCT(GlyphRenderMode, kTextCoreModule, "NuvroEngine.TextCore.LowLevel", "GlyphRenderMode") {}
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
    c.Method("GetGlyphPairAdjustmentTable",
             static_cast<int32_t (*)(Ref<ScriptRuntime::Array<uint32_t>>, Ref<ScriptRuntime::Array<GlyphPairAdjustmentRecord>>, int32_t*)>(
                 &FontEngine::GetGlyphPairAdjustmentTable));
    c.Method("GetGlyphPairAdjustmentTable",
             static_cast<Ref<ScriptRuntime::Array<GlyphPairAdjustmentRecord>> (*)(Ref<ScriptRuntime::Array<uint32_t>>)>(&FontEngine::GetGlyphPairAdjustmentTable));
    c.Method("ResetAtlasTexture", &FontEngine::ResetAtlasTexture);
    c.Method("TryAddGlyphsToTexture", &FontEngine::TryAddGlyphsToTexture).ParameterAttributes(7, ScriptRuntime::kParamOut);
}
