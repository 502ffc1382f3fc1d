/*
 * Connects the display buffers that the shell creates to the engine's render surfaces, and answers
 * the shell's questions about settings and GL state. A buffer starts in NuvroCreateBufferGLES,
 * which fills the surface and an entry in a side table; NuvroRegisterFramebufferGLES adds the
 * framebuffer, the binding functions make the pair current, and NuvroDestroyEngineBuffer takes it
 * all down. The shell keeps ownership of the GL objects, so it also reports deletions and context
 * changes here. Many functions branch on whether the running device is the OpenGL ES one.
 */
#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlue.h"
#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlueMetal.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/MemorylessDepth.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"

namespace
{
// The three callbacks may stay null; each use checks for that and falls back to a default or does
// nothing.
QualityAntiAliasingQuery s_AntiAliasingQuery = nullptr;
ActiveColorGamutQuery s_ColorGamutQuery = nullptr;
DisplayCameraDetacher s_CameraDetacher = nullptr;
// Both stay false until SetDisplayDeviceSupport is called, so wide color and memoryless depth are
// refused up to then.
bool s_DeviceWideColor = false;
bool s_DeviceMemoryless = false;

constexpr int32_t kColorGamutSRGB = 0;
constexpr int32_t kColorGamutDisplayP3 = 3;
// Marks a surface made by NuvroCreateDummyDepthBuffer. NuvroCreateBufferGLES clears it when the
// same surface gets real storage.
constexpr uint32_t kDummySurfaceFlags = 64;

// What the engine knows of a display buffer beside its record: the shell's GL objects.
struct DisplayBufferGL
{
    // Stays 0 whenever texture is set: a buffer is backed by one or the other.
    uint32_t renderbuffer = 0;
    uint32_t texture = 0;
    uint32_t format = 0;
    // Filled in separately by NuvroRegisterFramebufferGLES, after the buffer itself exists.
    uint32_t framebuffer = 0;
};
// The key is the surface's address, so an entry has to go before its surface is freed; otherwise a
// new surface at the same address would inherit it. Pointers to entries stay valid while others
// are added, which FindDisplayBuffer relies on.
std::unordered_map<const RenderSurfaceBase*, DisplayBufferGL>& DisplayBuffers()
{
    static std::unordered_map<const RenderSurfaceBase*, DisplayBufferGL> s_Buffers;
    return s_Buffers;
}

const PlayerSettings* Settings()
{
    return GetPlayerSettings();
}

// Null both when there is no device and when the device is of another kind, because dynamic_cast
// passes null through. Callers use it as the test for the GL path.
GfxDeviceGLES* RunningGLESDevice()
{
    return dynamic_cast<GfxDeviceGLES*>(GetUncheckedRealGfxDevice());
}

// Fills only the description; flags, texture id and GL record are left to the caller. The sample
// count is held between 1 and 4, so 0 becomes 1 and 8 becomes 4.
void CopyDescription(RenderSurfaceBase& surface, bool color, const DisplayBufferDesc& desc)
{
    surface.width = uint16_t(desc.width);
    surface.height = uint16_t(desc.height);
    surface.scaledWidth = surface.width;
    surface.scaledHeight = surface.height;
    surface.depth = uint16_t(desc.depth);
    surface.samples = uint8_t(std::clamp(desc.samples, 1, 4));
    surface.backBuffer = desc.backBuffer != 0;
    surface.colorSurface = color;
    surface.dim = kTexDim2D;
}

// An existing surface is filled again instead of being replaced, so pointers to it held elsewhere
// stay good. A new one needs a device; without it the result is null.
RenderSurfaceBase* SurfaceFor(RenderSurfaceBase* existing, bool color)
{
    if (existing != nullptr)
        return existing;
    GfxDevice* device = GetUncheckedRealGfxDevice();
    return device != nullptr ? device->AllocRenderSurface(color) : nullptr;
}

// The device forgets the texture id's GL name first: the shell owns and deletes it.
void ReleaseTextureID(RenderSurfaceBase& surface)
{
    if (!surface.textureID.IsValid())
        return;
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device == nullptr)
        return;
    if (GfxDeviceGLES* gles = RunningGLESDevice())
        if (GLESTextureRecord* record = gles->FindTextureRecord(surface.textureID))
            record->name = 0;
    device->DeleteTexture(surface.textureID);
    // An invalid id makes a second release return at the first check.
    surface.textureID = TextureID();
}

