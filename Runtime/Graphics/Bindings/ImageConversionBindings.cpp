/*
 * Copies the encoded bytes of a script array into native memory and decodes that copy into an
 * existing texture. The texture is checked before the array, so a call missing both raises the
 * error for "tex". The format the texture has before the load decides whether compression is asked
 * for.
 */
#include "Runtime/Graphics/Bindings/ImageConversionBindings.h"

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/ImageConversionModule/ImageConversionCalls.h"

namespace
{
bool ImageConversion_LoadImage(ScriptingObjectPtr tex, ScriptingArrayPtr data, bool markNonReadable)
{
    Object* native = tex != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(tex)) : nullptr;
    // Objects of other kinds count as missing too, since the cast below needs a Texture2D.
    if (native == nullptr || !native->IsDerivedFrom(Texture2D::GetTypeStatic()))
        Scripting::RaiseException(Scripting::CreateArgumentNullException("tex"));
    if (data == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("data"));
    Texture2D& texture = *static_cast<Texture2D*>(native);
    // The script array may move or change during the load: decode from a copy.
    const ScriptRuntime::ArrayObject& array = *static_cast<const ScriptRuntime::ArrayObject*>(data);
    const uint8_t* bytes = static_cast<const uint8_t*>(array.Data());
    // A length of 0 or less gives an empty copy, which goes on as null with size 0.
    const std::vector<uint8_t> copy(bytes, bytes + (array.Length() > 0 ? array.Length() : 0));
    const bool compress = IsCompressedImageLoadFormat(texture.GetTextureFormat());
    return LoadImageIntoTexture(texture, copy.empty() ? nullptr : copy.data(), copy.size(), compress, markNonReadable);
}

}  // namespace

void RegisterImageConversionInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(ImageConversionCalls, NUVRO_IMAGE_CONVERSION_CALLS);
}
