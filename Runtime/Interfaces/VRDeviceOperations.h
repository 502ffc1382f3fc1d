/*
 * Generates nothing by itself: code appears where an includer expands the list with a macro of its
 * own that takes seven arguments. Such a macro picks what it needs from a row, for instance return
 * type, name and parameters for a declaration, or the bare arguments for a forwarding call. The
 * types ahead of the list serve its rows: GetEyeTextureDesc returns the description by value and
 * falls back on the default one, and CopyEyeTextures takes its texture pair through an untyped
 * pointer. The order of the rows and the entry numbers in them are two separate orders, and both
 * have to be kept.
 */
#pragma once
// The operations of the VR device interface, declared once: IVRDevice's virtual
// operations, the VR device shim's table of entries and its forwarding defaults are all
// generated from this list, so they cannot disagree.
//
// NUVRO_VR_DEVICE_OPERATIONS(X) calls X(entry, Return, Name, Qualifier, NoDevice,
// (parameters), (arguments)) once per operation, in the interface's slot order (slots 2
// to 127, after the destructor pair). entry is the operation's index in the shim's table:
// slot - 2, except the four definition-flag queries (787, 785, 789, 788), the two
// eye-texture-dimension queries and configuration hooks 432/448, which stand in the table
// in another order. NoDevice is what the operation answers without a device.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/CoreString.h"

// A forward declaration is enough because the rows pass cameras only by pointer. The matrix,
// quaternion, rectangle, vector and string headers are needed in full: rows return those types by
// value or construct them as answers, so an expansion would fail to compile without them.
class Camera;

// The source of CopyEyeTextures: the two eyes' render textures (one texture may hold both).
struct VREyeTexturePair
{
    // Untyped, like the source parameter of CopyEyeTextures, so the compiler does not check that a
    // caller passes a pair there or that these point to textures.
    void* left;
    void* right;
};

// The eye-texture descriptor's words: colour format, depth format, dimension, shadow
// sampling mode, VR usage, creation flags, memoryless.
enum VREyeTextureDescWord
{
    // The values are positions in VREyeTextureDesc::words and have to follow the order of the
    // initialiser in kDefaultVREyeTextureDesc. The enum is unscoped, so a name can index the array
    // without a cast.
    kVREyeWordColorFormat = 0,
    kVREyeWordDepthFormat = 1,
    // The default description holds 2 here, whereas GetEyeTextureDimension answers -1 without a
    // device, so the two fallbacks cannot stand in for each other.
    kVREyeWordDimension = 2,
    kVREyeWordShadowSamplingMode = 3,
    kVREyeWordVRUsage = 4,
    kVREyeWordFlags = 5,
    // The last valid index of words. A further word needs a longer array, a new size in the
    // assertion below and another value in the default description.
    kVREyeWordMemoryless = 6,
};

// The engine's render-texture description of an eye texture: eleven 32-bit words.
struct VREyeTextureDesc
{
    // Without a device the description says 256 by 256 while GetEyeTextureWidth and
    // GetEyeTextureHeight answer 0, so a zero size has to be looked for in those queries, not
    // here.
    int32_t width;
    int32_t height;
    int32_t antiAliasing;
    int32_t volumeDepth;
    // Follows four 4-byte fields, so words[0] lies at byte 16 and words[kVREyeWordFlags] at 16 + 5
    // * 4 = 36. Index it with VREyeTextureDescWord.
    int32_t words[7];
};
// 4 fields + 7 words = 11, and 11 * 4 = 44 bytes. This catches an added, removed or resized field,
// but not two fields that change places, which would keep the size and silently give the values
// below other meanings.
static_assert(sizeof(VREyeTextureDesc) == 44, "eleven words");
// The initialiser goes by position: width 256, height 256, antiAliasing 1, volumeDepth 1, then the
// words, with depth format, dimension and shadow sampling mode at 2, flags at 130 and the rest at
// 0. It needs a name of its own because the preprocessor does not treat braces as grouping:
// written out in the GetEyeTextureDesc row, its commas would split the macro argument.
inline constexpr VREyeTextureDesc kDefaultVREyeTextureDesc = {256, 256, 1, 1, {0, 2, 2, 2, 0, 130, 0}};

