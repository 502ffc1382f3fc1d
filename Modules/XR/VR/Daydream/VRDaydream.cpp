/*
 * Drives a phone headset through a table of plug-in functions and offers itself to the engine as a
 * set of VR device callbacks. InitializeDaydream builds one shared state, loads the table, creates
 * the context and fills in the callbacks; FreeState takes it all down. On the main thread, device
 * event 2 predicts the head pose, publishes the settings as a whole and reads back the eye sizes
 * and fields of view that the render events left in the frame manager. The render events create
 * the swap chain, submit frames and acquire new ones. Plug-in functions are looked up at each use,
 * and steps that need a missing one are skipped.
 */
#include "Modules/XR/VR/Daydream/VRDaydream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Modules/XR/Subsystems/Input/XRInputDevice.h"
#include "Modules/XR/XRPluginLoading.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxNativeQueries.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Modules/XR/VR/VRDevice.h"
#include "Modules/XR/VR/VRDeviceRecords.h"
#include "Modules/XR/VR/VRDeviceRegistry.h"
#include "Modules/XR/VR/VRDeviceShim.h"
#include "Modules/XR/VR/VRInputState.h"
#include "Modules/XR/VR/VRSplashScreen.h"

using VRDaydreamCalls::AcquireFrame;
using VRDaydreamCalls::ApplyNeckModel;
using VRDaydreamCalls::BindFrame;
using VRDaydreamCalls::ContextAndObject;
using VRDaydreamCalls::ContextCall;
using VRDaydreamCalls::CreateContext;
using VRDaydreamCalls::CreateObject;
using VRDaydreamCalls::CreateSwapChain;
using VRDaydreamCalls::DestroyObject;
using VRDaydreamCalls::DistortPoint;
using VRDaydreamCalls::GetEyeFromHead;
using VRDaydreamCalls::GetFieldOfView;
using VRDaydreamCalls::GetFramebuffer;
using VRDaydreamCalls::GetHeadMatrix;
using VRDaydreamCalls::GetText;
using VRDaydreamCalls::GetTime;
using VRDaydreamCalls::ListItem;
using VRDaydreamCalls::ObjectQuery;
using VRDaydreamCalls::SetMultiview;
using VRDaydreamCalls::SetObjectInt;
using VRDaydreamCalls::SetObjectSize;
using VRDaydreamCalls::SetSourceRect;
using VRDaydreamCalls::SubmitFrame;
using VRDaydreamCalls::TargetSize;

namespace
{
constexpr float kPi = 3.1415927f;
// Nanoseconds added to the plug-in's clock: 50 ms ahead for the pose refresh of device event 0,
// and 33 ms ahead for the pose of event 2, which is also submitted with the frame.
constexpr int64_t kUpdatePredictionNanoseconds = 50000000;
constexpr int64_t kFramePredictionNanoseconds = 33000000;
constexpr int32_t kDisplaySubsystemKind = 2;
constexpr uint32_t kPositionAndRotation = 3;
// Undistorting a point gives up after this many steps: a plug-in whose distortion never
// comes within the tolerance must not hang the mesh's construction.
constexpr int kMaxUndistortSteps = 100;

// Half-angles in degrees, each measured outward from the view axis and so normally positive. The
// plug-in writes all four through a pointer to left, so the members must stay four adjacent floats
// in this order.
struct FieldOfView
{
    float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
};

// Filled on the main thread and copied as a whole to s_PublishedSettings. The plugin pointer
// refers to the table inside the daydream state, so a copy must not be used after that state is
// freed.
struct RenderSettings
{
    const VRDaydreamPluginTable* plugin = nullptr;
    void* context = nullptr;
    bool daydreamMode = false;
    int32_t samples = -1;
    bool use32BitDisplayBuffer = true;
    float viewportScale = 1.0f;
    bool viewportScaleChanged = false;
    bool multiviewRequested = false;
    float submitHeadMatrix[16] = {};
    float externalMatrix[16] = {};
    bool videoLayerEnabled = false;
    bool displaySubsystemActive = false;
};

// The swap chain's working state, changed mainly by the render events and the eye texture
// callback. Device event 2 reads the eye sizes, fields of view and current buffer from here and
// clears targetSizeChanged.
struct FrameManager
{
    const RenderSettings* settings = nullptr;
    FieldOfView eyes[2];
    int32_t eyeWidth = 0;
    int32_t eyeHeight = 0;
    int32_t currentBuffer = 0;
    bool targetSizeChanged = false;
    bool multiviewActive = false;
    int32_t lastTargetSize[2] = {0, 0};
    int32_t samples = 0;
    void* swapChain = nullptr;
    // Null means that no frame is held. AcquireNextFrame does nothing while this is set, so a new
    // frame can be fetched only after the submit call has cleared it through the pointer it is
    // given.
    void* frame = nullptr;
    void* viewportList = nullptr;
    void* viewports[2] = {nullptr, nullptr};
    // Holds the framebuffer id seen for each eye texture buffer, not a texture, so that a later
    // frame can be matched back to its buffer index.
    int32_t bufferTextures[3] = {0, 0, 0};
    bool paused = false;
    bool graphicsInitialised = false;
};

struct DaydreamState
{
    float renderScaleOffset[2] = {-0.3f, -0.3f};
    VRDeviceConfiguration* configuration = nullptr;
    // Held by value, so the pointer to it in the render settings lives exactly as long as this
    // state.
    VRDaydreamPluginTable plugin{};
    void* context = nullptr;
    FieldOfView eyeFieldOfView[2];
    FrameManager frameManager;
    RenderSettings renderSettings;
    float headMatrix[16] = {};
    bool daydreamMode = false;
    bool distortionChanged = false;
    bool videoLayerEnabled = false;
    bool displaySubsystemActive = false;
};

DaydreamState* s_Daydream = nullptr;
// What the render thread reads: the main thread copies its settings here whole.
RenderSettings s_PublishedSettings;
// The plug-in's graphics are initialised once per process.
bool s_GraphicsInitialisedOnce = false;

// Until the first initialisation the ids read "DMHD", "RMRD" and "LMRD" in memory.
constexpr uint32_t FourCharacters(const char* text)
{
    // The first character lands in the lowest byte, so "DMHD" becomes 0x44484D44 and reads in
    // order on a little-endian machine. The step through uint8_t keeps a character above 127 from
    // spreading its sign over the higher bytes.
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 | uint32_t(uint8_t(text[3])) << 24;
}
uint32_t s_InputIds[3] = {FourCharacters("DMHD"), FourCharacters("RMRD"), FourCharacters("LMRD")};

// Called between two attempts to acquire a frame. Returning true means try again; a replacement
// may return false to give up before the time budget runs out.
bool DefaultFrameWait()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
}
VRDaydreamFrameWait s_FrameWait = &DefaultFrameWait;

