/*
 * Brings a plug-in's camera images and measurements into the engine once per frame. The plug-in
 * hands over its functions through RegisterCameraProvider; Start then hooks UpdateFrame to the
 * callback before the frame update, and Stop unhooks it. UpdateFrame asks the provider for a
 * frame, stores the values it marks as present, matches the engine textures to the described ones
 * and finally tells the scripts. The camera, the material and the textures are held as instance
 * ids and looked up at each use, so an object destroyed elsewhere is simply not found.
 */
#include "Modules/XR/Subsystems/Camera/XRCameraSubsystem.h"

#include <algorithm>
#include <cstring>

#include "Modules/XR/XRFrameCallbacks.h"
#include "Modules/XR/XRPluginInterfaces.h"
#include "Modules/XR/XRScriptMirror.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"

namespace
{
// The non-zero result makes UpdateFrame leave early, so a subsystem without a provider changes
// nothing and sends no events.
int32_t NoCameraFrame(XRSubsystem*, void*, const XRCameraParams*, XRCameraFrame*) { return 1; }
void* KeepArgument(void* argument) { return argument; }
void* FailingThird(void*) { return reinterpret_cast<void*>(intptr_t(1)); }

// The address of this table is published, so it has static lifetime.
XRCameraInterface s_CameraInterface = {&XRRegisterLifecycleProvider, &XRCameraSubsystem::RegisterCameraProvider};

void UpdateStep(const void* subsystem)
{
    // Casts straight from void, so the registered pointer has to be an XRCameraSubsystem pointer
    // and not one to a base class. The callback passes it as const, which has to be cast away for
    // the update.
    static_cast<XRCameraSubsystem*>(const_cast<void*>(subsystem))->UpdateFrame();
}

template<typename T>
T* Resolve(int32_t instanceID)
{
    // Gives null for id 0, for an id the lookup does not find and for an object of another type;
    // callers need only the one null test.
    return instanceID != 0 ? dynamic_cast<T*>(Object::IDToPointer(instanceID)) : nullptr;
}

// Hide and don't save, not editable, not unloaded by the unused-asset collection.
constexpr uint32_t kCameraTextureHideFlags = 61;
constexpr uint32_t kCameraTextureCreationFlags = 8;
} // namespace

XRSubsystem* XRCameraSubsystemDescriptor::CreateSubsystem()
{
    return new XRCameraSubsystem();
}

XRJsonObject* XRCameraSubsystemDescriptor::CreateJsonObject(const char* text)
{
    return new XRJsonObjectOf<XRCameraSubsystemDescriptor>(text, GetListKey());
}

void XRCameraSubsystemDescriptor::RegisterProviderInterface()
{
    PublishXRInterface(kXRCameraInterfaceGUID, &s_CameraInterface);
}

void XRCameraSubsystemDescriptor::ReadKindFields(const XRJsonElement& element)
{
    element.ReadBool("providesAverageBrightness", providesAverageBrightness);
    element.ReadBool("providesAverageColorTemperature", providesAverageColorTemperature);
    element.ReadBool("providesProjectionMatrix", providesProjectionMatrix);
    element.ReadBool("providesDisplayMatrix", providesDisplayMatrix);
    element.ReadBool("providesTimestamp", providesTimestamp);
}

XRCameraSubsystem::XRCameraSubsystem()
{
    // Fills the function table at once, so its entries can be called before a plug-in has
    // registered.
    ResetProvider();
}

XRCameraSubsystem::~XRCameraSubsystem()
{
    // A subsystem destroyed while running would otherwise leave a callback pointing at freed
    // memory.
    GetXRFrameCallbacks().beforeFrameUpdate.Unregister(&UpdateStep, this);
    for (TextureRecord& record : m_Textures)
        DestroyTexture(record);
}

void XRCameraSubsystem::ResetProvider()
{
    m_Provider = {nullptr, &NoCameraFrame, &KeepArgument, &FailingThird};
}

int32_t XRCameraSubsystem::Start()
{
    // Returning early keeps the callback from being registered a second time.
    if (IsRunning())
        return 0;
    const int32_t status = StartBase();
    // A failed start leaves no callback behind, so UpdateFrame is not run for it.
    if (status == 0)
        GetXRFrameCallbacks().beforeFrameUpdate.Register(&UpdateStep, this);
    return status;
}

void XRCameraSubsystem::Stop()
{
    if (!IsRunning())
        return;
    // The callback goes before the base is stopped, the reverse of the order in Start.
    GetXRFrameCallbacks().beforeFrameUpdate.Unregister(&UpdateStep, this);
    StopBase();
}