// Equals the number of rows below, whose entry numbers cover 0 to 125 once each. It is written by
// hand, so a row added or removed must change it too.
inline constexpr int kVRDeviceShimEntryCount = 126;

// A row's place gives its slot, its first argument the table entry. GetDefinitionByte788 is the
// fifth row, hence slot 6, yet has entry 6 instead of 4; GetDefinitionByte785 in slot 8 has entry
// 4. Sorting the rows by entry would therefore move virtual slots. An empty Qualifier is a valid
// macro argument, and void() lets a generated body return NoDevice even from a void operation. Not
// every fallback is zero: GetOcclusionMaskScale answers 1, GetUserPresence -1 and
// CallConfigurationHook440 2. Line comments cannot stand between rows, since they would swallow
// the continuation.
#define NUVRO_VR_DEVICE_OPERATIONS(X) \
    X(0, void, Shutdown, , void(), (), ()) \
    X(1, bool, IsActive, const, false, (), ()) \
    X(2, int32_t, CheckGraphicsAdapter, , 0, (void* argument), (argument)) \
    X(3, bool, GetDefinitionByte787, , false, (), ()) \
    X(6, bool, GetDefinitionByte788, , false, (), ()) \
    X(5, bool, GetDefinitionByte789, , false, (), ()) \
    X(4, bool, GetDefinitionByte785, , false, (), ()) \
    X(7, int32_t, GetEyeTextureDepthFormat, , 0, (), ()) \
    X(8, bool, RendersToStereoBackBuffer, , false, (), ()) \
    X(9, void, DestroyWindowIfActive, , void(), (), ()) \
    X(10, bool, OnRenderTextureCreated, , false, (void* texture, bool* outFlag, intptr_t argument), (texture, outFlag, argument)) \
    X(11, bool, OnRenderTextureReleased, , false, (void* texture, intptr_t argument), (texture, argument)) \
    X(12, void, RequestEyeTextureRecreation, , void(), (), ()) \
    X(13, bool, GetDefinitionByte790, , false, (), ()) \
    X(14, intptr_t, CallDefinitionHook840, , 0, (intptr_t a, intptr_t b), (a, b)) \
    X(15, intptr_t, CallDefinitionHook848, , 0, (intptr_t a, intptr_t b), (a, b)) \
    X(16, void, OnBeforeRendering, , void(), (), ()) \
    X(17, void, OnUpdate, , void(), (), ()) \
    X(18, void, OnFixedUpdate, , void(), (), ()) \
    X(19, void, RenderOcclusionMesh, , void(), (Camera* camera), (camera)) \
    X(20, void, OnAfterRendering, , void(), (), ()) \
    X(21, void, OnPostPresent, , void(), (), ()) \
    X(22, void, OnPauseStateChanged, , void(), (bool paused), (paused)) \
    X(23, void, BeginStereoRendering, , void(), (Camera* camera, int32_t flag), (camera, flag)) \
    X(24, void, SetupEye, , void(), (Camera* camera, int32_t eye, int32_t mode), (camera, eye, mode)) \
    X(25, void, EndEye, , void(), (Camera* camera, int32_t eye), (camera, eye)) \
    X(26, void, OnCameraTargetChanged, , void(), (Camera* camera), (camera)) \
    X(27, bool, GetEyeTexturesEnabled, , false, (), ()) \
    X(28, Matrix4x4f, GetStereoViewMatrix, , Matrix4x4f::identity, (Camera* camera, int32_t eye), (camera, eye)) \
    X(29, Matrix4x4f, GetStereoProjectionMatrix, , Matrix4x4f::identity, (Camera* camera, int32_t eye), (camera, eye)) \
    X(30, bool, GetStereoCullingParameters, , false, (Camera* camera, void* parameters), (camera, parameters)) \
    X(31, bool, GetConfigurationFlag164, , false, (), ()) \
    X(32, bool, GetConfigurationFlag165, , false, (), ()) \
    X(33, bool, AdjustViewportForEye, , false, (int32_t eye, int32_t doubleWide, const Rectf& in, Rectf& out), (eye, doubleWide, in, out)) \
    X(34, bool, GetConfigurationFlag176, , false, (), ()) \
    X(35, bool, HasDeviceFieldOfView, , false, (), ()) \
    X(36, float, GetFieldOfView, , 0.0f, (), ()) \
    X(37, float, GetStereoAspect, , 0.0f, (const Rectf& viewport), (viewport)) \
    X(38, bool, HasDeviceStereoSeparation, , false, (), ()) \
    X(39, float, GetStereoSeparation, , 0.0f, (), ()) \
    X(40, float, GetRenderViewportScale, , 0.0f, (), ()) \
    X(41, void, SetRenderViewportScale, , void(), (float scale), (scale)) \
    X(42, float, GetEyeViewportScale, , 0.0f, (), ()) \
    X(43, float, GetOcclusionMaskScale, , 1.0f, (), ()) \
    X(44, void, SetOcclusionMaskScale, , void(), (float scale), (scale)) \
    X(45, void, SetRenderViewportScaleSupported, , void(), (bool supported), (supported)) \
    X(46, bool, IsRenderViewportScaleSupported, , false, (), ()) \
    X(47, int32_t, GetEyeTextureWidth, , 0, (), ()) \
    X(48, int32_t, GetEyeTextureHeight, , 0, (), ()) \
    X(49, bool, IsSinglePassLayout, , false, (), ()) \
    X(50, void, AddTrackedCamera, , void(), (Camera* camera), (camera)) \
    X(51, void, RemoveTrackedCamera, , void(), (Camera* camera), (camera)) \
    X(52, Rectf, GetEyeViewportRect, , Rectf(0.0f, 0.0f, 1.0f, 1.0f), (bool sizeOnly), (sizeOnly)) \
    X(53, bool, GetOcclusionMeshEnabled, , false, (), ()) \
    X(54, void, SetOcclusionMeshEnabled, , void(), (bool enabled), (enabled)) \
    X(55, Vector3f, GetEyePosition, , Vector3f(0.0f, 0.0f, 0.0f), (int32_t eye), (eye)) \
    X(56, Quaternionf, GetEyeRotation, , Quaternionf::identity(), (int32_t eye), (eye)) \
    X(57, void, OnRenderThreadEvent, , void(), (int32_t event, intptr_t data), (event, data)) \
    X(58, bool, IsSplashScreenRequired, , false, (), ()) \
    X(59, void*, CreateSplashScreen, , nullptr, (), ()) \
    X(60, bool, CanChangePauseState, , false, (int32_t current, int32_t requested), (current, requested)) \
    X(61, bool, GetConfigurationFlag184, , false, (), ()) \
    X(62, bool, IsPauseRequestedByDevice, , false, (), ()) \
    X(63, bool, CallConfigurationHook392, , false, (void* texture, const Vector3f& position, const Vector3f& size, float aspect, float one, float inverseAspect), (texture, position, size, aspect, one, inverseAspect)) \
    X(64, bool, CallConfigurationHook400, , false, (), ()) \
    X(65, bool, CallConfigurationHook568, , false, (), ()) \
    X(66, void, RequestWindowRecreation, , void(), (), ()) \
    X(67, core::string, GetDeviceName, , core::string(), (), ()) \
    X(68, core::string, GetDeviceModel, , core::string(), (), ()) \
    X(69, int32_t, GetStereoRenderingMode, , 0, (), ()) \
    X(70, float, GetRefreshRate, const, 0.0f, (), ()) \
    X(71, float, GetAspectRatio, , 0.0f, (), ()) \
    X(72, VREyeTextureDesc, GetEyeTextureDesc, , kDefaultVREyeTextureDesc, (), ()) \
    X(73, void*, GetEyeTexture, , nullptr, (int32_t index), (index)) \
    X(74, void, BlitEyeTexturesToScreen, , void(), (), ()) \
    X(76, int32_t, GetEyeTextureDimension, , -1, (), ()) \
    X(75, int32_t, GetEyeTextureDimensionForLayout, , -1, (), ()) \
    X(77, void, CheckAntiAliasingChange, , void(), (), ()) \
    X(78, void, SetProjectionZoom, , void(), (float zoom), (zoom)) \
    X(79, float, GetProjectionZoom, , 0.0f, (), ()) \
    X(80, intptr_t, CallConfigurationHook504, , 0, (intptr_t argument), (argument)) \
    X(81, Vector3f, GetPlayAreaDimensions, , Vector3f(0.0f, 0.0f, 0.0f), (), ()) \
    X(82, Vector3f, GetTrackedAreaDimensions, , Vector3f(0.0f, 0.0f, 0.0f), (), ()) \
    X(83, bool, GetPlayAreaGeometry, , false, (void* list), (list)) \
    X(84, bool, GetTrackedAreaGeometry, , false, (void* list), (list)) \
    X(85, float, GetRenderScale, , 0.0f, (), ()) \
    X(86, void, SetRenderScale, , void(), (float scale), (scale)) \
    X(87, bool, HasInputTracking, , false, (), ()) \
    X(88, bool, IsRenderingEye, , false, (), ()) \
    X(89, bool, IsEyeViewportFullSize, , false, (), ()) \
    X(90, float, GetInterpupillaryDistance, , 0.0f, (), ()) \
    X(91, bool, GetMirrorMode, , false, (), ()) \
    X(92, void, SetMirrorMode, , void(), (bool on), (on)) \
    X(93, void, SetMirrorTarget, , void(), (void* texture), (texture)) \
    X(94, bool, GetConfigurationFlagBit5, , false, (), ()) \
    X(95, void, CopyEyeTextures, , void(), (void* source, int32_t flags), (source, flags)) \
    X(96, int32_t, GetCompositorLayerCounts, , 0, (int32_t* texturesPerLayer), (texturesPerLayer)) \
    X(97, bool, IsCompositorRegistrationOpen, , false, (), ()) \
    X(98, bool, RegisterCompositorLayers, , false, (const void* request, int32_t count), (request, count)) \
    X(99, bool, UpdateCompositorLayer, , false, (int32_t index, const void* layer), (index, layer)) \
    X(100, void*, GetCompositorLayerTexture, , nullptr, (int32_t index), (index)) \
    X(101, bool, GetDefinitionByte792Clear, , false, (), ()) \
    X(102, void*, BeginEyeCapture, , nullptr, (int32_t width, int32_t height, int32_t eye), (width, height, eye)) \
    X(103, void*, EndEyeCapture, , nullptr, (), ()) \
    X(104, void*, GetNativeDevicePointer, , nullptr, (), ()) \
    X(105, void*, GetNativeContextPointer, , nullptr, (), ()) \
    X(106, bool, HasSubsystemKinds, , false, (int32_t mask), (mask)) \
    X(107, bool, IsEnabled, , false, (), ()) \
    X(108, void, SetEnabled, , void(), (bool on), (on)) \
    X(109, bool, IsUnloadBlocked, , false, (), ()) \
    X(110, int32_t, GetMirrorBlitMode, , 0, (), ()) \
    X(111, bool, SetMirrorBlitMode, , false, (int32_t mode), (mode)) \
    X(112, bool, IsUserPresent, , false, (), ()) \
    X(113, int32_t, GetUserPresence, , -1, (), ()) \
    X(115, intptr_t, CallConfigurationHook432, , 0, (intptr_t a, intptr_t b), (a, b)) \
    X(114, intptr_t, CallConfigurationHook448, , 0, (intptr_t a, intptr_t b), (a, b)) \
    X(116, intptr_t, CallConfigurationHook440, , 2, (intptr_t a, intptr_t b), (a, b)) \
    X(117, void, SetCameraStereoTarget, , void(), (Camera* camera, bool on), (camera, on)) \
    X(118, bool, GetOptionalValue0, , false, (int32_t& value), (value)) \
    X(119, bool, GetOptionalValue1, , false, (int32_t& value), (value)) \
    X(120, bool, GetOptionalValue2, , false, (int32_t& value), (value)) \
    X(121, intptr_t, QueryBoundary, , 0, (float* out, int32_t kind), (out, kind)) \
    X(122, void*, QueryBoundaryGeometry, , nullptr, (void* data, int32_t kind), (data, kind)) \
    X(123, intptr_t, CallConfigurationHook472, , 0, (), ()) \
    X(124, intptr_t, CallConfigurationHook480, , 0, (intptr_t argument), (argument)) \
    X(125, intptr_t, CallConfigurationHook496, , 0, (), ())