double DefaultFrameClock()
{
    // Seconds from a clock that never steps backwards, so a change of the system time cannot
    // stretch or cut short the frame wait. The starting point is arbitrary; only differences are
    // used.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
VRDaydreamFrameClock s_FrameClock = &DefaultFrameClock;

// The cast checks nothing, so the function type asked for must match the entry at that index. A
// null table or an unfilled entry gives null, which is why callers test the result before they
// call.
template<typename Function>
Function Entry(const VRDaydreamPluginTable* table, int index)
{
    return table != nullptr ? reinterpret_cast<Function>(table->entries[index]) : nullptr;
}

// Reads the table through s_Daydream, so it works only while the state exists. The swap chain
// helpers use the other form with the published plug-in pointer.
template<typename Function>
Function Entry(int index)
{
    return s_Daydream != nullptr ? Entry<Function>(&s_Daydream->plugin, index) : nullptr;
}

bool IsMetal()
{
    // Without a graphics device the answer is false, so the code then takes the same paths as for
    // the other renderers.
    return HasGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererMetal;
}

uint32_t HashName(const char* name)
{
    // A null name gives the fixed id 9 instead of a hash, so a headset without a model name still
    // gets a definite id.
    return name != nullptr ? XRInputUsageId(name, std::strlen(name)) : 9u;
}

int32_t CurrentAntiAliasing()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}

void Publish()
{
    // The whole struct is copied, so changes made to the state's own settings afterwards stay
    // unseen by the render events until the next publish.
    s_PublishedSettings = s_Daydream->renderSettings;
}

void FreeState()
{
    if (s_Daydream == nullptr)
        return;
    // The destroy function is looked up through s_Daydream, so the context has to go before the
    // state is deleted and the pointer cleared.
    if (s_Daydream->context != nullptr)
        if (DestroyObject destroy = Entry<DestroyObject>(kGvrDestroyContext))
            destroy(&s_Daydream->context);
    NuvroDelete(s_Daydream, kMemVR);
    s_Daydream = nullptr;
    // The published copy points at the plug-in table and context that have just gone; resetting it
    // turns later lookups through it into null results.
    s_PublishedSettings = RenderSettings();
}

// The head matrix with the neck model, predicted this far ahead.
void PredictHeadMatrix(int64_t ahead, float* out)
{
    GetTime now = Entry<GetTime>(kGvrGetTimeNanoseconds);
    GetHeadMatrix head = Entry<GetHeadMatrix>(kGvrGetHeadMatrix);
    ApplyNeckModel neck = Entry<ApplyNeckModel>(kGvrApplyNeckModel);
    // When an entry is missing the output is left as it was, so the caller keeps its previous
    // matrix, which is all zeros before the first prediction.
    if (now == nullptr || head == nullptr || neck == nullptr)
        return;
    float predicted[16] = {};
    head(s_Daydream->context, now() + ahead, predicted);
    // The neck model reads the predicted matrix and writes the final one to out, so it must follow
    // the head query. The factor 1 is passed for both prediction distances.
    neck(s_Daydream->context, predicted, 1, out);
}

// ---- render thread: the swap chain ----

void SetSourceRects(FrameManager& frames, float scale)
{
    ListItem getItem = Entry<ListItem>(s_PublishedSettings.plugin, kGvrGetListItem);
    ObjectQuery before = Entry<ObjectQuery>(s_PublishedSettings.plugin, kGvrBeforeSourceRect);
    SetSourceRect setRect = Entry<SetSourceRect>(s_PublishedSettings.plugin, kGvrSetSourceRect);
    ListItem setItem = Entry<ListItem>(s_PublishedSettings.plugin, kGvrSetListItem);
    if (frames.viewportList == nullptr || getItem == nullptr || setRect == nullptr || setItem == nullptr)
        return;
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        // A viewport is a working copy of a list entry: it is read out, changed and written back
        // with setItem. Without the write-back the list handed to the submit call would keep the
        // old rectangle.
        getItem(frames.viewportList, eye, frames.viewports[eye]);
        if (before != nullptr)
            before(frames.viewports[eye]);
        // The rectangle runs from 0 to scale on both axes. A scale of 0.7 uses 70% of the width
        // and of the height, about 49% of the eye's pixels, without resizing the swap chain.
        setRect(0.0f, scale, 0.0f, scale, frames.viewports[eye]);
        setItem(frames.viewportList, eye, frames.viewports[eye]);
    }
}

void EnsureViewports(FrameManager& frames)
{
    const VRDaydreamPluginTable* plugin = s_PublishedSettings.plugin;
    // The list stands for all three objects: DestroySwapChain clears it together with both
    // viewports, so a set list means that they have been created too.
    if (frames.viewportList != nullptr)
        return;
    CreateObject createList = Entry<CreateObject>(plugin, kGvrCreateViewportList);
    CreateObject createViewport = Entry<CreateObject>(plugin, kGvrCreateViewport);
    if (createList == nullptr || createViewport == nullptr)
        return;
    frames.viewportList = createList(s_PublishedSettings.context);
    frames.viewports[0] = createViewport(s_PublishedSettings.context);
    frames.viewports[1] = createViewport(s_PublishedSettings.context);
}

void UpdateViewports(FrameManager& frames)
{
    const VRDaydreamPluginTable* plugin = s_PublishedSettings.plugin;
    ContextAndObject recommended = Entry<ContextAndObject>(plugin, kGvrGetRecommendedViewports);
    ListItem getItem = Entry<ListItem>(plugin, kGvrGetListItem);
    GetFieldOfView fieldOfView = Entry<GetFieldOfView>(plugin, kGvrGetViewportFieldOfView);
    SetObjectInt setBuffer = Entry<SetObjectInt>(plugin, kGvrSetSourceBuffer);
    SetObjectInt setLayer = Entry<SetObjectInt>(plugin, kGvrSetSourceLayer);
    ListItem setItem = Entry<ListItem>(plugin, kGvrSetListItem);
    if (frames.viewportList == nullptr || recommended == nullptr || getItem == nullptr || fieldOfView == nullptr || setItem == nullptr)
        return;
    // Refills the whole list with the plug-in's recommendation, so settings of our own, such as
    // the source rectangles, have to be applied after this call.
    recommended(s_PublishedSettings.context, frames.viewportList);
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        getItem(frames.viewportList, eye, frames.viewports[eye]);
        // Writes four floats, from left through top, into this eye's field of view. Device event 2
        // later copies them to the main thread's set for projections.
        fieldOfView(frames.viewports[eye], &frames.eyes[eye].left);
        if (!IsMetal() && setBuffer != nullptr)
        {
            // This must agree with the buffers made in CreateSwapChainOf. With multiview there is
            // one buffer whose layer 0 or 1 is the eye; otherwise each eye has its own buffer, 0
            // or 1.
            if (frames.multiviewActive)
            {
                setBuffer(frames.viewports[eye], 0);
                if (setLayer != nullptr)
                    setLayer(frames.viewports[eye], eye);
            }
            else
            {
                setBuffer(frames.viewports[eye], eye);
            }
        }
        setItem(frames.viewportList, eye, frames.viewports[eye]);
    }
}

void CheckTargetSize(FrameManager& frames)
{
    TargetSize targetSize = Entry<TargetSize>(s_PublishedSettings.plugin, kGvrGetRecommendedTargetSize);
    if (targetSize == nullptr)
        return;
    const uint64_t size = targetSize(s_PublishedSettings.context);
    // Both dimensions come packed in one value, width in the low half and height in the high half.
    // For example, 0x0000040000000800 is 2048 by 1024, which becomes an eye of 1024 by 1024
    // because the width spans both eyes.
    const int32_t width = int32_t(uint32_t(size & 0xffffffffu));
    const int32_t height = int32_t(uint32_t(size >> 32));
    // The remembered size starts at 0 by 0, so the first real size always counts as a change.
    // While the size stays the same, the viewports are not queried again.
    if (width == frames.lastTargetSize[0] && height == frames.lastTargetSize[1])
        return;
    frames.eyeWidth = width / 2;
    frames.eyeHeight = height;
    frames.targetSizeChanged = true;
    EnsureViewports(frames);
    UpdateViewports(frames);
    frames.lastTargetSize[0] = width;
    frames.lastTargetSize[1] = height;
}

