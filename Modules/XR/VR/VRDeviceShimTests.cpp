/*
 * Checks the device shim against a recording device that notes the name of each operation it
 * receives. The fixture makes that device current, and the tests replace entries, run Update
 * directly or through the frame hook, and look at the slot, the answers and the recorded calls.
 * The operation list macro is expanded twice in the first test, once to compare the table's order
 * and once to call the operations through the shim. The shim is global, so the fixture destroys it
 * after each test to keep replacements from leaking into the next.
 */
#include "Modules/XR/VR/VRDeviceShim.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "Modules/XR/XRFrameCallbacks.h"
#include "Modules/XR/VR/RecordingVRDevice.h"

namespace
{
// A default-constructed argument of any parameter type, references included.
template<typename T>
struct Argument
{
    // Reference and const are stripped because the argument needs storage of its own, which a
    // reference parameter can then bind to.
    std::remove_cvref_t<T> value{};
    // For a reference type T this returns a reference to the stored value, so output parameters
    // have somewhere to write.
    operator T() { return value; }
};

// The const qualifier is part of a member function pointer's type, so const operations need the
// second overload below. Calling through the pointer is still a virtual call and reaches the
// shim's override.
template<typename Device, typename Return, typename... Parameters>
void CallWithDefaults(Device& device, Return (IVRDevice::*operation)(Parameters...))
{
    // The tuple outlives the call, so arguments passed by reference stay valid while the operation
    // runs.
    std::tuple<Argument<Parameters>...> arguments;
    std::apply([&](auto&... a) { (void)(device.*operation)(static_cast<Parameters>(a)...); }, arguments);
}
template<typename Device, typename Return, typename... Parameters>
void CallWithDefaults(Device& device, Return (IVRDevice::*operation)(Parameters...) const)
{
    std::tuple<Argument<Parameters>...> arguments;
    std::apply([&](auto&... a) { (void)(device.*operation)(static_cast<Parameters>(a)...); }, arguments);
}

// The table's order written out on its own: slot order, except 787/785/789/788, the
// chosen-layout query before the current one, and hook 448 before 432.
const char* const kEntryOrder[kVRDeviceShimEntryCount] = {
    "Shutdown", "IsActive", "CheckGraphicsAdapter", "GetDefinitionByte787", "GetDefinitionByte785", "GetDefinitionByte789",
    "GetDefinitionByte788", "GetEyeTextureDepthFormat", "RendersToStereoBackBuffer", "DestroyWindowIfActive", "OnRenderTextureCreated",
    "OnRenderTextureReleased", "RequestEyeTextureRecreation", "GetDefinitionByte790", "CallDefinitionHook840", "CallDefinitionHook848",
    "OnBeforeRendering", "OnUpdate", "OnFixedUpdate", "RenderOcclusionMesh", "OnAfterRendering", "OnPostPresent", "OnPauseStateChanged",
    "BeginStereoRendering", "SetupEye", "EndEye", "OnCameraTargetChanged", "GetEyeTexturesEnabled", "GetStereoViewMatrix",
    "GetStereoProjectionMatrix", "GetStereoCullingParameters", "GetConfigurationFlag164", "GetConfigurationFlag165", "AdjustViewportForEye",
    "GetConfigurationFlag176", "HasDeviceFieldOfView", "GetFieldOfView", "GetStereoAspect", "HasDeviceStereoSeparation", "GetStereoSeparation",
    "GetRenderViewportScale", "SetRenderViewportScale", "GetEyeViewportScale", "GetOcclusionMaskScale", "SetOcclusionMaskScale",
    "SetRenderViewportScaleSupported", "IsRenderViewportScaleSupported", "GetEyeTextureWidth", "GetEyeTextureHeight", "IsSinglePassLayout",
    "AddTrackedCamera", "RemoveTrackedCamera", "GetEyeViewportRect", "GetOcclusionMeshEnabled", "SetOcclusionMeshEnabled", "GetEyePosition",
    "GetEyeRotation", "OnRenderThreadEvent", "IsSplashScreenRequired", "CreateSplashScreen", "CanChangePauseState", "GetConfigurationFlag184",
    "IsPauseRequestedByDevice", "CallConfigurationHook392", "CallConfigurationHook400", "CallConfigurationHook568", "RequestWindowRecreation",
    "GetDeviceName", "GetDeviceModel", "GetStereoRenderingMode", "GetRefreshRate", "GetAspectRatio", "GetEyeTextureDesc", "GetEyeTexture",
    "BlitEyeTexturesToScreen", "GetEyeTextureDimensionForLayout", "GetEyeTextureDimension", "CheckAntiAliasingChange", "SetProjectionZoom",
    "GetProjectionZoom", "CallConfigurationHook504", "GetPlayAreaDimensions", "GetTrackedAreaDimensions", "GetPlayAreaGeometry",
    "GetTrackedAreaGeometry", "GetRenderScale", "SetRenderScale", "HasInputTracking", "IsRenderingEye", "IsEyeViewportFullSize",
    "GetInterpupillaryDistance", "GetMirrorMode", "SetMirrorMode", "SetMirrorTarget", "GetConfigurationFlagBit5", "CopyEyeTextures",
    "GetCompositorLayerCounts", "IsCompositorRegistrationOpen", "RegisterCompositorLayers", "UpdateCompositorLayer", "GetCompositorLayerTexture",
    "GetDefinitionByte792Clear", "BeginEyeCapture", "EndEyeCapture", "GetNativeDevicePointer", "GetNativeContextPointer", "HasSubsystemKinds",
    "IsEnabled", "SetEnabled", "IsUnloadBlocked", "GetMirrorBlitMode", "SetMirrorBlitMode", "IsUserPresent", "GetUserPresence",
    "CallConfigurationHook448", "CallConfigurationHook432", "CallConfigurationHook440", "SetCameraStereoTarget", "GetOptionalValue0",
    "GetOptionalValue1", "GetOptionalValue2", "QueryBoundary", "QueryBoundaryGeometry", "CallConfigurationHook472", "CallConfigurationHook480",
    "CallConfigurationHook496",
};

Vector3f ReplacedEyePosition(void*, int32_t eye)
{
    // The eye index becomes x, so eye 1 gives 1.0, which differs from the 0.0 expected of the
    // default.
    return Vector3f(float(eye), 2.0f, 3.0f);
}
int32_t ReplacedPresence(void* userData)
{
    // Reading the answer through the user data shows that the entry's pointer arrives along with
    // the call.
    return *static_cast<int32_t*>(userData);
}

class VRDeviceShimTest : public ::testing::Test
{
protected:
    // The device must be in the slot before the first Update, because that is when the shim picks
    // up what it wraps.
    VRDeviceShimTest() { SetIVRDevice(&device); }
    ~VRDeviceShimTest() override
    {
        // Destroying the shim does not touch the slot, so the slot is cleared afterwards; both
        // happen before the device member itself is destroyed.
        DestroyIVRDeviceShim();
        SetIVRDevice(nullptr);
    }
    // Replaces the user-presence entry (113) so that the shim goes in at the next update.
    void Replace()
    {
        GetIVRDeviceShim().SetEntry(113, reinterpret_cast<VRDeviceShimFunction>(&ReplacedPresence), &presence);
    }

