#pragma once
// The GL and WebGL extensions the backend knows, as bit sets filled from the driver's
// extension list. Ids are positions in the name tables.

#include <cstddef>
#include <string_view>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

enum GLExtension : int
{
#define GLES_EXTENSION(name) k##name,
#include "Runtime/GfxDevice/opengles/ApiGLESExtensionNames.inc"
#undef GLES_EXTENSION
    kGLExtensionCount
};
static_assert(kGLExtensionCount == 145);

enum WebGLExtension : int
{
#define GLES_WEBGL_EXTENSION(name) kWebGL_##name,
#include "Runtime/GfxDevice/opengles/ApiGLESWebGLExtensionNames.inc"
#undef GLES_WEBGL_EXTENSION
    kWebGLExtensionCount
};
static_assert(kWebGLExtensionCount == 14);

const char* GetGLExtensionName(int id);
const char* GetWebGLExtensionName(int id);
// -1 when the name is not one of the table's.
int FindGLExtensionId(std::string_view name);

// Views into driver-owned strings; lives only while the layer starts.
typedef dynamic_array<std::string_view> GLExtensionNameList;

void ClearExtensionBits();
void ParseExtensionNames(const GLExtensionNameList& list);
bool HasGLExtension(int id);
bool HasWebGLExtension(int id);
// Sets one bit by name (tests and the capability overrides).
bool HasGLExtension(std::string_view name);

// Every name preceded by one blank, in list order.
core::string JoinExtensionNames(const GLExtensionNameList& list);
// Splits a blank-separated extension string into views of it.
void SplitExtensionString(const char* text, GLExtensionNameList& list);