void SubmitCurrentFrame(FrameManager& frames)
{
    SubmitFrame submit = Entry<SubmitFrame>(s_PublishedSettings.plugin, kGvrSubmitFrame);
    // The head matrix must be the one the frame was rendered with, so it comes from the published
    // settings and not from the state's newer pose. The frame's address is passed so that the
    // plug-in can clear the handle.
    if (frames.frame != nullptr && submit != nullptr)
        submit(&frames.frame, frames.viewportList, s_PublishedSettings.submitHeadMatrix);
}

void AcquireNextFrame(FrameManager& frames, bool findBuffer)
{
    AcquireFrame acquire = Entry<AcquireFrame>(s_PublishedSettings.plugin, kGvrAcquireFrame);
    if (frames.swapChain == nullptr || frames.frame != nullptr || acquire == nullptr)
        return;
    // The swap chain may have no free buffer yet, in which case this gives null and the loop below
    // asks again until a frame arrives, the wait function gives up or the budget is spent.
    frames.frame = acquire(frames.swapChain);
    const double waitStart = s_FrameClock();
    while (frames.frame == nullptr)
    {
        // The budget is tested before each wait, so the total can exceed it by about one wait, 10
        // ms with the default function. The frame stays null, and the callers have to cope with
        // that.
        if (s_FrameClock() - waitStart >= kDaydreamFrameWaitBudget)
        {
            ErrorString("[VRDaydream] No frame from the swap chain within the wait budget; the frame is skipped.");
            return;
        }
        if (!s_FrameWait())
            return;
        frames.frame = acquire(frames.swapChain);
    }
    // EyeTextureCreated passes false because it queries and binds the framebuffer itself while it
    // is still recording which buffer owns which id.
    if (!findBuffer)
        return;
    GetFramebuffer framebufferOf = Entry<GetFramebuffer>(s_PublishedSettings.plugin, kGvrGetFramebuffer);
    BindFrame bind = Entry<BindFrame>(s_PublishedSettings.plugin, kGvrBindFrame);
    if (framebufferOf == nullptr)
        return;
    // Finds which engine eye texture lies behind this frame by comparing its first framebuffer
    // with the recorded ids. With ids {5, 8, 11} and a framebuffer of 8, the current buffer
    // becomes 1. If none matches, the previous index is kept.
    const int32_t framebuffer = framebufferOf(frames.frame, 0);
    if (bind != nullptr)
        bind(frames.frame);
    for (int32_t buffer = 0; buffer < 3; ++buffer)
        if (frames.bufferTextures[buffer] == framebuffer)
        {
            frames.currentBuffer = buffer;
            break;
        }
}

void DestroySwapChain(FrameManager& frames)
{
    if (frames.swapChain == nullptr)
        return;
    const VRDaydreamPluginTable* plugin = s_PublishedSettings.plugin;
    // A held frame belongs to the swap chain, so it is submitted before the chain is destroyed.
    // The viewports and the list go last because that submit still uses the list.
    SubmitCurrentFrame(frames);
    if (DestroyObject destroy = Entry<DestroyObject>(plugin, kGvrDestroySwapChain))
        destroy(&frames.swapChain);
    frames.swapChain = nullptr;
    if (DestroyObject destroyViewport = Entry<DestroyObject>(plugin, kGvrDestroyViewport))
    {
        destroyViewport(&frames.viewports[0]);
        destroyViewport(&frames.viewports[1]);
    }
    frames.viewports[0] = frames.viewports[1] = nullptr;
    if (DestroyObject destroyList = Entry<DestroyObject>(plugin, kGvrDestroyViewportList))
        destroyList(&frames.viewportList);
    frames.viewportList = nullptr;
}

void CreateSwapChainOf(FrameManager& frames, int32_t width, int32_t height, int32_t samples)
{
    if (IsMetal())
        return;
    const VRDaydreamPluginTable* plugin = s_PublishedSettings.plugin;
    // A new sample count tears down the viewports along with the chain. With an unchanged count
    // only the chain is replaced below, and the existing viewports are updated for the new one.
    if (samples != frames.samples)
        DestroySwapChain(frames);
    frames.samples = samples;
    if (frames.swapChain != nullptr)
        if (DestroyObject destroy = Entry<DestroyObject>(plugin, kGvrDestroySwapChain))
        {
            destroy(&frames.swapChain);
            frames.swapChain = nullptr;
        }
    CreateObject createDescription = Entry<CreateObject>(plugin, kGvrCreateBufferDescription);
    CreateSwapChain create = Entry<CreateSwapChain>(plugin, kGvrCreateSwapChain);
    if (createDescription == nullptr || create == nullptr)
        return;
    SetObjectSize setSize = Entry<SetObjectSize>(plugin, kGvrSetBufferDescriptionSize);
    SetObjectInt setSamples = Entry<SetObjectInt>(plugin, kGvrSetBufferDescriptionSamples);
    SetObjectInt setColor = Entry<SetObjectInt>(plugin, kGvrSetBufferDescriptionColorFormat);
    SetObjectInt setDepth = Entry<SetObjectInt>(plugin, kGvrSetBufferDescriptionDepthStencilFormat);
    SetObjectInt setLayers = Entry<SetObjectInt>(plugin, kGvrSetBufferDescriptionMultiviewLayers);
    // Multiview uses a single buffer with two layers, one per eye; otherwise there are two
    // separate buffers. UpdateViewports assigns the eyes by the same rule, so change the two
    // together.
    const int32_t count = frames.multiviewActive ? 1 : 2;
    void* descriptions[2] = {nullptr, nullptr};
    for (int32_t index = 0; index < count; ++index)
    {
        void* description = descriptions[index] = createDescription(s_PublishedSettings.context);
        // Packed like the recommended target size, with the width in the low 32 bits. The casts to
        // uint32_t come first so that a negative width could not fill the height's half with sign
        // bits.
        if (setSize != nullptr)
            setSize(description, uint64_t(uint32_t(width)) | uint64_t(uint32_t(height)) << 32);
        if (setSamples != nullptr)
            setSamples(description, samples);
        if (setColor != nullptr)
            setColor(description, s_PublishedSettings.use32BitDisplayBuffer ? 0 : 1);
        if (setDepth != nullptr)
            setDepth(description, 255);
        if (frames.multiviewActive && setLayers != nullptr)
            setLayers(description, 2);
    }
    frames.swapChain = create(s_PublishedSettings.context, descriptions, count);
    // The descriptions are needed only while the swap chain is created, so they are destroyed here
    // even if the creation returned null.
    if (DestroyObject destroyDescription = Entry<DestroyObject>(plugin, kGvrDestroyBufferDescription))
        for (int32_t index = 0; index < count; ++index)
            destroyDescription(&descriptions[index]);
    // The viewports may just have been destroyed with the old chain, so they are made first, then
    // refilled, and the rectangles are set last because the refill replaces the list's contents.
    EnsureViewports(frames);
    UpdateViewports(frames);
    SetSourceRects(frames, s_PublishedSettings.viewportScale);
}