// The display's records are rebuilt in place: the OpenGL ES device looks their
// framebuffer up again instead of keeping the one it bound for the same records.
void BindOnDevice(GfxDevice& device, RenderTargetSetup& setup)
{
    // Runs before the setup reaches the device, since it changes the load and store actions in
    // place.
    CheckMemorylessActions(setup);
    GfxDeviceGLES* gles = dynamic_cast<GfxDeviceGLES*>(&device);
    if (FramebufferManagerGLES* manager = gles != nullptr ? gles->GetFramebufferManager() : nullptr)
    {
        // The color description is null when no color target is set, as in a depth-only binding.
        RenderSurfaceGLES* color = setup.colorCount > 0 && setup.color[0] != nullptr ? &static_cast<RenderSurfaceRecordGLES*>(setup.color[0])->gl : nullptr;
        RenderSurfaceGLES* depth = setup.depth != nullptr ? &static_cast<RenderSurfaceRecordGLES*>(setup.depth)->gl : nullptr;
        RenderTargetDescGLES desc = MakeRenderTargetDescription(color, depth);
        desc.slice = setup.depthSlice;
        manager->SetRenderTargets(desc);
    }
    // Done for each kind of device; the framebuffer lookup above is an extra step for OpenGL ES.
    device.SetRenderTargets(setup);
}

void WarnOnce(const char* text)
{
    LogMessageOnce(text, 0x200, 0);
}

// A memoryless surface has no backing memory that could be loaded from or stored to, so those two
// actions become "don't care", changed through the references. Other actions, such as a clear, are
// left alone, and so are null surfaces and those without the memoryless flag.
void MakeMemorylessActions(RenderSurfaceBase* surface, uint8_t& load, uint8_t& store, const char* loadWarning, const char* storeWarning)
{
    if (surface == nullptr || (surface->flags & kSurfaceCreateMemoryless) == 0)
        return;
    if (load == kGfxRTLoadActionLoad)
    {
        load = kGfxRTLoadActionDontCare;
        WarnOnce(loadWarning);
    }
    if (store == kGfxRTStoreActionStore)
    {
        store = kGfxRTStoreActionDontCare;
        WarnOnce(storeWarning);
    }
}
}

void SetQualityAntiAliasingQuery(QualityAntiAliasingQuery query)
{
    s_AntiAliasingQuery = query;
}

// The default applies when there is no query or the query returns false. The query writes to its
// own variable, so a failed one cannot disturb the default. An answer of 0 comes out as 1, and one
// of 8 as 4.
int32_t NuvroRequestedSampleCount(int32_t defaultValue)
{
    int32_t samples = defaultValue;
    int32_t antiAliasing = 0;
    if (s_AntiAliasingQuery != nullptr && s_AntiAliasingQuery(&antiAliasing))
        samples = antiAliasing;
    return std::clamp(samples, 1, 4);
}

bool NuvroSRGBOutputRequested()
{
    return GetActiveColorSpace() == 1;
}

void SetActiveColorGamutQuery(ActiveColorGamutQuery query)
{
    s_ColorGamutQuery = query;
}

bool NuvroWideColorRequested()
{
    return s_ColorGamutQuery != nullptr && s_ColorGamutQuery() == kColorGamutDisplayP3;
}

void SetDisplayDeviceSupport(bool wideColor, bool memorylessTextures)
{
    s_DeviceWideColor = wideColor;
    s_DeviceMemoryless = memorylessTextures;
}

// Both the graphics device and the main screen have to support it; the screen is asked at each
// call and not remembered.
bool NuvroWideColorAvailable()
{
    return s_DeviceWideColor && UIScreen::mainScreen().displayGamut() == 1;
}

// sRGB is accepted without asking the device, Display P3 only while wide color is available, and
// other values are refused.
bool NuvroIsColorGamutSupported(int32_t gamut)
{
    return gamut == kColorGamutSRGB || (gamut == kColorGamutDisplayP3 && NuvroWideColorAvailable());
}

