/*
 * Forwards both script overloads of LoadImage to one bound engine call and registers the class
 * with the script runtime. The shorter overload goes through the longer one, so the references are
 * unwrapped in a single place.
 */
#include "ScriptApi/ImageConversionModule/ImageConversion.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/ImageConversionModule/ImageConversionCalls.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace NuvroEngine
{
namespace
{
ScriptRuntime::ScriptCall<ImageConversionCalls::LoadImage> s_LoadImage;
} // namespace

bool ImageConversion::LoadImage(Ref<Texture2D> tex, Ref<ScriptRuntime::Array<uint8_t>> data, bool markNonReadable)
{
    return s_LoadImage(tex.Get(), data.Get(), markNonReadable);
}

bool ImageConversion::LoadImage(Ref<Texture2D> tex, Ref<ScriptRuntime::Array<uint8_t>> data)
{
    return LoadImage(tex, data, false);
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::ImageConversion, ScriptRuntime::Object, "NuvroEngine.ImageConversionModule.dll", "NuvroEngine", "ImageConversion")
{
    // The cast picks the overload with three parameters, because the bare name is ambiguous; the
    // shorter overload is not registered.
    c.Method("LoadImage", static_cast<bool (*)(ScriptRuntime::Ref<NuvroEngine::Texture2D>, ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>>, bool)>(
                              &NuvroEngine::ImageConversion::LoadImage));
}