void CallHook(void* hooks, bool before)
{
    // Both the hook table and each hook in it are optional. The calls come in pairs around plug-in
    // work, before and after, so the engine can set aside and take back its own rendering state.
    if (hooks == nullptr)
        return;
    const VRRenderThreadHooks& around = *static_cast<const VRRenderThreadHooks*>(hooks);
    void (*hook)() = before ? around.beforePluginRendering : around.afterPluginRendering;
    if (hook != nullptr)
        hook();
}

void RenderThreadEvent(int32_t event, intptr_t data, void* hooks)
{
    // With an active display subsystem this path does no rendering of its own, so every event is
    // ignored, pause and teardown included.
    if (s_Daydream == nullptr || s_PublishedSettings.displaySubsystemActive)
        return;
    FrameManager& frames = s_Daydream->frameManager;
    frames.settings = &s_PublishedSettings;
    switch (event)
    {
        case 0:
            // The viewports are refreshed each frame while the video layer is on, and otherwise
            // only in a frame whose published settings carry a new scale.
            if (!frames.paused && (s_PublishedSettings.videoLayerEnabled || s_PublishedSettings.viewportScaleChanged))
            {
                UpdateViewports(frames);
                SetSourceRects(frames, s_PublishedSettings.viewportScale);
            }
            break;
        case 2:
            if (frames.paused)
                break;
            CallHook(hooks, true);
            // The finished frame has to be submitted before the next can be acquired. The target
            // size is checked last, so a change is noticed here and acted on when the main thread
            // asks for new eye textures.
            SubmitCurrentFrame(frames);
            AcquireNextFrame(frames, true);
            CheckTargetSize(frames);
            CallHook(hooks, false);
            break;
        case 4:
            CallHook(hooks, true);
            // The process-wide flag lets this block run once even if the device is shut down and
            // started again. Multiview is settled here, before the swap chain is created, because
            // the number of buffers and the viewport layout depend on it.
            if (!s_GraphicsInitialisedOnce && !IsMetal())
            {
                s_GraphicsInitialisedOnce = true;
                frames.graphicsInitialised = true;
                if (ContextCall initialise = Entry<ContextCall>(s_PublishedSettings.plugin, kGvrInitializeGraphics))
                    initialise(s_PublishedSettings.context);
                if (s_PublishedSettings.multiviewRequested)
                    if (SetMultiview multiview = Entry<SetMultiview>(s_PublishedSettings.plugin, kGvrSetMultiview))
                        frames.multiviewActive = multiview(s_PublishedSettings.context, 1);
            }
            CheckTargetSize(frames);
            // The swap chain is about to be created at the new size, so the change is already
            // dealt with. Leaving the flag set would make device event 2 request another
            // recreation.
            frames.targetSizeChanged = false;
            CreateSwapChainOf(frames, frames.eyeWidth, frames.eyeHeight, s_PublishedSettings.samples);
            CallHook(hooks, false);
            break;
        case 5:
            CallHook(hooks, true);
            DestroySwapChain(frames);
            CallHook(hooks, false);
            break;
        case 6:
            CallHook(hooks, true);
            // Only a data value of 1 pauses; any other value resumes. While paused, events 0 and 2
            // do nothing, so no frame is submitted or acquired.
            frames.paused = data == 1;
            if (frames.paused)
            {
                if (ContextCall pause = Entry<ContextCall>(s_PublishedSettings.plugin, kGvrPauseTracking))
                    pause(s_PublishedSettings.context);
            }
            else
            {
                if (ContextCall resume = Entry<ContextCall>(s_PublishedSettings.plugin, kGvrResumeTracking))
                    resume(s_PublishedSettings.context);
                // The recommended size may have changed while the application was paused, so it is
                // compared again before normal frames continue.
                CheckTargetSize(frames);
                if (ContextCall refresh = Entry<ContextCall>(s_PublishedSettings.plugin, kGvrRefreshViewerProfile))
                    refresh(s_PublishedSettings.context);
            }
            CallHook(hooks, false);
            break;
        default:
            break;
    }
}

bool EyeTextureCreated(int32_t eye, int32_t bufferIndex, intptr_t, int32_t, const void* surface, void** nativeTexture)
{
    // The output is cleared first, so each early return leaves a null texture and not whatever the
    // caller had there.
    if (nativeTexture != nullptr)
        *nativeTexture = nullptr;
    if (s_Daydream == nullptr || IsMetal())
        return false;
    FrameManager& frames = s_Daydream->frameManager;
    // Eye 0 opens a new frame and eye 1 shares it, taking its own framebuffer from the same frame.
    // Eye 1 gets here only if no frame is held, for example after a timed-out wait. With three
    // buffers, each call for eye 0 submits one frame and acquires the next, which walks through
    // the swap chain's buffers.
    if (eye == 0 || frames.frame == nullptr)
    {
        SubmitCurrentFrame(frames);
        if (eye == 0 && bufferIndex == 0 && surface != nullptr)
        {
            // The surface is read as 32-bit integers: width, height and sample count. The swap
            // chain is rebuilt only for the first buffer, as later buffers are further frames of
            // that same chain.
            const int32_t* words = static_cast<const int32_t*>(surface);
            CreateSwapChainOf(frames, words[0], words[1], words[2]);
        }
        AcquireNextFrame(frames, false);
    }
    GetFramebuffer framebufferOf = Entry<GetFramebuffer>(kGvrGetFramebuffer);
    // A missing frame still counts as handled: the result is true while the native texture stays
    // null.
    if (frames.frame == nullptr || framebufferOf == nullptr)
        return true;
    const int32_t framebuffer = framebufferOf(frames.frame, eye);
    if (BindFrame bind = Entry<BindFrame>(kGvrBindFrame))
        bind(frames.frame);
    // The plug-in's bind changes the graphics state behind the device's back, so the state the
    // device remembers is discarded before it draws again.
    if (HasGfxDevice())
        GetRealGfxDevice().InvalidateState();
    // The eye renders straight into the texture behind the plug-in's framebuffer.
    if (nativeTexture != nullptr && framebuffer > 0)
        *nativeTexture = reinterpret_cast<void*>(uintptr_t(GetNativeFramebufferColorTexture(uint32_t(framebuffer))));
    // Remembers eye 0's framebuffer id for this buffer, which AcquireNextFrame later compares with
    // a new frame's id to find the buffer index.
    if (eye == 0 && bufferIndex >= 0 && bufferIndex < 3)
        frames.bufferTextures[bufferIndex] = framebuffer;
    return true;
}

bool EyeTextureReleased(int32_t, int32_t, bool)
{
    // There is nothing to free per texture: the textures belong to the swap chain and go away with
    // it in DestroySwapChain.
    return true;
}

// ---- main thread ----