// Device support is checked before the setting is interpreted, so a project that asks for
// memoryless depth still gets false on a device without it.
bool NuvroMemorylessDepthRequested()
{
    const PlayerSettings* settings = Settings();
    if (settings == nullptr || !s_DeviceMemoryless)
        return false;
    return IsFramebufferDepthMemoryless(GetMemorylessDepthFlag());
}

bool NuvroDepthAndStencilDisabled()
{
    const PlayerSettings* settings = Settings();
    // Without player settings the answer is false, which keeps depth and stencil.
    return settings != nullptr && settings->m_DisableDepthAndStencilBuffers;
}

bool NuvroMetalFramebufferOnlyRequested()
{
    const PlayerSettings* settings = Settings();
    return settings != nullptr && settings->m_MetalFramebufferOnly;
}

// Describes one shell-made buffer to the engine. A non-zero texture takes precedence: with texture
// 7 and renderbuffer 9, the surface refers to texture 7 and its renderbuffer is recorded as 0.
// Calling it again with the same surface updates that surface in place.
RenderSurfaceBase* NuvroCreateBufferGLES(RenderSurfaceBase* existing, bool color, uint32_t texture, uint32_t renderbuffer, uint32_t format,
    const DisplayBufferDesc& desc)
{
    RenderSurfaceBase* surface = SurfaceFor(existing, color);
    if (surface == nullptr)
        return nullptr;
    GfxDevice& device = GetRealGfxDevice();
    CopyDescription(*surface, color, desc);
    // The surface may have been a dummy before. Only that mark is cleared; the other flags
    // survive.
    surface->flags &= ~kDummySurfaceFlags;
    if (texture != 0)
    {
        // The engine's texture id is created once and kept when the buffer is rebuilt; only the GL
        // name behind it changes.
        if (!surface->textureID.IsValid())
            surface->textureID = device.CreateTextureID();
        if (GfxDeviceGLES* gles = RunningGLESDevice())
        {
            // The record is written directly, so the engine's id points at the shell's existing
            // texture without any upload.
            GLESTextureRecord* record = gles->GetOrCreateTextureRecord(surface->textureID);
            record->name = texture;
            record->target = GL_TEXTURE_2D;
            record->width = int(desc.width);
            record->height = int(desc.height);
        }
        else
            device.RegisterNativeTexture(surface->textureID, intptr_t(texture), kTexDim2D);
    }
    if (GfxDeviceGLES* gles = RunningGLESDevice())
    {
        (void)gles;
        RenderSurfaceGLES& gl = static_cast<RenderSurfaceRecordGLES*>(surface)->gl;
        // The count pointer is saved across the reset to default values, since the assignment
        // would otherwise wipe it along with the stale fields.
        int* shared = gl.sharedCount;
        gl = RenderSurfaceGLES();
        gl.sharedCount = shared;
        gl.textureId = texture != 0 ? surface->textureID.m_ID : 0;
        gl.width = surface->width;
        gl.height = surface->height;
        gl.sampleCount = surface->samples;
        gl.isColor = color;
        gl.renderbuffer = texture != 0 ? 0 : renderbuffer;
        gl.format = int(format);
    }
    // Creates the entry or updates the one already there. The framebuffer field is not touched
    // here.
    DisplayBufferGL& gl = DisplayBuffers()[surface];
    gl.renderbuffer = texture != 0 ? 0 : renderbuffer;
    gl.texture = texture;
    gl.format = format;
    return surface;
}

// Makes a surface that has a size but no GL object behind it. An existing surface first gives up
// its texture id, so nothing of its earlier storage remains attached.
RenderSurfaceBase* NuvroCreateDummyDepthBuffer(RenderSurfaceBase* existing, bool color, const DisplayBufferDesc& desc)
{
    if (existing != nullptr)
        ReleaseTextureID(*existing);
    RenderSurfaceBase* surface = SurfaceFor(existing, color);
    if (surface == nullptr)
        return nullptr;
    CopyDescription(*surface, color, desc);
    // Assigned outright, unlike in NuvroCreateBufferGLES, so flags from an earlier use, the
    // memoryless one included, are dropped.
    surface->flags = kDummySurfaceFlags;
    if (RunningGLESDevice() != nullptr)
    {
        RenderSurfaceGLES& gl = static_cast<RenderSurfaceRecordGLES*>(surface)->gl;
        int* shared = gl.sharedCount;
        gl = RenderSurfaceGLES();
        gl.sharedCount = shared;
        gl.width = surface->width;
        gl.height = surface->height;
        gl.isColor = color;
        gl.flags0 = kGLESSurfaceNoColorData;
    }
    // An all-zero entry replaces the old one: the surface is still known, but lookups give 0 for
    // its texture, renderbuffer, format and framebuffer.
    DisplayBuffers()[surface] = DisplayBufferGL();
    ForgetMetalSurface(surface);
    return surface;
}

