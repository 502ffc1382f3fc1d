/*
 * Carries font engine calls from script code to the native engine. A call turns script objects
 * into native pointers and script arrays into vectors, runs one engine function and copies changed
 * lists back with their counts. Glyph records passed by pointer go straight to the engine, while
 * the face record is converted field by field in both directions. A file-level object hands the
 * registration function to the scripting layer during static initialization.
 */
#include "Modules/TextCore/Bindings/TextCoreBindings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Modules/TextCore/FontEngine.h"
#include "Modules/TextRendering/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/TextCoreModule/FontEngineCalls.h"

namespace
{
using TextCore::FaceInfo;
using TextCore::GlyphMarshallingStruct;
using TextCore::GlyphPairAdjustmentRecord;
using TextCore::GlyphRect;
namespace Engine = TextCore::FontEngine;

constexpr const char* kTextCoreAssembly = "NuvroEngine.TextCoreModule.dll";

// The first `count` elements of the array; a count below 0 or beyond the array raises.
template<typename T>
std::vector<T> ElementsOf(ScriptingArrayPtr array, int32_t count, const char* name)
{
    const int32_t length = Scripting::GetArrayLength(array);
    // The check has to come before the vector is sized. A count of -1 cast to size_t would ask for
    // an enormous allocation, and a count of 3 on an array of 2 would read past its end.
    if (count < 0 || count > length)
        Scripting::RaiseArgumentException("%s count %d does not fit an array of %d.", name, count, length);
    std::vector<T> elements(static_cast<size_t>(count));
    // With a count of 0 the address of element 0 is not asked for, since an empty array has no
    // such element. The raw copy requires T to have the same layout as the script's element.
    if (count > 0)
        std::memcpy(elements.data(), Scripting::GetArrayElementAddress(array, 0, int(sizeof(T))), size_t(count) * sizeof(T));
    return elements;
}

// Copies the result back into the array, never past its end; false when it was cut.
template<typename T>
bool CopyBack(const std::vector<T>& elements, ScriptingArrayPtr array, const char* className, int32_t& written)
{
    // The element class is looked up by assembly, namespace and name. GlyphRect sits in another
    // script namespace than the other element types used here, so the name decides which one is
    // passed.
    Scripting::StructArrayToScripting(elements.data(), elements.size(), sizeof(T), array, kTextCoreAssembly,
                                      std::strcmp(className, "GlyphRect") == 0 ? "NuvroEngine.TextCore" : "NuvroEngine.TextCore.LowLevel", className);
    const size_t length = size_t(Scripting::GetArrayLength(array));
    // Two elements for an array of one give a count of 1 and false; three for an array of four
    // give 3 and true.
    written = int32_t(std::min(elements.size(), length));
    return elements.size() <= length;
}

int32_t FontEngine_InitializeFontEngine_Internal()
{
    return Engine::InitFontEngine();
}

int32_t FontEngine_LoadFontFace_With_Size_FromFont_Internal(ScriptingObjectPtr font, int32_t pointSize)
{
    // A null script object, or one without a native font, reaches the engine as a null pointer,
    // and the engine's result code reports it.
    return Engine::LoadFontFace(Scripting::GetNativeOrNull<TextRendering::Font>(font), pointSize);
}

// The sixteen numbers of the face record, in the script's field order.
float FaceInfo::* const kFaceInfoNumbers[16] = {
    &FaceInfo::scale,          &FaceInfo::lineHeight,        &FaceInfo::ascentLine,         &FaceInfo::capLine,
    &FaceInfo::meanLine,       &FaceInfo::baseline,          &FaceInfo::descentLine,        &FaceInfo::superscriptOffset,
    &FaceInfo::superscriptSize, &FaceInfo::subscriptOffset,  &FaceInfo::subscriptSize,      &FaceInfo::underlineOffset,
    &FaceInfo::underlineThickness, &FaceInfo::strikethroughOffset, &FaceInfo::strikethroughThickness, &FaceInfo::tabWidth,
};

int32_t FontEngine_GetFaceInfo_Internal(ScriptFaceInfo* script)
{
    FaceInfo info;
    // The record is read in full before the engine runs, so a field the engine does not write goes
    // back with the value it came with.
    info.familyName = ScriptStrings::ToCoreString(script->familyName);
    info.styleName = ScriptStrings::ToCoreString(script->styleName);
    info.pointSize = script->pointSize;
    // Both loops go through the same table, which keeps reading and writing in step. Another
    // metric would need a new table entry, both loop limits and the script's record changed
    // together.
    for (int i = 0; i < 16; ++i)
        info.*kFaceInfoNumbers[i] = script->numbers[i];
    const int32_t result = Engine::GetFaceInfo(info);
    // Whatever the result, the record comes back whole: fields the engine left keep their values.
    script->familyName = Scripting::NewStringWithLength(info.familyName.c_str(), int(info.familyName.size()));
    // Both names go back as newly made strings even when their text is unchanged, so the script
    // sees other string objects than it passed in.
    script->styleName = Scripting::NewStringWithLength(info.styleName.c_str(), int(info.styleName.size()));
    script->pointSize = info.pointSize;
    for (int i = 0; i < 16; ++i)
        script->numbers[i] = info.*kFaceInfoNumbers[i];
    return result;
}

uint32_t FontEngine_GetGlyphIndex(uint32_t code)
{
    return Engine::GetGlyphIndex(code);
}

bool FontEngine_TryGetGlyphWithUnicodeValue_Internal(uint32_t code, int32_t loadFlags, GlyphMarshallingStruct* glyph)
{
    // The engine fills the script's own record through the reference, so nothing has to be copied
    // back.
    return Engine::TryGetGlyphWithUnicodeValue(code, uint32_t(loadFlags), *glyph);
}

bool FontEngine_TryGetGlyphWithIndexValue_Internal(uint32_t index, int32_t loadFlags, GlyphMarshallingStruct* glyph)
{
    return Engine::TryGetGlyphWithIndexValue(index, uint32_t(loadFlags), *glyph);
}

bool FontEngine_TryPackGlyphInAtlas_Internal(GlyphMarshallingStruct* glyph, int32_t padding, int32_t packingMode, int32_t renderMode, int32_t atlasWidth,
                                             int32_t atlasHeight, ScriptingArrayPtr freeArray, int32_t* freeCount, ScriptingArrayPtr usedArray, int32_t* usedCount)
{
    // The arrays are fixed in size and may be only partly used: the separate count says how many
    // leading elements are live. As vectors the lists can grow during packing, even past what the
    // arrays hold.
    std::vector<GlyphRect> freeRects = ElementsOf<GlyphRect>(freeArray, *freeCount, "free");
    std::vector<GlyphRect> usedRects = ElementsOf<GlyphRect>(usedArray, *usedCount, "used");
    bool result = Engine::TryPackGlyph(*glyph, padding, packingMode, renderMode, atlasWidth, atlasHeight, freeRects, usedRects);
    // CopyBack stands on the left of && so that it runs even after a failed pack. The other way
    // round, a false result would skip the copy and leave the script with old rectangles and an
    // old count. False can therefore also mean that the glyph was placed but a list did not fit
    // its array.
    result = CopyBack(freeRects, freeArray, "GlyphRect", *freeCount) && result;
    result = CopyBack(usedRects, usedArray, "GlyphRect", *usedCount) && result;
    return result;
}

int32_t FontEngine_RenderGlyphsToTexture_Internal(ScriptingArrayPtr glyphArray, int32_t count, int32_t padding, int32_t renderMode, ScriptingObjectPtr texture)
{
    const std::vector<GlyphMarshallingStruct> glyphs = ElementsOf<GlyphMarshallingStruct>(glyphArray, count, "glyph");
    // The engine gets a bare pointer and the count; ElementsOf has already checked that count
    // against the array.
    const int32_t result = Engine::RenderGlyphsToTexture(glyphs.data(), count, padding, renderMode, Scripting::GetNativeOrNull<Texture2D>(texture));
    int32_t written = 0;
    CopyBack(glyphs, glyphArray, "GlyphMarshallingStruct", written);
    return result;
}

bool FontEngine_TryAddGlyphToTexture_Internal(uint32_t index, int32_t padding, int32_t packingMode, ScriptingArrayPtr freeArray, int32_t* freeCount,
                                              ScriptingArrayPtr usedArray, int32_t* usedCount, int32_t renderMode, ScriptingObjectPtr texture,
                                              GlyphMarshallingStruct* glyph)
{
    std::vector<GlyphRect> freeRects = ElementsOf<GlyphRect>(freeArray, *freeCount, "free");
    std::vector<GlyphRect> usedRects = ElementsOf<GlyphRect>(usedArray, *usedCount, "used");
    bool result = Engine::TryAddGlyphToTexture(index, padding, packingMode, freeRects, usedRects, renderMode, Scripting::GetNativeOrNull<Texture2D>(texture), *glyph);
    // As in packing, both lists are written back whatever the engine answered, and a cut list
    // turns the result to false.
    result = CopyBack(freeRects, freeArray, "GlyphRect", *freeCount) && result;
    result = CopyBack(usedRects, usedArray, "GlyphRect", *usedCount) && result;
    return result;
}

bool FontEngine_TryAddGlyphsToTexture_Internal(ScriptingArrayPtr indexArray, int32_t padding, int32_t packingMode, ScriptingArrayPtr freeArray,
                                               int32_t* freeCount, ScriptingArrayPtr usedArray, int32_t* usedCount, int32_t renderMode,
                                               ScriptingObjectPtr texture, ScriptingArrayPtr glyphArray, int32_t* glyphCount)
{
    // glyphCount works both ways: here it is the number of indexes to read, and at the end it
    // becomes the number of glyph records written.
    const std::vector<uint32_t> indexes = ElementsOf<uint32_t>(indexArray, *glyphCount, "glyph");
    std::vector<GlyphRect> freeRects = ElementsOf<GlyphRect>(freeArray, *freeCount, "free");
    std::vector<GlyphRect> usedRects = ElementsOf<GlyphRect>(usedArray, *usedCount, "used");
    std::vector<GlyphMarshallingStruct> glyphs;
    bool result = Engine::TryAddGlyphsToTexture(indexes, padding, packingMode, freeRects, usedRects, renderMode, Scripting::GetNativeOrNull<Texture2D>(texture), glyphs);
    result = CopyBack(freeRects, freeArray, "GlyphRect", *freeCount) && result;
    result = CopyBack(usedRects, usedArray, "GlyphRect", *usedCount) && result;
    // The glyph array sets its own limit, apart from the index array. Six glyphs for an array of
    // four leave a count of 4 and make the result false.
    result = CopyBack(glyphs, glyphArray, "GlyphMarshallingStruct", *glyphCount) && result;
    return result;
}

int32_t FontEngine_GetGlyphPairAdjustmentTable_Internal(ScriptingArrayPtr indexArray, ScriptingArrayPtr recordArray, int32_t* recordCount)
{
    // No count comes with the indexes, so the whole array is used.
    const std::vector<uint32_t> indexes = ElementsOf<uint32_t>(indexArray, Scripting::GetArrayLength(indexArray), "glyph");
    std::vector<GlyphPairAdjustmentRecord> records;
    const int32_t result = Engine::GetGlyphPairAdjustmentTable(indexes.data(), int32_t(indexes.size()), records);
    // Runs whatever the result code is, so recordCount is replaced even when there are no records:
    // 3 on entry becomes 0.
    CopyBack(records, recordArray, "GlyphPairAdjustmentRecord", *recordCount);
    return result;
}

void FontEngine_ResetAtlasTexture(ScriptingObjectPtr texture)
{
    Engine::ResetAtlasTexture(Scripting::GetNativeOrNull<Texture2D>(texture));
}


// Its constructor passes on only the address of the function. The calls themselves are registered
// when that function is run.
struct TextCoreCallsRegistrar
{
    TextCoreCallsRegistrar() { AddInternalCallRegistrar(&RegisterTextCoreInternalCalls); }
} s_TextCoreCallsRegistrar;
} // namespace

// Declared in the header and outside the unnamed namespace, so it can also be called directly
// where the registrar list is not run.
void RegisterTextCoreInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(FontEngineCalls, NUVRO_FONT_ENGINE_CALLS);
}
