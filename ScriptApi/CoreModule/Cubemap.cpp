#include "ScriptApi/CoreModule/Cubemap.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/CubemapArrayCalls.h"
#include "ScriptApi/Calls/CoreModule/CubemapCalls.h"
#include "ScriptApi/CoreModule/ScriptHostClasses.h"

namespace NuvroEngine
{
using Experimental::Rendering::FormatUsage;
using Experimental::Rendering::GraphicsFormat;
using Experimental::Rendering::GraphicsFormatUtility;
using Experimental::Rendering::TextureCreationFlags;

namespace
{
using ScriptRuntime::ScriptCall;
using CubePointer = ScriptRuntime::Object*;

ScriptCall<CubemapCalls::Internal_CreateImpl> s_CubemapCreate;
ScriptCall<CubemapArrayCalls::Internal_CreateImpl> s_CubemapArrayCreate;
ScriptCall<CubemapCalls::get_isReadable> s_CubemapIsReadable;
ScriptCall<CubemapArrayCalls::get_isReadable> s_CubemapArrayIsReadable;

[[noreturn]] void RaiseCubeCreationFailure(const char* message)
{
    ScriptRuntime::Raise(ScriptRuntime::CreateException(ScriptRuntime::ClassOf<NuvroException>(), message).Get());
}
} // namespace

void Cubemap::ctor(int32_t width, GraphicsFormat format, TextureCreationFlags flags)
{
    if (ValidateFormat(format, FormatUsage::Sample))
        Internal_Create(this, width, format, flags, 0);
}

void Cubemap::ctor(int32_t width, TextureFormat format, bool mipChain, intptr_t nativeTex)
{
    if (ValidateFormat(format))
        Internal_Create(this, width, GraphicsFormatUtility::GetGraphicsFormat(format, false), CreationFlagsFor(format, mipChain), nativeTex);
}

bool Cubemap::isReadable() { return s_CubemapIsReadable(this); }

void Cubemap::Internal_Create(Cubemap* mono, int32_t ext, GraphicsFormat format, TextureCreationFlags flags, intptr_t nativeTex)
{
    if (!s_CubemapCreate(mono, ext, static_cast<int32_t>(format), static_cast<int32_t>(flags), nativeTex))
        RaiseCubeCreationFailure("Failed to create cubemap texture because of invalid parameters.");
}

void CubemapArray::ctor(int32_t width, int32_t cubemapCount, GraphicsFormat format, TextureCreationFlags flags)
{
    if (ValidateFormat(format, FormatUsage::Sample))
        Internal_Create(this, width, cubemapCount, format, flags);
}

void CubemapArray::ctor(int32_t width, int32_t cubemapCount, TextureFormat format, bool mipChain, bool linear)
{
    if (ValidateFormat(format))
        Internal_Create(this, width, cubemapCount, GraphicsFormatUtility::GetGraphicsFormat(format, !linear), CreationFlagsFor(format, mipChain));
}

bool CubemapArray::isReadable() { return s_CubemapArrayIsReadable(this); }

void CubemapArray::Internal_Create(CubemapArray* mono, int32_t ext, int32_t count, GraphicsFormat format, TextureCreationFlags flags)
{
    if (!s_CubemapArrayCreate(mono, ext, count, static_cast<int32_t>(format), static_cast<int32_t>(flags)))
        RaiseCubeCreationFailure("Failed to create cubemap array texture because of invalid parameters.");
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::Cubemap, NuvroEngine::Texture, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Cubemap")
{
    c.Method("get_isReadable", &NuvroEngine::Cubemap::isReadable).Virtual();
}
NUVRO_SCRIPT_CLASS(NuvroEngine::CubemapArray, NuvroEngine::Texture, "NuvroEngine.CoreModule.dll", "NuvroEngine", "CubemapArray")
{
    c.Method("get_isReadable", &NuvroEngine::CubemapArray::isReadable).Virtual();
}