// Deallocation has to come last: the texture id is read from the surface, and both side tables are
// cleared by its address. Null is accepted and ignored.
void NuvroDestroyEngineBuffer(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    ReleaseTextureID(*surface);
    DisplayBuffers().erase(surface);
    ForgetMetalSurface(surface);
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->DeallocRenderSurface(surface);
}

void NuvroRegisterFramebufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    // Recorded before the device checks, so NuvroBlitToBackBuffer and the lookup below find the
    // framebuffer even when the manager part is skipped.
    if (color != nullptr)
        DisplayBuffers()[color].framebuffer = framebuffer;
    GfxDeviceGLES* gles = RunningGLESDevice();
    FramebufferManagerGLES* manager = gles != nullptr ? gles->GetFramebufferManager() : nullptr;
    if (manager == nullptr || color == nullptr || depth == nullptr)
        return;
    // Keyed as the device keys the display's bindings (slice 0), so it finds this one.
    RenderTargetDescGLES desc = MakeRenderTargetDescription(&static_cast<RenderSurfaceRecordGLES*>(color)->gl, &static_cast<RenderSurfaceRecordGLES*>(depth)->gl);
    desc.slice = 0;
    // The name is paired with the context handle, since framebuffer objects belong to one GL
    // context and are not shared with others.
    manager->RegisterFramebuffer(desc, GLESContextObject{framebuffer, gles->GetApi().GetContextHandle()});
}

// Uses find and not the index operator, so asking about an unknown or null surface adds no entry.
// The four getters below turn a missing entry into 0.
static const DisplayBufferGL* FindDisplayBuffer(const RenderSurfaceBase* surface)
{
    auto found = DisplayBuffers().find(surface);
    return found != DisplayBuffers().end() ? &found->second : nullptr;
}

uint32_t RegisteredFramebufferGLES(const RenderSurfaceBase* color)
{
    const DisplayBufferGL* gl = FindDisplayBuffer(color);
    return gl != nullptr ? gl->framebuffer : 0;
}

uint32_t DisplayBufferRenderbufferGLES(const RenderSurfaceBase* surface)
{
    const DisplayBufferGL* gl = FindDisplayBuffer(surface);
    return gl != nullptr ? gl->renderbuffer : 0;
}

uint32_t DisplayBufferTextureGLES(const RenderSurfaceBase* surface)
{
    const DisplayBufferGL* gl = FindDisplayBuffer(surface);
    return gl != nullptr ? gl->texture : 0;
}

uint32_t DisplayBufferFormatGLES(const RenderSurfaceBase* surface)
{
    const DisplayBufferGL* gl = FindDisplayBuffer(surface);
    return gl != nullptr ? gl->format : 0;
}

// Asks the device's API layer when there is one. Otherwise it queries GL itself, which needs a
// current context: first the indexed list, then the single text.
bool NuvroHasGLExtension(const char* name)
{
    if (name == nullptr)
        return false;
    if (GfxDeviceGLES* gles = RunningGLESDevice())
        return gles->GetApi().QueryExtension(name);
    // Starts at 0 because OpenGL ES 2 does not know this query and leaves the variable unchanged;
    // a 0 then selects the text form below.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const GLubyte* extension = glGetStringi(GL_EXTENSIONS, GLuint(i));
        if (extension != nullptr && std::strcmp(reinterpret_cast<const char*>(extension), name) == 0)
            return true;
    }
    // OpenGL ES 2 lists its extensions in one text.
    const GLubyte* text = count == 0 ? glGetString(GL_EXTENSIONS) : nullptr;
    if (text == nullptr)
        return false;
    size_t length = std::strlen(name);
    // strstr also finds parts of longer names, so a hit counts only between spaces or the ends of
    // the text. A search for "GL_EXT_a" passes over "GL_EXT_a_b", because the next character is
    // '_', and goes on one character later. The start is tested first, so found[-1] is never read
    // before the text.
    for (const char* found = std::strstr(reinterpret_cast<const char*>(text), name); found != nullptr; found = std::strstr(found + 1, name))
        if ((found == reinterpret_cast<const char*>(text) || found[-1] == ' ') && (found[length] == ' ' || found[length] == '\0'))
            return true;
    return false;
}

