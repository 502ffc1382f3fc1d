#pragma once
// The internal calls of the script class NuvroEngine.ImageConversion.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_IMAGE_CONVERSION_CALLS(X) \
    X(LoadImage, "(NuvroEngine.Texture2D,System.Byte[],System.Boolean)", bool(ScriptRuntime::Object*, ScriptRuntime::Object*, bool), ImageConversion_LoadImage)

NUVRO_SCRIPT_CALLS(ImageConversionCalls, "NuvroEngine.ImageConversion", NUVRO_IMAGE_CONVERSION_CALLS)
