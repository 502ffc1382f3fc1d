/*
 * Puts script render textures on top of the engine's calls. A constructor checks its input,
 * creates the engine object and only then sets single properties or a whole descriptor, while
 * temporary textures are requested with a descriptor that is filled in and checked here. The
 * script descriptor is handed to the engine by address, so the two layouts have to agree. Its
 * depth is stored as an index into a small table, not as a bit count, and the accessors convert
 * between the two.
 */
#include "ScriptApi/CoreModule/RenderTexture.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/RenderTextureCalls.h"
#include "ScriptApi/CoreModule/QualitySettings.h"

// The engine's descriptor, which the script descriptor stands for.
struct RenderTextureDesc;

namespace NuvroEngine
{
using Experimental::Rendering::FormatUsage;
using Experimental::Rendering::GraphicsFormat;
using Experimental::Rendering::GraphicsFormatUtility;

namespace
{
using ScriptRuntime::ScriptCall;
using TexturePointer = ScriptRuntime::Object*;

// The members below go straight through these calls and cache nothing, so each property read asks
// the engine again.
ScriptCall<RenderTextureCalls::get_width> s_RenderTextureGetWidth;
ScriptCall<RenderTextureCalls::get_height> s_RenderTextureGetHeight;
ScriptCall<RenderTextureCalls::set_width> s_RenderTextureSetWidth;
ScriptCall<RenderTextureCalls::set_height> s_RenderTextureSetHeight;
ScriptCall<RenderTextureCalls::set_depth> s_RenderTextureSetDepth;
ScriptCall<RenderTextureCalls::set_format> s_RenderTextureSetFormat;
ScriptCall<RenderTextureCalls::set_useMipMap> s_RenderTextureSetUseMipMap;
ScriptCall<RenderTextureCalls::SetSRGBReadWrite> s_RenderTextureSetSRGB;
ScriptCall<RenderTextureCalls::GetActive> s_RenderTextureGetActive;
ScriptCall<RenderTextureCalls::SetActive> s_RenderTextureSetActive;
ScriptCall<RenderTextureCalls::GetDescriptor_Injected> s_RenderTextureGetDescriptor;
ScriptCall<RenderTextureCalls::SetRenderTextureDescriptor_Injected> s_RenderTextureSetDescriptor;
ScriptCall<RenderTextureCalls::Create> s_RenderTextureCreate;
ScriptCall<RenderTextureCalls::DiscardContents> s_RenderTextureDiscardContents;
ScriptCall<RenderTextureCalls::Internal_Create> s_RenderTextureInternalCreate;
ScriptCall<RenderTextureCalls::GetTemporary_Internal_Injected> s_RenderTextureGetTemporary;
ScriptCall<RenderTextureCalls::ReleaseTemporary> s_RenderTextureReleaseTemporary;

// Indexed by depthFormat: 0 gives 0 bits, 1 gives 16 and 2 gives 24. A new entry also needs a
// matching step in set_depthBufferBits and in the validation.
constexpr int32_t kDepthBitsTable[] = {0, 16, 24};

// The cast to ArgumentException relies on the class name passed to CreateCorlibException, so the
// two have to change together. The parameter name is stored separately from the message.
[[noreturn]] void RaiseDescriptorError(const char* message, const char* parameter)
{
    Ref<System::Exception> exception = ScriptRuntime::CreateCorlibException("System", "ArgumentException", message);
    static_cast<System::ArgumentException*>(exception.Get())->m_ParamName = System::String::New(parameter);
    ScriptRuntime::Raise(exception.Get());
}

// Only the pointer type changes and nothing is copied, so the fields of RenderTextureDescriptor
// have to keep the order and sizes the engine expects.
const RenderTextureDesc* AsEngineDesc(const RenderTextureDescriptor* desc)
{
    return reinterpret_cast<const RenderTextureDesc*>(desc);
}

// The cast is unchecked; pass only the result of an engine call that returns a render texture.
Ref<RenderTexture> AsRenderTexture(ScriptRuntime::Object* object)
{
    return Ref<RenderTexture>(static_cast<RenderTexture*>(object));
}

constexpr int32_t kColorSpaceLinear = 1;
} // namespace

int32_t RenderTextureDescriptor::depthBufferBits() const
{
    // depthFormat is a plain field that scripts can reach, so it may hold a value outside the
    // table.
    if (depthFormat < 0 || depthFormat >= int32_t(sizeof(kDepthBitsTable) / sizeof(kDepthBitsTable[0])))
        ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    return kDepthBitsTable[depthFormat];
}

// Rounds up to the next supported size and caps at 24 bits. For example 10 is stored as index 1
// and reads back as 16, while 32 is stored as index 2 and reads back as 24. Zero and negative
// counts mean no depth buffer.
void RenderTextureDescriptor::set_depthBufferBits(int32_t bits)
{
    depthFormat = bits <= 0 ? 0 : bits <= 16 ? 1 : 2;
}

// Raises for the first field that fails, in the order below. A descriptor left at zero therefore
// fails on its width.
void RenderTexture::ValidateRenderTextureDesc(const RenderTextureDescriptor& desc)
{
    if (desc.width <= 0)
        RaiseDescriptorError("A render texture's width must be above zero.", "desc.width");
    if (desc.height <= 0)
        RaiseDescriptorError("A render texture's height must be above zero.", "desc.height");
    if (desc.volumeDepth <= 0)
        RaiseDescriptorError("A render texture's volume depth must be above zero.", "desc.volumeDepth");
    // Zero is refused as well, so a caller filling in a zeroed descriptor has to set at least 1.
    if (desc.antiAliasing != 1 && desc.antiAliasing != 2 && desc.antiAliasing != 4 && desc.antiAliasing != 8)
        RaiseDescriptorError("A render texture takes 1, 2, 4 or 8 samples per pixel.", "desc.antiAliasing");
    // An index outside the table raises IndexOutOfRangeException from this call, not the
    // ArgumentException used for the other fields.
    const int32_t depthBits = desc.depthBufferBits();
    if (depthBits != 0 && depthBits != 16 && depthBits != 24)
        RaiseDescriptorError("A render texture's depth buffer has 0, 16 or 24 bits.", "desc.depthBufferBits");
}

void RenderTexture::ctor(RenderTextureDescriptor desc)
{
    // Comes before the engine object is created, so a refused descriptor leaves none behind.
    ValidateRenderTextureDesc(desc);
    s_RenderTextureInternalCreate(this);
    SetRenderTextureDescriptor(desc);
}

void RenderTexture::ctor(RenderTexture* textureToCopy)
{
    // Has to precede the descriptor() call below, which needs a texture to read from.
    if (textureToCopy == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("textureToCopy").Get());
    ValidateRenderTextureDesc(textureToCopy->descriptor());
    s_RenderTextureInternalCreate(this);
    SetRenderTextureDescriptor(textureToCopy->descriptor());
}

void RenderTexture::ctor(int32_t width, int32_t height, int32_t depth, GraphicsFormat format)
{
    // A refused format ends the constructor quietly: no engine object is created and none of the
    // setters run.
    if (!ValidateFormat(format, FormatUsage::Render))
        return;
    // The setters below act on the engine object, so it has to exist first.
    s_RenderTextureInternalCreate(this);
    set_width(width);
    set_height(height);
    set_depth(depth);
    // A GraphicsFormat carries both the format and whether it is sRGB, while the engine takes
    // these separately, so it is split over two calls.
    set_format(GraphicsFormatUtility::GetRenderTextureFormat(format));
    SetSRGBReadWrite(GraphicsFormatUtility::IsSRGBFormat(format));
}

void RenderTexture::ctor(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format, RenderTextureReadWrite readWrite)
{
    if (!ValidateFormat(format))
        return;
    s_RenderTextureInternalCreate(this);
    set_width(width);
    set_height(height);
    set_depth(depth);
    set_format(format);
    const bool linearSpace = QualitySettings::activeColorSpace() == kColorSpaceLinear;
    // An explicit sRGB request turns conversion on in either colour space, and Linear never does.
    // Default follows the project: on when the active space is linear, off otherwise.
    SetSRGBReadWrite((readWrite == RenderTextureReadWrite::Default && linearSpace) || readWrite == RenderTextureReadWrite::sRGB);
}

void RenderTexture::ctor(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format)
{
    ctor(width, height, depth, format, RenderTextureReadWrite::Default);
}

void RenderTexture::ctor(int32_t width, int32_t height, int32_t depth)
{
    ctor(width, height, depth, RenderTextureFormat::Default, RenderTextureReadWrite::Default);
}

int32_t RenderTexture::width() { return s_RenderTextureGetWidth(this); }
int32_t RenderTexture::height() { return s_RenderTextureGetHeight(this); }
void RenderTexture::set_width(int32_t value) { s_RenderTextureSetWidth(this, value); }
void RenderTexture::set_height(int32_t value) { s_RenderTextureSetHeight(this, value); }
// Takes a bit count and passes it on unrounded, unlike the descriptor, which stores a table index.
void RenderTexture::set_depth(int32_t bits) { s_RenderTextureSetDepth(this, bits); }
void RenderTexture::set_format(RenderTextureFormat format) { s_RenderTextureSetFormat(this, static_cast<int32_t>(format)); }
void RenderTexture::set_useMipMap(bool value) { s_RenderTextureSetUseMipMap(this, value); }
void RenderTexture::SetSRGBReadWrite(bool sRGB) { s_RenderTextureSetSRGB(this, sRGB); }
bool RenderTexture::Create() { return s_RenderTextureCreate(this); }
void RenderTexture::DiscardContents() { DiscardContents(true, true); }
void RenderTexture::DiscardContents(bool discardColor, bool discardDepth) { s_RenderTextureDiscardContents(this, discardColor, discardDepth); }

RenderTextureDescriptor RenderTexture::descriptor()
{
    // Zeroed first, then filled in by the engine through the pointer.
    RenderTextureDescriptor desc{};
    s_RenderTextureGetDescriptor(this, reinterpret_cast<RenderTextureDesc*>(&desc));
    return desc;
}

void RenderTexture::SetRenderTextureDescriptor(const RenderTextureDescriptor& desc)
{
    s_RenderTextureSetDescriptor(this, AsEngineDesc(&desc));
}

Ref<RenderTexture> RenderTexture::active() { return AsRenderTexture(s_RenderTextureGetActive()); }
void RenderTexture::set_active(RenderTexture* texture) { s_RenderTextureSetActive(texture); }

// Takes the descriptor by value, so the flag added below does not show up in the caller's copy.
Ref<RenderTexture> RenderTexture::GetTemporary(RenderTextureDescriptor desc)
{
    ValidateRenderTextureDesc(desc);
    desc.flags |= kFlagCreatedFromScript;
    return AsRenderTexture(s_RenderTextureGetTemporary(AsEngineDesc(&desc)));
}

// Builds the descriptor for the overloads that take single values, then goes through the
// descriptor overload so that these requests get the same validation.
Ref<RenderTexture> RenderTexture::GetTemporaryImpl(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format, RenderTextureReadWrite readWrite,
                                                   int32_t antiAliasing, int32_t memorylessMode, int32_t xrUsage, bool useDynamicScale)
{
    RenderTextureDescriptor desc{};
    desc.width = width;
    desc.height = height;
    desc.antiAliasing = antiAliasing;
    // The zero from the initialisation would fail validation, which wants a volume depth above
    // zero.
    desc.volumeDepth = 1;
    desc.colorFormat = static_cast<int32_t>(format);
    // Rounds the requested count up to a supported one, so an odd value such as 20 becomes 24 and
    // is not refused.
    desc.set_depthBufferBits(depthBuffer);
    desc.dimension = 2;
    desc.shadowSamplingMode = 2;
    desc.xrUsage = xrUsage;
    // Everything except Linear gets the sRGB flag. Default is included whatever the active colour
    // space, whereas the constructor looks at the colour space for it.
    desc.flags = readWrite == RenderTextureReadWrite::Linear ? kTemporaryFlags : kTemporaryFlags | kFlagSRGB;
    if (useDynamicScale)
        desc.flags |= kFlagDynamicScale;
    desc.memorylessMode = memorylessMode;
    return GetTemporary(desc);
}

Ref<RenderTexture> RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format, RenderTextureReadWrite readWrite,
                                               int32_t antiAliasing)
{
    return GetTemporaryImpl(width, height, depthBuffer, format, readWrite, antiAliasing, 0, 0, false);
}