// 0 selects the draw binding and other values the read binding. With an OpenGL ES device the call
// goes through its API layer, so the device takes part in the change instead of having GL altered
// behind it.
void NuvroBindFramebufferGLES(int32_t which, uint32_t framebuffer)
{
    if (GfxDeviceGLES* gles = RunningGLESDevice())
    {
        ApiLayerGLES& api = gles->GetApi();
        api.BindFramebuffer(which == 0 ? 0 : 1, GLESContextObject{framebuffer, api.GetContextHandle()});
        return;
    }
    glBindFramebuffer(which == 0 ? GL_DRAW_FRAMEBUFFER : GL_READ_FRAMEBUFFER, framebuffer);
}

void NuvroContextChangedGLES()
{
    // The argument is a marker constant cast to a pointer, not the address of a context object.
    if (GfxDeviceGLES* gles = RunningGLESDevice())
        gles->ActivateContext(reinterpret_cast<void*>(kGLESCurrentContextMarker));
}

// GL may hand out a deleted name again for a new object, so the device has to learn that the old
// one is gone. This and the two functions below do nothing without an OpenGL ES device, and they
// leave the display buffer table as it is.
void NuvroTextureDeletedGLES(uint32_t texture)
{
    if (GfxDeviceGLES* gles = RunningGLESDevice())
        gles->GetApi().ObjectDeletedElsewhere(kGLESDeletedTexture, texture);
}

void NuvroRenderbufferDeletedGLES(uint32_t renderbuffer)
{
    if (GfxDeviceGLES* gles = RunningGLESDevice())
        gles->GetApi().ObjectDeletedElsewhere(kGLESDeletedRenderbuffer, renderbuffer);
}

void NuvroFramebufferDeletedGLES(uint32_t framebuffer)
{
    if (GfxDeviceGLES* gles = RunningGLESDevice())
        gles->GetApi().ObjectDeletedElsewhere(kGLESDeletedFramebuffer, framebuffer);
}

namespace
{
// Off the render thread the real device is driven directly here, so the rendering context
// is taken from the render thread for the whole rebinding and handed back at the end.
struct BorrowedRenderContext
{
    // Non-null only while a context is really borrowed, so the destructor returns exactly what the
    // constructor took.
    GfxDevice* device = nullptr;
    BorrowedRenderContext()
    {
        device = GetUncheckedGfxDevice();
        // On the render thread the context is already at hand, and borrowing is skipped.
        if (device != nullptr && !IsRenderThread())
            device->BorrowRenderContext();
        else
            device = nullptr;
    }
    ~BorrowedRenderContext()
    {
        if (device != nullptr)
            device->ReturnRenderContext();
    }
    // A copy would return the same context a second time.
    BorrowedRenderContext(const BorrowedRenderContext&) = delete;
    BorrowedRenderContext& operator=(const BorrowedRenderContext&) = delete;
};
} // namespace

void NuvroSetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Declared first so that it is destroyed last: the context is held through the final binding
    // and handed back on the early return too.
    BorrowedRenderContext borrowed;
    GfxDevice* device = GetUncheckedRealGfxDevice();
    // Color is required because the screen size is taken from it; depth may be null.
    if (device == nullptr || color == nullptr)
        return;
    device->SetBackBufferColorDepthSurface(color, depth);
    SetScreenSizeFromBackBuffer(color->width, color->height);
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    // Has to equal the slice used in NuvroRegisterFramebufferGLES, or the lookup would miss the
    // framebuffer registered there.
    setup.depthSlice = 0;
    setup.flags = 0;
    BindOnDevice(*device, setup);
}

