#pragma once
// Decodes PNG or JPEG file data into a texture, which takes the image's size; data that
// is neither leaves the engine's 8 x 8 placeholder in the texture and returns false.
// With markNonReadable the texture keeps no CPU copy after the upload.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;
class Texture2D;

class ImageConversion : public ScriptRuntime::Object
{
public:
    static bool LoadImage(Ref<Texture2D> tex, Ref<ScriptRuntime::Array<uint8_t>> data, bool markNonReadable);
    static bool LoadImage(Ref<Texture2D> tex, Ref<ScriptRuntime::Array<uint8_t>> data);
};
} // namespace NuvroEngine