void DeviceEvent(int32_t event, intptr_t payload)
{
    if (s_Daydream == nullptr || event >= 18)
        return;
    DaydreamState& state = *s_Daydream;
    switch (event)
    {
        case 0:
            PredictHeadMatrix(kUpdatePredictionNanoseconds, state.headMatrix);
            break;
        case 2:
        {
            RenderSettings& settings = state.renderSettings;
            settings.samples = CurrentAntiAliasing();
            // The frame is rendered and submitted with this one prediction. Copying it to
            // headMatrix makes the node poses, and so the eye positions, agree with the matrix the
            // plug-in receives at submit.
            PredictHeadMatrix(kFramePredictionNanoseconds, settings.submitHeadMatrix);
            std::memcpy(state.headMatrix, settings.submitHeadMatrix, sizeof(state.headMatrix));
            settings.videoLayerEnabled = state.videoLayerEnabled;
            settings.displaySubsystemActive = state.displaySubsystemActive;
            Publish();
            // Cleared only after publishing, so the published copy carries the new scale flag for
            // one frame and the next publish drops it again.
            settings.viewportScaleChanged = false;
            if (!state.displaySubsystemActive && state.configuration != nullptr)
            {
                FrameManager& frames = state.frameManager;
                // Brings the render side's results over: the fields of view feed EyeProjection,
                // and the sizes and buffer index tell the engine which eye texture to use next.
                // All of this is skipped while a display subsystem is active.
                state.eyeFieldOfView[0] = frames.eyes[0];
                state.eyeFieldOfView[1] = frames.eyes[1];
                state.configuration->eyeTextureWidth = uint32_t(frames.eyeWidth);
                state.configuration->eyeTextureHeight = uint32_t(frames.eyeHeight);
                state.configuration->frameCounter = uint32_t(frames.currentBuffer);
                if (frames.multiviewActive)
                {
                    state.configuration->eyeTextureFlags |= 4u;
                    state.configuration->eyeTextureLayoutMask |= 4u;
                }
                // The configuration already holds the new eye size at this point, so the
                // recreation requested here can pick it up. The flag is cleared below, which keeps
                // one change from asking again in every frame.
                if (frames.targetSizeChanged)
                    if (auto* registration = static_cast<VRDeviceRegistrationInterface*>(GetPluginInterfaces()->FindInterface(&kVRDeviceRegistrationGUID)))
                        registration->RequestEyeTextureRecreation();
            }
            state.frameManager.targetSizeChanged = false;
            break;
        }
        case 4:
        {
            float scale = 0.0f;
            // The payload carries the bits of a float, not a number to convert: 0x3F000000 means
            // 0.5. A plain cast would turn it into a huge value.
            std::memcpy(&scale, &payload, sizeof(scale));
            state.renderSettings.viewportScale = scale;
            state.renderSettings.viewportScaleChanged = true;
            break;
        }
        case 11:
            NotifyCardboardVREnableStatus(true);
            break;
        case 12:
            NotifyCardboardVREnableStatus(false);
            break;
        case 15:
            if (ContextCall recenter = Entry<ContextCall>(kGvrRecenterTracking))
                recenter(state.context);
            break;
        case 16:
            // The state reference dangles after this call, so nothing may touch it before the
            // function returns.
            FreeState();
            break;
        case 17:
            // Only a zero payload marks the distortion as changed. The flag is then picked up and
            // cleared by DistortionMaterial.
            if (payload == 0)
                state.distortionChanged = true;
            break;
        default:
            break;
    }
}

// The plug-in's row-major matrix m read as the engine's matrix of the same values.
Matrix4x4f FromPlugin(const float* m)
{
    Matrix4x4f result;
    std::memcpy(result.GetPtr(), m, sizeof(float) * 16);
    return result;
}

// The eye's pose from an eye-from-head and the head matrix: the inverse of the eye's view
// (row-major, in the plug-in's right-handed system) turned into the engine's left-handed one.
void EyePose(const float* eyeFromHead, const float* head, Vector3f& position, Quaternionf& rotation)
{
    Matrix4x4f product;
    // The plug-in's rows are copied straight into an engine matrix, so each operand is a
    // transpose. Since the transpose of eye times head is head transposed times eye transposed,
    // the head goes first, and the product read by rows is the eye's view matrix.
    MultiplyMatrices4x4(FromPlugin(head), FromPlugin(eyeFromHead), product);
    const float* m = product.GetPtr(); // row-major reading: rotation rows, translation at 3, 7, 11
    float p[16] = {};
    for (int r = 0; r < 3; ++r)
    {
        // The inverse of a rotation and translation without scale: the rotation is transposed, and
        // the translation is minus the transposed rotation times the old translation. It would be
        // wrong for a view matrix that contained scale.
        for (int c = 0; c < 3; ++c)
            p[r * 4 + c] = m[c * 4 + r];
        p[r * 4 + 3] = -(m[0 * 4 + r] * m[3] + m[1 * 4 + r] * m[7] + m[2 * 4 + r] * m[11]);
    }
    p[15] = 1.0f;
    // Flips the z axis on both sides, which negates the entries where exactly one of row and
    // column is 2. A translation of (1, 2, 3) becomes (1, 2, -3), and the z row's own diagonal
    // entry keeps its sign.
    const float s[4] = {1.0f, 1.0f, -1.0f, 1.0f};
    Matrix4x4f engine;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            engine.Get(r, c) = s[r] * p[r * 4 + c] * s[c];
    position = Vector3f(engine.Get(0, 3), engine.Get(1, 3), engine.Get(2, 3));
    rotation = MatrixToQuaternion(engine);
}

void WriteRecord(VRNodeState& record, int32_t index, const char* name, const Vector3f& position, const Quaternionf& rotation)
{
    // The buffer is zeroed and the copy stops one byte short of its size, so the name is always
    // terminated even when it has to be cut.
    std::memset(record.name, 0, sizeof(record.name));
    std::strncpy(record.name, name, sizeof(record.name) - 1);
    record.nodeKind = index;
    // All the records carry the headset's id, so they are told apart by nodeKind, which is the
    // record's index from 0 for the left eye to 3 for the head.
    record.uniqueId = int32_t(s_InputIds[0]);
    record.availableFields = kPositionAndRotation;
    record.position[0] = position.x;
    record.position[1] = position.y;
    record.position[2] = position.z;
    record.rotation[0] = rotation.x;
    record.rotation[1] = rotation.y;
    record.rotation[2] = rotation.z;
    record.rotation[3] = rotation.w;
    record.tracked = 1;
}

void UpdateNodeStates(VRNodeState* records, int32_t count)
{
    GetEyeFromHead eyeFromHead = Entry<GetEyeFromHead>(kGvrGetEyeFromHeadMatrix);
    if (s_Daydream == nullptr || records == nullptr || eyeFromHead == nullptr)
        return;
    Vector3f positions[2];
    Quaternionf rotations[2];
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        float matrix[16] = {};
        eyeFromHead(s_Daydream->context, eye, matrix);
        // Uses the head matrix last stored by device event 0 or 2, so the poses are only as fresh
        // as the latest of those events.
        EyePose(matrix, s_Daydream->headMatrix, positions[eye], rotations[eye]);
    }
    const Vector3f center = (positions[0] + positions[1]) * 0.5f;
    // A quaternion and its negative are the same rotation. If the two point in opposite
    // directions, their sum would nearly cancel, so the second is negated before averaging. The
    // result is then scaled back to unit length.
    Quaternionf second = rotations[1];
    if (Dot(rotations[0], second) < 0.0f)
        second = second * -1.0f;
    const Quaternionf blend = Normalize((rotations[0] + second) * 0.5f);
    const char* const names[] = {"Left Eye", "Right Eye", "Center Eye", "Head"};
    const Vector3f recordPositions[] = {positions[0], positions[1], center, center};
    const Quaternionf recordRotations[] = {rotations[0], rotations[1], blend, blend};
    // A caller with room for fewer than four records gets the first ones only, so a count of 2
    // yields just the two eyes.
    for (int32_t index = 0; index < 4 && index < count; ++index)
        WriteRecord(records[index], index, names[index], recordPositions[index], recordRotations[index]);
}