    RecordingVRDevice device;
    // Differs from the -1 that the recording device answers, so a test can tell which of the two
    // replied.
    int32_t presence = 7;
};
} // namespace

TEST_F(VRDeviceShimTest, EveryEntryStandsAtItsPlaceAndForwardsToItsOwnOperation)
{
    // Starts with empty names, so an entry number that no operation uses shows up as a mismatch in
    // the comparison below.
    std::vector<std::string> entryNames(kVRDeviceShimEntryCount);
#define NUVRO_VR_NOTE_ENTRY(entry, Return, Name, Qualifier, NoDevice, Parameters, Arguments) entryNames[entry] = #Name;
    NUVRO_VR_DEVICE_OPERATIONS(NUVRO_VR_NOTE_ENTRY)
#undef NUVRO_VR_NOTE_ENTRY
    for (int i = 0; i < kVRDeviceShimEntryCount; ++i)
        EXPECT_EQ(entryNames[i], kEntryOrder[i]) << "entry " << i;

    Replace();
    // Entry 113 goes back to its default so that user presence is tested as a forwarded operation
    // like the rest.
    GetIVRDeviceShim().ResetEntry(113);
    GetIVRDeviceShim().SetEntry(0, IVRDeviceShim::GetDefaultFunction(0), &presence);  // a default with user data still counts as replaced
    GetIVRDeviceShim().Update();
    ASSERT_TRUE(GetIVRDeviceShim().IsInstalled());
    IVRDevice& shim = *GetIVRDevice();
    ASSERT_NE(&shim, &device);
// The cast selects the listed signature where a name is overloaded, as GetStereoSeparation is.
// Comparing the whole call list also catches an operation that forwards twice or to a neighbour.
#define NUVRO_VR_CALL(entry, Return, Name, Qualifier, NoDevice, Parameters, Arguments) \
    device.ClearCalls(); \
    CallWithDefaults(shim, static_cast<Return (IVRDevice::*) Parameters Qualifier>(&IVRDevice::Name)); \
    EXPECT_EQ(device.Calls(), std::vector<std::string>{#Name});
    NUVRO_VR_DEVICE_OPERATIONS(NUVRO_VR_CALL)
#undef NUVRO_VR_CALL
}

TEST_F(VRDeviceShimTest, SetThenResetBeforeTheUpdateLeavesTheDeviceAlone)
{
    Replace();
    GetIVRDeviceShim().ResetEntry(113);
    // The reset edits the pending table but does not unregister Update, so the one registration is
    // still there.
    EXPECT_EQ(GetXRFrameCallbacks().renderSync.Count(), 1u);
    // Runs the renderSync list, where Update finds a table of defaults, removes the shim again and
    // unregisters itself.
    XRFrameStartedHook();
    EXPECT_FALSE(GetIVRDeviceShim().IsInstalled());
    EXPECT_EQ(GetIVRDevice(), &device);
    EXPECT_EQ(GetXRFrameCallbacks().renderSync.Count(), 0u);
}

TEST_F(VRDeviceShimTest, AReplacementIsSeenOnlyAfterTheNextUpdate)
{
    Replace();
    EXPECT_EQ(GetIVRDevice()->GetUserPresence(), -1) << "not installed yet: the device answers";
    GetIVRDeviceShim().Update();
    EXPECT_EQ(GetIVRDevice()->GetUserPresence(), 7);
    EXPECT_EQ(GetCurrentVRDevice(), &device);

    // The shim is installed by now, so this edit goes to the back table while calls still read the
    // front one.
    GetIVRDeviceShim().SetEntry(55, reinterpret_cast<VRDeviceShimFunction>(&ReplacedEyePosition), nullptr);
    EXPECT_EQ(GetIVRDevice()->GetEyePosition(1).x, 0.0f) << "still the default until the update";
    GetIVRDeviceShim().Update();
    EXPECT_EQ(GetIVRDevice()->GetEyePosition(1).x, 1.0f);

    // Both entries must be reset before the table counts as default and the next Update takes the
    // shim out.
    GetIVRDeviceShim().ResetEntry(113);
    GetIVRDeviceShim().ResetEntry(55);
    EXPECT_EQ(GetIVRDevice()->GetUserPresence(), 7) << "reset, not yet updated";
    GetIVRDeviceShim().Update();
    EXPECT_FALSE(GetIVRDeviceShim().IsInstalled());
    EXPECT_EQ(GetIVRDevice(), &device);
    EXPECT_EQ(GetCurrentVRDevice(), &device);
}

TEST_F(VRDeviceShimTest, ANewDeviceMadeCurrentIsWrappedAtTheNextUpdate)
{
    Replace();
    GetIVRDeviceShim().Update();
    IVRDevice* shim = GetIVRDevice();
    RecordingVRDevice second;
    // Overwrites the shim in the slot, though the shim still counts as installed; Update notices
    // the difference, wraps the second device and puts itself back.
    SetIVRDevice(&second);
    GetIVRDeviceShim().Update();
    EXPECT_EQ(GetIVRDevice(), shim);
    EXPECT_EQ(GetCurrentVRDevice(), &second);
    // The pointer taken before the change is still good, because Update reuses the same shim
    // device.
    shim->GetRenderScale();
    EXPECT_EQ(second.Calls(), std::vector<std::string>{"GetRenderScale"});
}

TEST_F(VRDeviceShimTest, WithoutAWrappedDeviceTheDefaultsGiveTheNoDeviceAnswers)
{
    SetIVRDevice(nullptr);
    // A default function with user data installs the shim without changing an answer, so the
    // values below come from the defaults themselves.
    GetIVRDeviceShim().SetEntry(0, IVRDeviceShim::GetDefaultFunction(0), &presence);
    GetIVRDeviceShim().Update();
    ASSERT_TRUE(GetIVRDeviceShim().IsInstalled());
    IVRDevice& shim = *GetIVRDevice();
    EXPECT_EQ(GetCurrentVRDevice(), nullptr);
    const Vector3f position = shim.GetEyePosition(0);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 0.0f);
    EXPECT_EQ(position.z, 0.0f);
    EXPECT_EQ(shim.GetUserPresence(), -1);
    EXPECT_EQ(shim.GetEyeTextureDimension(), -1);
    EXPECT_EQ(shim.GetEyeTextureDimensionForLayout(), -1);
    EXPECT_EQ(shim.CallConfigurationHook440(0, 0), 2);
    EXPECT_EQ(shim.GetOcclusionMaskScale(), 1.0f);
    EXPECT_EQ(shim.GetEyeRotation(0).w, 1.0f);
    const Rectf rect = shim.GetEyeViewportRect(false);
    EXPECT_EQ(rect.width, 1.0f);
    EXPECT_EQ(rect.height, 1.0f);
    const VREyeTextureDesc desc = shim.GetEyeTextureDesc();
    const int32_t expected[11] = {256, 256, 1, 1, 0, 2, 2, 2, 0, 130, 0};
    // Compares the first 44 bytes of the descriptor, eleven 32-bit values, in one go.
    EXPECT_EQ(0, std::memcmp(&desc, expected, sizeof(expected)));
    EXPECT_TRUE(shim.GetDeviceName().empty());
}
