#pragma once
// The built-in VR device provider for Cardboard and Daydream viewers. It registers the
// device "cardboard"; when the registry initialises it, the shell's Cardboard integration
// fills the Google VR plug-in's function table ("gvr"), and the adapter creates a plug-in
// context and fills the device's configuration: head and eye poses, eye projections, the
// distortion mesh, the viewer's name and input device, and on the render thread the
// plug-in's swap chain (acquire a frame for the eye textures, submit it with the head
// pose). Cardboard and Daydream modes differ only in their defaults.
//
// Every plug-in call goes through the table (index = byte offset / 8); plug-in matrices
// are 4 x 4 row-major, right-handed, translation in elements 3, 7 and 11.

#include <cstdint>

struct VRDeviceConfiguration;

inline constexpr int kDaydreamPluginEntryCount = 123;
// The table the integration fills; entries are cast to their call's type when used.
struct VRDaydreamPluginTable
{
    void (*entries[kDaydreamPluginEntryCount])();
};
static_assert(sizeof(VRDaydreamPluginTable) == 123 * 8, "the plug-in's table");

// The plug-in entries the adapter calls, by their index.
enum VRDaydreamEntry : int
{
    kGvrCreateContext = 0,
    kGvrInitializeGraphics = 12,
    kGvrGetRecommendedViewports = 14,
    kGvrGetRecommendedTargetSize = 16,
    kGvrSetMultiview = 20,
    kGvrCreateViewport = 21,
    kGvrDestroyViewport = 22,
    kGvrBeforeSourceRect = 23,
    kGvrSetSourceRect = 24,
    kGvrGetViewportFieldOfView = 25,
    kGvrSetSourceBuffer = 32,
    kGvrSetSourceLayer = 37,
    kGvrCreateViewportList = 41,
    kGvrDestroyViewportList = 42,
    kGvrGetListItem = 44,
    kGvrSetListItem = 45,
    kGvrCreateBufferDescription = 46,
    kGvrDestroyBufferDescription = 47,
    kGvrSetBufferDescriptionSize = 49,
    kGvrSetBufferDescriptionSamples = 51,
    kGvrSetBufferDescriptionColorFormat = 52,
    kGvrSetBufferDescriptionDepthStencilFormat = 53,
    kGvrSetBufferDescriptionMultiviewLayers = 54,
    kGvrCreateSwapChain = 55,
    kGvrDestroySwapChain = 56,
    kGvrAcquireFrame = 60,
    kGvrBindFrame = 62,
    kGvrGetFramebuffer = 64,
    kGvrSubmitFrame = 66,
    kGvrGetTimeNanoseconds = 68,
    kGvrGetHeadMatrix = 69,
    kGvrApplyNeckModel = 71,
    kGvrPauseTracking = 72,
    kGvrRefreshViewerProfile = 73,
    kGvrRecenterTracking = 74,
    kGvrResumeTracking = 77,
    kGvrGetViewerVendor = 78,
    kGvrGetViewerModel = 79,
    kGvrGetEyeFromHeadMatrix = 81,
    kGvrDistortPoint = 83,
    kGvrDestroyContext = 122,
};

// The calls behind the entries, as the adapter makes them. Matrices are 16 floats.
namespace VRDaydreamCalls
{
typedef void* (*CreateContext)();
typedef void (*ContextCall)(void* context);
typedef void (*ContextAndObject)(void* context, void* object);
typedef uint64_t (*TargetSize)(void* context);
typedef bool (*SetMultiview)(void* context, int32_t enable);
typedef void* (*CreateObject)(void* context);
typedef void (*DestroyObject)(void** object);
typedef int32_t (*ObjectQuery)(void* object);
typedef void (*SetSourceRect)(float left, float right, float bottom, float top, void* viewport);
typedef void (*GetFieldOfView)(void* viewport, float* leftRightBottomTop);
typedef void (*SetObjectInt)(void* object, int32_t value);
typedef void (*SetObjectSize)(void* object, uint64_t size);
typedef void (*ListItem)(void* list, int32_t index, void* viewport);
typedef void* (*CreateSwapChain)(void* context, void** descriptions, int32_t count);
typedef void* (*AcquireFrame)(void* swapChain);
typedef void (*BindFrame)(void* frame);
typedef int32_t (*GetFramebuffer)(void* frame, int32_t buffer);
typedef void (*SubmitFrame)(void** frame, void* list, const float* headMatrix);
typedef int64_t (*GetTime)();
typedef void (*GetHeadMatrix)(void* context, int64_t time, float* matrix);
typedef void (*ApplyNeckModel)(void* context, const float* matrix, int32_t one, float* result);
typedef const char* (*GetText)(void* context);
typedef void (*GetEyeFromHead)(void* context, int32_t eye, float* matrix);
typedef void (*DistortPoint)(void* context, int32_t eye, const float* point, float* threePoints);
} // namespace VRDaydreamCalls

inline constexpr const char* kCardboardDeviceName = "cardboard";

// Registers the "cardboard" definition through the registration interface; answers its
// name.
const char* RegisterCardboardDevice();
// The definition's initialise callback (Cardboard mode) and the shared initialisation.
bool InitializeCardboard(VRDeviceConfiguration* configuration);
bool InitializeDaydream(VRDeviceConfiguration* configuration, bool daydreamMode);
bool IsDaydreamInitialized();
// Frees the adapter as the shutdown event does (tests, engine clean-up).
void ShutdownDaydream();

// The three input ids: the headset's, then the right and left controllers'.
void GetDaydreamInputIds(uint32_t ids[3]);
// Acquiring a frame waits while the plug-in has none: each wait asks this function,
// which sleeps 0.01 s by default; false stops the wait (tests).
typedef bool (*VRDaydreamFrameWait)();
void SetDaydreamFrameWait(VRDaydreamFrameWait wait);
// The clock (seconds) the wait is measured on; a plug-in without a frame for a whole
// budget has that frame skipped with an error instead of stalling the render thread.
typedef double (*VRDaydreamFrameClock)();
void SetDaydreamFrameClock(VRDaydreamFrameClock clock);
constexpr double kDaydreamFrameWaitBudget = 1.0;
// The point whose distortion is the target (damped secant per coordinate), as the
// distortion mesh uses it.
void UndistortDaydreamPoint(int32_t eye, const float target[2], float tolerance, float out[2]);