float TanDegrees(float degrees)
{
    // Converts degrees to radians and takes the tangent; 45 degrees gives about 1, so a frustum
    // edge at a near plane of 0.3 lies about 0.3 from the axis.
    return std::tan(degrees / 360.0f * 2.0f * kPi);
}

bool EyeProjection(int32_t eye, float* matrix, float nearPlane, float farPlane)
{
    if (s_Daydream == nullptr || matrix == nullptr || eye < 0 || eye > 2)
        return false;
    const FieldOfView* eyes = s_Daydream->eyeFieldOfView;
    // Index 2 is a combined view: the wider of the two eyes' angles on the left and on the right,
    // with the vertical angles taken from eye 0.
    FieldOfView view = eye < 2 ? eyes[eye] : FieldOfView{std::max(eyes[0].left, eyes[1].left), std::max(eyes[0].right, eyes[1].right), eyes[0].bottom, eyes[0].top};
    Matrix4x4f projection = Matrix4x4f::identity;
    // The angles are stored as positive outward values, so left and bottom are negated to give
    // signed frustum edges. This keeps the off-centre shape of each eye's view.
    projection.SetFrustum(-TanDegrees(view.left) * nearPlane, TanDegrees(view.right) * nearPlane, -TanDegrees(view.bottom) * nearPlane,
                          TanDegrees(view.top) * nearPlane, nearPlane, farPlane);
    std::memcpy(matrix, projection.GetPtr(), sizeof(float) * 16);
    return true;
}

void RefreshConfiguration(VRDeviceConfiguration* configuration)
{
    if (s_Daydream == nullptr || configuration == nullptr)
        return;
    GetText vendor = Entry<GetText>(kGvrGetViewerVendor);
    GetText model = Entry<GetText>(kGvrGetViewerModel);
    const char* vendorText = vendor != nullptr ? vendor(s_Daydream->context) : nullptr;
    const char* modelText = model != nullptr ? model(s_Daydream->context) : nullptr;
    // Missing texts are replaced by empty strings before formatting, and snprintf cuts a long name
    // to fit and terminates it.
    std::snprintf(configuration->modelName, sizeof(configuration->modelName), "%s - %s", vendorText != nullptr ? vendorText : "",
                  modelText != nullptr ? modelText : "");
    if (ScreenManager* screen = GetScreenManagerPtr())
        configuration->refreshRate = float(screen->GetCurrentResolution().refreshRate);
    const FieldOfView* eyes = s_Daydream->eyeFieldOfView;
    // The larger vertical half-angle of both eyes is doubled to get a symmetric view that covers
    // them: 40 degrees below and 50 above give 100, not 90.
    float fieldOfView = 0.0f;
    for (int eye = 0; eye < 2; ++eye)
        fieldOfView = std::max(fieldOfView, 2.0f * std::max(eyes[eye].bottom, eyes[eye].top));
    configuration->fieldOfView = fieldOfView;
    // The width spans the left eye's outer angle to the right eye's outer angle. With 45 degrees
    // on each side and a vertical field of 90, this is tan 45 over tan 45, an aspect of 1.
    configuration->aspectRatio = std::tan((eyes[0].left + eyes[1].right) / 360.0f * 2.0f * kPi * 0.5f) / std::tan(fieldOfView / 360.0f * 2.0f * kPi * 0.5f);
}

void DistortedPoint(int32_t eye, const float point[2], float out[2])
{
    // The plug-in writes three points, and the middle one stands for them all. If the function is
    // missing, the array stays zero and the result is (0, 0).
    float three[6] = {};
    if (DistortPoint distort = Entry<DistortPoint>(kGvrDistortPoint))
        distort(s_Daydream->context, eye, point, three);
    out[0] = three[2];
    out[1] = three[3];
}

float DistanceSquared(const float a[2], const float b[2])
{
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]);
}

void DistortionMesh(int32_t eye, uint32_t columns, uint32_t rows, void* positions, void* uvs, void* indices)
{
    // At least two columns and two rows are needed, since the coordinates divide by the count
    // minus one. The caller must provide two floats per vertex in both vertex arrays and six
    // 32-bit indices per cell, (columns - 1) * (rows - 1) cells in all.
    if (s_Daydream == nullptr || positions == nullptr || uvs == nullptr || indices == nullptr || columns < 2 || rows < 2)
        return;
    float* outPositions = static_cast<float*>(positions);
    float* outUVs = static_cast<float*>(uvs);
    uint32_t* outIndices = static_cast<uint32_t*>(indices);
    uint32_t written = 0;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
        {
            const uint32_t v = r * columns + c;
            const float uv[2] = {float(c) / float(columns - 1), float(r) / float(rows - 1)};
            outUVs[v * 2] = uv[0];
            outUVs[v * 2 + 1] = uv[1];
            // The texture coordinate keeps the regular grid while the position is the point that
            // the lens distortion maps onto it, so drawing the mesh counteracts the lens.
            UndistortDaydreamPoint(eye, uv, 0.001f, outPositions + v * 2);
            if (r >= 1 && c >= 1)
            {
                // Two triangles for the cell whose last corner is v, emitted once its upper and
                // left neighbours exist. With 3 columns and r = c = 1, v is 4 and the indices are
                // 4, 1, 0 and 0, 3, 4.
                const uint32_t cell[6] = {v, v - columns, v - columns - 1, v - columns - 1, v - 1, v};
                std::memcpy(outIndices + written, cell, sizeof(cell));
                written += 6;
            }
        }
}

bool DistortionMaterial(void*)
{
    if (s_Daydream == nullptr)
        return false;
    // Reading the flag also clears it, so each change is reported to one caller only and repeated
    // events before the read merge into one.
    const bool changed = s_Daydream->distortionChanged;
    s_Daydream->distortionChanged = false;
    return changed;
}

intptr_t ExternalMatrix(intptr_t argument)
{
    if (s_Daydream == nullptr || argument == 0)
        return 0;
    const float* m = reinterpret_cast<const float*>(argument);
    const float s[4] = {1.0f, 1.0f, -1.0f, 1.0f};
    // S·M·S of the row-major matrix, then transposed into the engine's layout.
    float* out = s_Daydream->renderSettings.externalMatrix;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[c * 4 + r] = s[r] * m[r * 4 + c] * s[c];
    // The matrix is stored in the main thread's settings only; it reaches the published copy with
    // the next device event 2.
    return 0;
}