void CheckMemorylessActions(RenderTargetSetup& setup)
{
    // Bounded by the array size as well as by colorCount, so a count that is too large cannot run
    // past the arrays.
    for (int i = 0; i < setup.colorCount && i < kMaxSupportedRenderTargets; ++i)
        MakeMemorylessActions(setup.color[i], setup.colorLoadAction[i], setup.colorStoreAction[i], "Ignoring color surface load action as it is memoryless",
            "Ignoring color surface store action as it is memoryless");
    MakeMemorylessActions(setup.depth, setup.depthLoadAction, setup.depthStoreAction, "Ignoring depth surface load action as it is memoryless",
        "Ignoring depth surface store action as it is memoryless");
}

// Binds a pair without making it the back buffer: the screen size stays as it is, and no context
// is borrowed here. A null color gives a count of 0, a depth-only binding.
void NuvroBindRenderBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device == nullptr)
        return;
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = depth;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    BindOnDevice(*device, setup);
}

void NuvroBlitToBackBuffer(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The destination decides the path: one with Metal textures is handled entirely by the Metal
    // version.
    if (GetMetalSurfaceTextures(color) != nullptr)
    {
        NuvroBlitToBackBufferMTL(source, color, depth);
        return;
    }
    const DisplayBufferGL* from = FindDisplayBuffer(source);
    const DisplayBufferGL* to = FindDisplayBuffer(color);
    // Both surfaces must have an entry in the table, as the copy works on the GL names stored
    // there.
    if (source == nullptr || color == nullptr || from == nullptr || to == nullptr)
        return;
    (void)depth;
    // The source is read through its own framebuffer, or one made for its texture.
    GLint previousDraw = 0, previousRead = 0;
    // Both bindings are remembered, because the copy replaces them and the caller's must be in
    // place again afterwards.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    GLuint readFramebuffer = from->framebuffer, temporary = 0;
    // A texture cannot be the source of a framebuffer blit by itself, so it is attached to a
    // temporary framebuffer. temporary stays 0 when none was needed, which the cleanup at the end
    // tests.
    if (from->texture != 0)
    {
        glGenFramebuffers(1, &temporary);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, temporary);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from->texture, 0);
        readFramebuffer = temporary;
    }
    if (GfxDeviceGLES* gles = RunningGLESDevice())
        gles->DisableScissor();
    // The scissor test would clip the blit to its rectangle. It is turned off through the device,
    // if there is one, and in GL itself.
    glDisable(GL_SCISSOR_TEST);
    NuvroBindFramebufferGLES(1, readFramebuffer);
    NuvroBindFramebufferGLES(0, to->framebuffer);
    // Equal sizes are copied pixel for pixel with GL_NEAREST; when width or height differs,
    // GL_LINEAR smooths the scaling. Linear filtering is allowed because only the color bit is
    // copied.
    glBlitFramebuffer(0, 0, source->width, source->height, 0, 0, color->width, color->height, GL_COLOR_BUFFER_BIT,
        source->width == color->width && source->height == color->height ? GL_NEAREST : GL_LINEAR);
    // Restored before the temporary is deleted, since deleting a bound framebuffer would reset
    // that binding to 0.
    NuvroBindFramebufferGLES(1, uint32_t(previousRead));
    NuvroBindFramebufferGLES(0, uint32_t(previousDraw));
    if (temporary != 0)
        glDeleteFramebuffers(1, &temporary);
}

void SetDisplayCameraDetacher(DisplayCameraDetacher detacher)
{
    s_CameraDetacher = detacher;
}

void NuvroDetachCamerasFromDisplay(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Rendering into the pair must be finished before its cameras move.
    if (RunningGLESDevice() != nullptr)
        glFinish();
    if (s_CameraDetacher != nullptr)
        s_CameraDetacher(color, depth);
}

bool NuvroScreenshotRequested()
{
    ICaptureScreenshot* capture = GetICaptureScreenshot();
    // Without the capture module the answer is simply false.
    return capture != nullptr && capture->IsCapturePending();
}

void NuvroCaptureScreenshot()
{
    // Captures whether or not a request is pending; NuvroScreenshotRequested is the separate
    // question for that.
    if (ICaptureScreenshot* capture = GetICaptureScreenshot())
        capture->CaptureNow();
}