Ref<RenderTexture> RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format)
{
    // Asks for one sample, the lowest count validation accepts.
    return GetTemporaryImpl(width, height, depthBuffer, format, RenderTextureReadWrite::Default, 1, 0, 0, false);
}

void RenderTexture::ReleaseTemporary(RenderTexture* temporary) { s_RenderTextureReleaseTemporary(temporary); }
} // namespace NuvroEngine

using NuvroEngine::RenderTexture;

NUVRO_SCRIPT_STRUCT(NuvroEngine::RenderTextureReadWrite, "NuvroEngine.CoreModule.dll", "NuvroEngine", "RenderTextureReadWrite") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::RenderTextureDescriptor, "NuvroEngine.CoreModule.dll", "NuvroEngine", "RenderTextureDescriptor")
{
    using NuvroEngine::RenderTextureDescriptor;
    // The strings are the names the fields have on the script side, so renaming a C++ member must
    // leave them as they are.
    c.Field("width", &RenderTextureDescriptor::width);
    c.Field("height", &RenderTextureDescriptor::height);
    c.Field("antiAliasing", &RenderTextureDescriptor::antiAliasing);
    c.Field("volumeDepth", &RenderTextureDescriptor::volumeDepth);
    c.Field("colorFormat", &RenderTextureDescriptor::colorFormat);
    c.Field("depthFormat", &RenderTextureDescriptor::depthFormat);
    c.Field("dimension", &RenderTextureDescriptor::dimension);
    c.Field("shadowSamplingMode", &RenderTextureDescriptor::shadowSamplingMode);
    c.Field("xrUsage", &RenderTextureDescriptor::xrUsage);
    c.Field("flags", &RenderTextureDescriptor::flags);
    c.Field("memorylessMode", &RenderTextureDescriptor::memorylessMode);
}
NUVRO_SCRIPT_CLASS(RenderTexture, NuvroEngine::Texture, "NuvroEngine.CoreModule.dll", "NuvroEngine", "RenderTexture")
{
    // Width and height are registered as virtual instance methods; the active texture's accessors
    // belong to no instance and are registered plainly.
    c.Method("get_width", &RenderTexture::width).Virtual();
    c.Method("get_height", &RenderTexture::height).Virtual();
    c.Method("get_active", &RenderTexture::active);
    c.Method("set_active", &RenderTexture::set_active);
}