void DescribeInputDevice(int32_t deviceId, void* definition)
{
    // Answers for the headset alone. Its id is the hash of the viewer's model name once
    // initialisation has run, so ids of the two controllers fall through here undescribed.
    if (s_Daydream == nullptr || definition == nullptr || uint32_t(deviceId) != s_InputIds[0])
        return;
    INuvroXRInputDeviceDefinition& device = *static_cast<INuvroXRInputDeviceDefinition*>(definition);
    device.SetName("Daydream HMD");
    device.SetRole(1);
    GetText vendor = Entry<GetText>(kGvrGetViewerVendor);
    const char* vendorText = vendor != nullptr ? vendor(s_Daydream->context) : nullptr;
    device.SetManufacturer(vendorText != nullptr ? vendorText : "");
    device.AddFeatureAndUsage("TrackingState", kNuvroXRInputFeatureTypeDiscreteStates, "TrackingState");
    device.AddFeatureAndUsage("IsTracked", kNuvroXRInputFeatureTypeBinary, "IsTracked");
    device.AddFeatureAndUsage("Device - Position", kNuvroXRInputFeatureTypeAxis3D, "DevicePosition");
    device.AddFeatureAndUsage("Device - Rotation", kNuvroXRInputFeatureTypeRotation, "DeviceRotation");
    device.AddFeatureAndUsage("LeftEye - Position", kNuvroXRInputFeatureTypeAxis3D, "LeftEyePosition");
    device.AddFeatureAndUsage("LeftEye - Rotation", kNuvroXRInputFeatureTypeRotation, "LeftEyeRotation");
    device.AddFeatureAndUsage("RightEye - Position", kNuvroXRInputFeatureTypeAxis3D, "RightEyePosition");
    device.AddFeatureAndUsage("RightEye - Rotation", kNuvroXRInputFeatureTypeRotation, "RightEyeRotation");
    device.AddFeatureAndUsage("CenterEye - Position", kNuvroXRInputFeatureTypeAxis3D, "CenterEyePosition");
    device.AddFeatureAndUsage("CenterEye - Rotation", kNuvroXRInputFeatureTypeRotation, "CenterEyeRotation");
}

intptr_t Hook440(intptr_t, intptr_t)
{
    return 0;
}

uint8_t AlwaysPresent(void*)
{
    return 1;
}

VRSplashScreen* MakeCardboardSplash()
{
    VRSplashScreenParameters parameters;
    parameters.followMode = 0;
    parameters.loadAsynchronously = true;
    parameters.duration = 4.5f;
    parameters.backgroundColor = ColorRGBAf(0.3019608f, 0.3019608f, 0.3019608f, 1.0f);
    parameters.distance = 2.0f;
    parameters.cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    parameters.fadeDuration = 1.5f;
    parameters.quitOnEscape = true;
    return MakeBuiltinVRSplashScreen(parameters);
}

void ReadInitialFieldsOfView(DaydreamState& state)
{
    CreateObject createList = Entry<CreateObject>(kGvrCreateViewportList);
    ContextAndObject recommended = Entry<ContextAndObject>(kGvrGetRecommendedViewports);
    CreateObject createViewport = Entry<CreateObject>(kGvrCreateViewport);
    ListItem getItem = Entry<ListItem>(kGvrGetListItem);
    GetFieldOfView fieldOfView = Entry<GetFieldOfView>(kGvrGetViewportFieldOfView);
    DestroyObject destroyViewport = Entry<DestroyObject>(kGvrDestroyViewport);
    DestroyObject destroyList = Entry<DestroyObject>(kGvrDestroyViewportList);
    if (createList == nullptr || recommended == nullptr || createViewport == nullptr || getItem == nullptr || fieldOfView == nullptr)
        return;
    // A temporary list gives the projection code usable angles before the render side has created
    // its own viewports. It is kept apart from the frame manager and destroyed below.
    void* list = createList(state.context);
    recommended(state.context, list);
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        void* viewport = createViewport(state.context);
        getItem(list, eye, viewport);
        fieldOfView(viewport, &state.eyeFieldOfView[eye].left);
        if (destroyViewport != nullptr)
            destroyViewport(&viewport);
    }
    if (destroyList != nullptr)
        destroyList(&list);
}

void FillConfiguration(DaydreamState& state, VRDeviceConfiguration& configuration, const PlayerSettings* player)
{
    configuration.flag164 = 0;
    configuration.flag165 = state.daydreamMode ? 1 : 0;
    configuration.renderThreadSyncMode = 2;
    configuration.metalFlushMode = 0;
    configuration.updateWhileInactive = 1;
    configuration.eyePosesFromInputTracking = 1;
    configuration.hasDeviceFieldOfView = 1;
    configuration.stereoAspectIsAspectRatio = 1;
    configuration.hasDeviceStereoSeparation = 1;
    // Stored as an offset from 1, so -0.3 stands for an initial render scale of 0.7. Both modes
    // currently hold the same offset.
    configuration.initialRenderScaleMinusOne = state.renderScaleOffset[state.daydreamMode ? 1 : 0];
    configuration.nativeDevicePointer = state.context;
    configuration.deviceEvent = &DeviceEvent;
    configuration.renderThreadEvent = &RenderThreadEvent;
    configuration.updateNodeStates = &UpdateNodeStates;
    configuration.refreshConfiguration = &RefreshConfiguration;
    configuration.eyeTextureCreated = &EyeTextureCreated;
    configuration.eyeTextureReleased = &EyeTextureReleased;
    configuration.overrideEyeProjection = &EyeProjection;
    configuration.distortionMesh = &DistortionMesh;
    configuration.distortionMaterial = &DistortionMaterial;
    configuration.describeInputDevice = &DescribeInputDevice;
    configuration.hook440 = &Hook440;
    configuration.hook504 = &ExternalMatrix;
    configuration.mirrorBlitModeLocked = 1;
    if (IsMetal())
        configuration.mirrorBlitMode = 5;
    // From here on only the eye textures are described. With an active display subsystem those
    // fields keep whatever the caller had put in them.
    if (state.displaySubsystemActive)
        return;
    const bool use32Bit = player != nullptr && player->m_Use32BitDisplayBuffer;
    configuration.eyeTextureLayoutMask = 1;
    // Must not exceed the three entries of bufferTextures, or frames of the extra buffers could
    // not be matched to an index.
    configuration.eyeTextureBufferCount = state.daydreamMode ? 3 : 1;
    configuration.eyeTextureColorFormat = use32Bit ? 0 : 4;
    // Starts clean; device event 2 adds the multiview bits here and to the layout mask once the
    // render side has actually turned multiview on.
    configuration.eyeTextureFlags = 0;
    const int32_t depthFormat = player == nullptr ? 0
                                : state.daydreamMode ? player->m_VRSettings.daydream.depthFormat
                                                     : player->m_VRSettings.cardboard.depthFormat;
    // Reverses the order of the player setting: 0 gives 2, 1 gives 1 and 2 gives 0. Any other
    // setting gives 3.
    configuration.eyeTextureDepthFormat = depthFormat >= 0 && depthFormat <= 2 ? 2 - depthFormat : 3;
}
} // namespace

void GetDaydreamInputIds(uint32_t ids[3])
{
    ids[0] = s_InputIds[0];
    ids[1] = s_InputIds[1];
    ids[2] = s_InputIds[2];
}

void SetDaydreamFrameWait(VRDaydreamFrameWait wait)
{
    // Passing null brings back the default 10 ms sleep, so the pointer can be called without a
    // test.
    s_FrameWait = wait != nullptr ? wait : &DefaultFrameWait;
}

void SetDaydreamFrameClock(VRDaydreamFrameClock clock)
{
    // The clock has to count in seconds, since the differences are compared with the frame wait
    // budget. Replace it together with the wait function if the wait does not take real time.
    s_FrameClock = clock != nullptr ? clock : &DefaultFrameClock;
}