void XRCameraSubsystem::Shutdown()
{
    ShutdownBase();
    for (TextureRecord& record : m_Textures)
        DestroyTexture(record);
    // Emptying the list means a later start builds its textures afresh and the destructor finds
    // nothing left to destroy.
    m_Textures.clear();
}

int32_t XRCameraSubsystem::RegisterCameraProvider(XRSubsystem* subsystem, const XRCameraProvider* provider)
{
    // Null arguments are refused before anything is touched, so an earlier provider stays in
    // place; an incomplete table below resets it instead.
    if (subsystem == nullptr || provider == nullptr)
        return kXRStatusInvalidArgument;
    // The cast is unchecked: the caller must pass a camera subsystem.
    XRCameraSubsystem& self = static_cast<XRCameraSubsystem&>(*subsystem);
    if (provider->GetFrame == nullptr || provider->third == nullptr)
    {
        self.ResetProvider();
        return kXRStatusInvalidArgument;
    }
    // The entries are copied, so the plug-in's struct need not outlive the call, though what
    // userData points to must. Only second is optional and falls back to returning its argument.
    self.m_Provider = {provider->userData, provider->GetFrame, provider->second != nullptr ? provider->second : &KeepArgument, provider->third};
    return kXRStatusSuccess;
}

void XRCameraSubsystem::DestroyTexture(TextureRecord& record)
{
    if (Texture2D* texture = Resolve<Texture2D>(record.texture))
        Object::DestroyPersistentAware(texture);
    // With the id at 0 a repeated call does nothing.
    record.texture = 0;
}

// Expects record.desc to be filled in already. On failure the record keeps texture id 0, and the
// frame goes on without that image.
void XRCameraSubsystem::CreateTexture(TextureRecord& record)
{
    record.texture = 0;
    const XRCameraTextureDesc& desc = record.desc;
    // The plug-in's description is outside data: a format outside the table or a size the
    // engine's int sizes cannot hold gets no texture.
    const bool usable = desc.graphicsFormat >= 0 && desc.graphicsFormat < kGraphicsFormatCount && desc.width <= uint64_t(INT32_MAX) &&
                        desc.height <= uint64_t(INT32_MAX);
    Texture2D* texture = nullptr;
    if (usable)
    {
        texture = CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTexture);
        texture->SetHideFlags(kCameraTextureHideFlags);
        const TextureFormat format = GetTextureFormatFromGraphicsFormat(GraphicsFormat(desc.graphicsFormat));
        // The engine texture wraps the plug-in's native texture, whose handle is passed as an
        // integer.
        if (texture->InitializeStorage(int(desc.width), int(desc.height), format, kCameraTextureCreationFlags, 1, 1,
                                       reinterpret_cast<intptr_t>(desc.nativeTexture), kTexDim2D))
        {
            texture->SetWrapMode(1);
            texture->SetAnisoLevel(1);
            texture->SetFilterMode(1);
        }
        else
        {
            Object::DestroyPersistentAware(texture);
            texture = nullptr;
        }
    }
    // Set on failure as well: id 0 replaces the id of a texture that UpdateTexture may just have
    // destroyed.
    if (Material* material = Resolve<Material>(m_Material))
        material->SetTexture(GetPropertyNameID(desc.propertyName), texture != nullptr ? texture->GetInstanceID() : 0);
    record.texture = texture != nullptr ? texture->GetInstanceID() : 0;
}

// Keeps the engine texture while size and format stay the same. A new native handle at 1920 × 1080
// is only registered under the existing texture id, so the material's reference holds; a change to
// 1280 × 720 destroys the texture and makes another. A record whose creation failed has no texture
// and is therefore tried again on the next frame.
void XRCameraSubsystem::UpdateTexture(TextureRecord& record, const XRCameraTextureDesc& desc)
{
    Texture2D* texture = Resolve<Texture2D>(record.texture);
    if (texture != nullptr && desc.width == record.desc.width && desc.height == record.desc.height && desc.graphicsFormat == record.desc.graphicsFormat)
    {
        if (desc.nativeTexture != record.desc.nativeTexture)
        {
            if (GfxDevice* device = GetUncheckedGfxDevice())
                device->RegisterNativeTexture(texture->GetTextureID(), reinterpret_cast<intptr_t>(desc.nativeTexture), kTexDim2D);
            record.desc.nativeTexture = desc.nativeTexture;
        }
        return;
    }
    DestroyTexture(record);
    record.desc = desc;
    CreateTexture(record);
}

