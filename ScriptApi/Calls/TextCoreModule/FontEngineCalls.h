/*
 * Lists the font engine's calls for loading a face, finding glyphs, packing them into an atlas and
 * drawing them to a texture. They are all static: no signature starts with an instance, so the C++
 * parameters match the script parameters one for one and in the same order. Enums cross as
 * int32_t, script arrays and textures as object pointers, and by-reference values as plain
 * pointers. Results come back as an int32_t code, a bool or a glyph index, with further output
 * through the pointers.
 */
#pragma once
// The internal calls of the script class NuvroEngine.TextCore.LowLevel.FontEngine.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_FONT_ENGINE_CALLS(X) \
    X(InitializeFontEngine_Internal, "()", int32_t(), FontEngine_InitializeFontEngine_Internal) \
    X(LoadFontFace_With_Size_FromFont_Internal, "(NuvroEngine.Font,System.Int32)", int32_t(ScriptRuntime::Object*, int32_t), FontEngine_LoadFontFace_With_Size_FromFont_Internal) \
    X(GetFaceInfo_Internal, "(NuvroEngine.TextCore.FaceInfo&)", int32_t(ScriptFaceInfo*), FontEngine_GetFaceInfo_Internal) \
    X(GetGlyphIndex, "(System.UInt32)", uint32_t(uint32_t), FontEngine_GetGlyphIndex) \
    X(TryGetGlyphWithUnicodeValue_Internal, "(System.UInt32,NuvroEngine.TextCore.LowLevel.GlyphLoadFlags,NuvroEngine.TextCore.LowLevel.GlyphMarshallingStruct&)", bool(uint32_t, int32_t, TextCore::GlyphMarshallingStruct*), FontEngine_TryGetGlyphWithUnicodeValue_Internal) \
    X(TryGetGlyphWithIndexValue_Internal, "(System.UInt32,NuvroEngine.TextCore.LowLevel.GlyphLoadFlags,NuvroEngine.TextCore.LowLevel.GlyphMarshallingStruct&)", bool(uint32_t, int32_t, TextCore::GlyphMarshallingStruct*), FontEngine_TryGetGlyphWithIndexValue_Internal) \
    X(TryPackGlyphInAtlas_Internal, "(NuvroEngine.TextCore.LowLevel.GlyphMarshallingStruct&,System.Int32,NuvroEngine.TextCore.LowLevel.GlyphPackingMode,NuvroEngine.TextCore.LowLevel.GlyphRenderMode,System.Int32,System.Int32,NuvroEngine.TextCore.GlyphRect[],System.Int32&,NuvroEngine.TextCore.GlyphRect[],System.Int32&)", bool(TextCore::GlyphMarshallingStruct*, int32_t, int32_t, int32_t, int32_t, int32_t, ScriptRuntime::Object*, int32_t*, ScriptRuntime::Object*, int32_t*), FontEngine_TryPackGlyphInAtlas_Internal) \
    X(RenderGlyphsToTexture_Internal, "(NuvroEngine.TextCore.LowLevel.GlyphMarshallingStruct[],System.Int32,System.Int32,NuvroEngine.TextCore.LowLevel.GlyphRenderMode,NuvroEngine.Texture2D)", int32_t(ScriptRuntime::Object*, int32_t, int32_t, int32_t, ScriptRuntime::Object*), FontEngine_RenderGlyphsToTexture_Internal) \
    X(TryAddGlyphToTexture_Internal, "(System.UInt32,System.Int32,NuvroEngine.TextCore.LowLevel.GlyphPackingMode,NuvroEngine.TextCore.GlyphRect[],System.Int32&,NuvroEngine.TextCore.GlyphRect[],System.Int32&,NuvroEngine.TextCore.LowLevel.GlyphRenderMode,NuvroEngine.Texture2D,NuvroEngine.TextCore.LowLevel.GlyphMarshallingStruct&)", bool(uint32_t, int32_t, int32_t, ScriptRuntime::Object*, int32_t*, ScriptRuntime::Object*, int32_t*, int32_t, ScriptRuntime::Object*, TextCore::GlyphMarshallingStruct*), FontEngine_TryAddGlyphToTexture_Internal) \
    X(TryAddGlyphsToTexture_Internal, "(System.UInt32[],System.Int32,NuvroEngine.TextCore.LowLevel.GlyphPackingMode,NuvroEngine.TextCore.GlyphRect[],System.Int32&,NuvroEngine.TextCore.GlyphRect[],System.Int32&,NuvroEngine.TextCore.LowLevel.GlyphRenderMode,NuvroEngine.Texture2D,NuvroEngine.TextCore.LowLevel.GlyphMarshallingStruct[],System.Int32&)", bool(ScriptRuntime::Object*, int32_t, int32_t, ScriptRuntime::Object*, int32_t*, ScriptRuntime::Object*, int32_t*, int32_t, ScriptRuntime::Object*, ScriptRuntime::Object*, int32_t*), FontEngine_TryAddGlyphsToTexture_Internal) \
    X(GetGlyphPairAdjustmentTable_Internal, "(System.UInt32[],NuvroEngine.TextCore.LowLevel.GlyphPairAdjustmentRecord[],System.Int32&)", int32_t(ScriptRuntime::Object*, ScriptRuntime::Object*, int32_t*), FontEngine_GetGlyphPairAdjustmentTable_Internal) \
    X(ResetAtlasTexture, "(NuvroEngine.Texture2D)", void(ScriptRuntime::Object*), FontEngine_ResetAtlasTexture)

// In the packing calls each GlyphRect array is followed by its own int32_t pointer, so the two
// arrays and two counters must stay paired in order; the types alone would not catch a swap of one
// pair with the other. TryAddGlyphsToTexture_Internal passes its glyphs as a script array with one
// more int32_t pointer after it, where the single-glyph call takes one GlyphMarshallingStruct
// pointer. That makes eleven parameters against ten.
NUVRO_SCRIPT_CALLS(FontEngineCalls, "NuvroEngine.TextCore.LowLevel.FontEngine", NUVRO_FONT_ENGINE_CALLS)