// Searches for the point that the distortion maps onto the target, with a damped secant step on
// each axis. The tolerance is a distance and is squared once so that no square roots are needed. A
// target that already maps close enough to itself is returned unchanged.
void UndistortDaydreamPoint(int32_t eye, const float target[2], float tolerance, float out[2])
{
    const float toleranceSquared = tolerance * tolerance;
    float distorted[2];
    DistortedPoint(eye, target, distorted);
    out[0] = target[0];
    out[1] = target[1];
    if (DistanceSquared(distorted, target) <= toleranceSquared)
        return;
    const float centre[2] = {0.5f, 0.5f};
    float previous[2] = {0.5f, 0.5f};
    // The secant needs two different starting points. The second is normally the centre, but for
    // targets within about 0.32 of it, the root of 0.1, it moves to (0.7, 0.7).
    if (DistanceSquared(target, centre) <= 0.1f)
        previous[0] = previous[1] = 0.7f;
    float x[2] = {target[0], target[1]};
    for (int step = 0; step < kMaxUndistortSteps; ++step)
    {
        float atX[2], atPrevious[2];
        DistortedPoint(eye, x, atX);
        DistortedPoint(eye, previous, atPrevious);
        float next[2];
        for (int i = 0; i < 2; ++i)
        {
            float slope = 0.01f;
            // When the last two estimates practically coincide, the quotient below would be
            // unreliable, so a small fixed slope is used. Writing the test as a negation sends a
            // NaN, as from 0 / 0 when both are zero, to the other branch.
            if (!(std::fabs(x[i] - previous[i]) / x[i] < 1e-8f))
            {
                const float change = atX[i] - atPrevious[i];
                // The inverse slope is damped by 0.7 and limited to the range -1 to 1 against
                // overshooting. From 0.5 to 0.6 with distorted values 0.5 and 0.62 it is about
                // 0.58, so a target of 0.6 moves x to about 0.588.
                slope = change != 0.0f ? std::clamp((x[i] - previous[i]) / change * 0.7f, -1.0f, 1.0f) : 1.0f;
            }
            next[i] = x[i] + slope * (target[i] - atX[i]);
        }
        previous[0] = x[0];
        previous[1] = x[1];
        x[0] = next[0];
        x[1] = next[1];
        float atNext[2];
        DistortedPoint(eye, x, atNext);
        if (DistanceSquared(atNext, target) <= toleranceSquared)
            break;
    }
    // Reached on success and also when the steps run out, in which case the last estimate is
    // returned with no sign that the tolerance was missed.
    out[0] = x[0];
    out[1] = x[1];
}

const char* RegisterCardboardDevice()
{
    VRDeviceDefinition definition;
    std::memset(&definition, 0, sizeof(definition));
    std::strcpy(definition.name, kCardboardDeviceName);
    std::strcpy(definition.secondName, "Cardboard");
    std::strcpy(definition.libraryNames[0], "gvr");
    std::strcpy(definition.libraryNames[1], "libprotobuf-java-nano");
    std::strcpy(definition.libraryNames[2], "nuvrogvr");
    definition.libraryNameCount = 3;
    definition.byte785 = 1;
    definition.initialize = &InitializeCardboard;
    definition.isUserPresent = &AlwaysPresent;
    PluginInterfaceRegistry* registry = GetPluginInterfaces();
    // The registration interface is published on demand, so the device can be registered before
    // anything else has set it up. The lookup is repeated afterwards to get the interface just
    // published.
    if (registry->FindInterface(&kVRDeviceRegistrationGUID) == nullptr)
        PublishVRDeviceRegistrationInterface();
    auto* registration = static_cast<VRDeviceRegistrationInterface*>(registry->FindInterface(&kVRDeviceRegistrationGUID));
    registration->RegisterVRDeviceDefinition(&definition);
    return kCardboardDeviceName;
}

bool InitializeCardboard(VRDeviceConfiguration* configuration)
{
    return InitializeDaydream(configuration, false);
}

bool InitializeDaydream(VRDeviceConfiguration* configuration, bool daydreamMode)
{
    if (configuration == nullptr)
        return false;
    // The state must exist before anything else, because the short form of Entry finds the plug-in
    // table through s_Daydream.
    if (s_Daydream == nullptr)
        s_Daydream = NuvroNew<DaydreamState>(kMemVR);
    DaydreamState& state = *s_Daydream;
    state.configuration = configuration;
    state.daydreamMode = daydreamMode;

    auto* registration = static_cast<VRDeviceRegistrationInterface*>(GetPluginInterfaces()->FindInterface(&kVRDeviceRegistrationGUID));
    // Decides who renders. If a display subsystem is present, the render events, the eye texture
    // settings and the read-back in device event 2 are all switched off.
    state.displaySubsystemActive = registration != nullptr && registration->HasSubsystemKinds(kDisplaySubsystemKind);
    if (state.displaySubsystemActive)
        PrintConsole("[VRDaydream] XR Display Subsystem Active\n");

    // Both failure paths, here and at the context below, free the state and return before the
    // configuration has been written.
    if (!LoadCardboardPlugin(&state.plugin, "gvr"))
    {
        FreeState();
        return false;
    }
    const PlayerSettings* player = GetPlayerSettings();
    bool transitionView = false;
    if (!daydreamMode)
    {
        transitionView = player != nullptr && player->m_VRSettings.cardboard.enableTransitionView;
        state.videoLayerEnabled = false;
    }
    else
    {
        state.videoLayerEnabled = player != nullptr && player->m_VRSettings.daydream.enableVideoLayer;
    }
    SetCardboardTransitionViewEnabled(transitionView);

    CreateContext createContext = Entry<CreateContext>(kGvrCreateContext);
    state.context = createContext != nullptr ? createContext() : nullptr;
    if (state.context == nullptr)
    {
        FreeState();
        return false;
    }
    // Comes after the context is created because the configuration hands that pointer to the
    // engine as the native device.
    FillConfiguration(state, *configuration, player);

    // A null device or one of another class makes the cast null, and the splash screen factory is
    // then simply not set.
    if (VRDevice* device = dynamic_cast<VRDevice*>(GetCurrentVRDevice()))
        device->SetSplashScreenFactory(&MakeCardboardSplash);

    RenderSettings& settings = state.renderSettings;
    settings = RenderSettings();
    settings.plugin = &state.plugin;
    settings.context = state.context;
    settings.daydreamMode = daydreamMode;
    // Publishes the plug-in and context with default settings first; the second publish below adds
    // the values taken from the quality and player settings.
    Publish();

    ReadInitialFieldsOfView(state);

    settings.samples = CurrentAntiAliasing();
    settings.use32BitDisplayBuffer = player == nullptr || player->m_Use32BitDisplayBuffer;
    settings.multiviewRequested = player != nullptr && player->m_StereoRenderingPath != 0;
    settings.displaySubsystemActive = state.displaySubsystemActive;
    Publish();

    GetText model = Entry<GetText>(kGvrGetViewerModel);
    // The ids are hashes of names, so the same headset model gets the same id in each run. The
    // configuration and s_InputIds[0] must hold the same value, since DescribeInputDevice compares
    // against the latter.
    const uint32_t headsetId = HashName(model != nullptr ? model(state.context) : nullptr);
    configuration->headsetInputDeviceId = int32_t(headsetId);
    s_InputIds[0] = headsetId;
    s_InputIds[1] = HashName("Daydream Controller Right");
    s_InputIds[2] = HashName("Daydream Controller Left");
    return true;
}

bool IsDaydreamInitialized()
{
    // The state alone is not enough: it exists during initialisation before the context has been
    // created.
    return s_Daydream != nullptr && s_Daydream->context != nullptr;
}

void ShutdownDaydream()
{
    FreeState();
}