void XRCameraSubsystem::UpdateFrame()
{
    XRCameraParams params;
    // Zeroed so that without a camera or screen manager the provider gets zeros rather than stray
    // memory.
    std::memset(&params, 0, sizeof(params));
    Camera* camera = Resolve<Camera>(m_Camera);
    if (camera != nullptr)
    {
        params.nearPlane = camera->GetNear();
        params.farPlane = camera->GetFar();
    }
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        params.screenWidth = float(screen->GetWidth());
        params.screenHeight = float(screen->GetHeight());
        const int32_t orientation = screen->GetScreenOrientation();
        // Values outside 1 to 4 are passed on as 0; 5, for example, becomes 0.
        params.orientation = orientation >= 1 && orientation <= 4 ? orientation : 0;
    }

    XRCameraFrame frame;
    // A provider that fills in only part of the frame leaves the flags and the texture count at
    // zero, which read as nothing delivered.
    std::memset(&frame, 0, sizeof(frame));
    // Leaving before any member is touched keeps the previous frame's values and textures, and
    // sends no event.
    if (m_Provider.GetFrame(this, m_Provider.userData, &params, &frame) != 0)
        return;

    const TimeManager* time = GetTimeManagerPtr();
    m_FrameNumber = time != nullptr ? time->GetFrameCount() : 0;
    // Rebuilt for each frame. A value not delivered this time keeps its old number in the member,
    // but its bit is off, so the bit has to be checked first.
    m_Available = 0;
    // The provider's flag bits are translated one by one into the engine's own. Flags of 5, which
    // is 4 + 1, mark the colour temperature and the timestamp as present.
    if ((frame.flags & 2u) != 0)
    {
        m_AverageBrightness = frame.averageBrightness;
        m_Available |= kXRCameraAverageBrightness;
    }
    if ((frame.flags & 4u) != 0)
    {
        m_AverageColorTemperature = frame.averageColorTemperature;
        m_Available |= kXRCameraAverageColorTemperature;
    }
    if ((frame.flags & 1u) != 0)
    {
        m_Timestamp = frame.timestamp;
        m_Available |= kXRCameraTimestamp;
    }
    if ((frame.flags & 8u) != 0)
    {
        std::memcpy(m_ProjectionMatrix, frame.projectionMatrix, sizeof(m_ProjectionMatrix));
        m_Available |= kXRCameraProjectionMatrix;
        // The matrix is stored even when no camera is set; with one, the provider's projection
        // replaces the camera's.
        if (camera != nullptr)
            camera->SetProjectionMatrix(Matrix4x4f(m_ProjectionMatrix));
    }
    if ((frame.flags & 16u) != 0)
    {
        std::memcpy(m_DisplayMatrix, frame.displayMatrix, sizeof(m_DisplayMatrix));
        m_Available |= kXRCameraDisplayMatrix;
        if (Material* material = Resolve<Material>(m_Material))
            material->SetMatrix(GetPropertyNameID("_NuvroDisplayTransform"), m_DisplayMatrix);
    }

    // Limited while still 64 bits wide: where size_t has 32 bits, narrowing 4294967297 first would
    // turn it into 1. The limit also keeps the loops within the frame's texture array.
    const size_t count = size_t(std::min<uint64_t>(frame.textureCount, kXRCameraMaxTextures));
    // The names come from the plug-in and are later read as C strings, so each gets a terminator
    // in its last byte.
    for (size_t i = 0; i < count; ++i)
        frame.textures[i].propertyName[sizeof(frame.textures[i].propertyName) - 1] = 0;
    // Taken before the list changes, because it separates the three cases. From 3 textures to 2,
    // the first two are updated and the third destroyed; from 1 to 3, the first is updated and two
    // are created.
    const size_t oldCount = m_Textures.size();
    for (size_t i = 0; i < std::min(count, oldCount); ++i)
        UpdateTexture(m_Textures[i], frame.textures[i]);
    // Destroyed before the list shrinks, since dropping a record first would lose the only id of a
    // live texture.
    for (size_t i = count; i < oldCount; ++i)
        DestroyTexture(m_Textures[i]);
    if (count < oldCount)
        m_Textures.resize(count);
    for (size_t i = oldCount; i < count; ++i)
    {
        // The reference is used only within this pass, as the next emplace_back may move the
        // records.
        TextureRecord& record = m_Textures.emplace_back();
        record.desc = frame.textures[i];
        CreateTexture(record);
    }
    // Counting and notifying come last, so scripts handling the event see the values and textures
    // of the finished frame. The count rises even when no script mirror is installed.
    ++m_FrameEvents;
    if (XRScriptMirror* mirror = GetXRScriptMirror())
        mirror->InvokeEvent(*this, GetManagedClass(), "InvokeFrameReceivedEvent");
}
