/*
 * Drives XRDisplaySubsystem from outside, through its interface entries, the two frame hooks and
 * the VR device, with a scripted plug-in on the other side. The plug-in logs the calls it gets and
 * fills a frame from fields that a test sets beforehand. Start asks for a first frame; after that
 * XRPostPresentHook asks for the next one and XRFrameStartedHook swaps the finished one into the
 * read copy, so a changed field shows only after both hooks have run in that order. The fixture
 * resets the shared texture id counter and the lifecycle status, which would otherwise carry over
 * between tests.
 */
#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Modules/XR/VR/RecordingVRDevice.h"
#include "Modules/XR/VR/VRDeviceShim.h"
#include "Modules/XR/VR/XRCompositorLayerManager.h"
#include "Modules/XR/XRFrameCallbacks.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureTestFixture.h"

namespace
{
// Passed as user data to the provider callbacks, so it must outlive the subsystem's last call to
// stop.
struct DisplayPlugin
{
    std::vector<std::string> calls;
    // Returned by PluginPopulate; a non-zero value makes the subsystem stop itself at the next
    // frame start.
    int32_t populateStatus = 0;
    int32_t textureId = 0;
    int32_t secondTextureId = 0;
    // Goes into the first start flag. With 1 the VR device reports that the layout is not
    // single-pass.
    uint8_t startFlag = 1;
};

int32_t PluginStart(XRSubsystem*, void* userData, uint8_t* flags)
{
    DisplayPlugin& plugin = *static_cast<DisplayPlugin*>(userData);
    plugin.calls.push_back("start");
    flags[0] = plugin.startFlag;
    flags[1] = 0;
    return 0;
}
// Takes only the x and w parts of the rotation and does not normalise them, so a test can hand
// over a quaternion of length 2.
XRPose Pose(float x, float rotationX, float rotationW)
{
    return XRPose{{x, 0.0f, 0.0f}, {rotationX, 0.0f, 0.0f, rotationW}};
}

// Describes two render passes, one for each eye, with deliberately different values so that a
// mix-up of eyes shows. Pass 0 has a rotation of length 2 and projection kind 1, whose matrix is
// used as stored; pass 1 has kind 7, which the subsystem does not know and answers with the
// identity.
int32_t PluginPopulate(XRSubsystem*, void* userData, const XRFrameHints* hints, XRFrameDesc* frame)
{
    DisplayPlugin& plugin = *static_cast<DisplayPlugin*>(userData);
    plugin.calls.push_back("populate");
    EXPECT_EQ(hints->viewport[2], 1.0f);
    frame->renderPasses[0].textureId = plugin.textureId;
    frame->renderPasses[1].textureId = plugin.secondTextureId;
    frame->renderPasses[0].renderParams[0].pose = Pose(-0.5f, 0.0f, 2.0f);
    frame->renderPasses[1].renderParams[0].pose = Pose(1.5f, 1.0f, 0.0f);
    frame->renderPasses[0].renderParams[0].projection.kind = 1;
    // Element 5 of a 4x4 matrix is row 1, column 1 whether rows or columns come first, so the
    // later check of Get(1, 1) does not depend on the layout.
    frame->renderPasses[0].renderParams[0].projection.matrix[5] = 3.0f;
    frame->renderPasses[1].renderParams[0].projection.kind = 7;
    frame->layerTextureIds[2] = plugin.textureId;
    return plugin.populateStatus;
}
int32_t PluginStop(XRSubsystem*, void* userData)
{
    static_cast<DisplayPlugin*>(userData)->calls.push_back("stop");
    return 0;
}
// A global, because LifecycleStart ignores its user data; SetUp puts it back to 0 after the test
// that makes the start fail.
int32_t LifecycleStatus = 0;
int32_t LifecycleStart(XRSubsystem*, void*) { return LifecycleStatus; }
void LifecycleNothing(XRSubsystem*, void*) {}

class XRDisplaySubsystemTest : public RenderTargetTest
{
protected:
    void SetUp() override
    {
        RenderTargetTest::SetUp();
        // The counter is shared by the whole process. Without the reset, the ids 1 and 2 expected
        // below would depend on which tests ran before.
        ResetXRTextureIds();
        LifecycleStatus = 0;
        descriptor.lifecycle.Start = &LifecycleStart;
        descriptor.lifecycle.Stop = &LifecycleNothing;
        descriptor.lifecycle.Shutdown = &LifecycleNothing;
        subsystem = std::make_unique<XRDisplaySubsystem>();
        subsystem->SetDescriptor(&descriptor);
    }
    void TearDown() override
    {
        // Shutdown runs while the descriptor and the plug-in still exist, since it may call back
        // into both; the base fixture goes last because the textures need its graphics set-up.
        subsystem->Shutdown();
        subsystem.reset();
        ResetXRTextureIds();
        RenderTargetTest::TearDown();
    }
    void RegisterPlugin()
    {
        // The record is a local that ends with this function, so the subsystem has to keep its
        // values, not its address.
        const XRDisplayProvider provider = {&plugin, &PluginStart, &PluginPopulate, &PluginStop};
        ASSERT_EQ(XRDisplaySubsystem::RegisterDisplayProvider(subsystem.get(), &provider), 0);
    }
    // One engine frame: the first hook checks and swaps in what the last populate wrote, the
    // second asks for a new description. One call therefore shows the frame requested before it,
    // not the one it requests.
    static void Frame()
    {
        XRFrameStartedHook();
        XRPostPresentHook();
    }

    // Declared before the subsystem so that they are destroyed after it, even when a test ends
    // early.
    DisplayPlugin plugin;
    XRDisplaySubsystemDescriptor descriptor;
    std::unique_ptr<XRDisplaySubsystem> subsystem;
};
} // namespace

TEST_F(XRDisplaySubsystemTest, APluginWithoutAProviderRunsEmptyFrames)
{
    ASSERT_EQ(subsystem->Start(), 0);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_TRUE(subsystem->IsRunning());
    EXPECT_EQ(subsystem->GetFrameReadCopy().status, 0);
    EXPECT_EQ(subsystem->GetFrameReadCopy().frame.renderPasses[0].textureId, 0);
}

TEST_F(XRDisplaySubsystemTest, EachFrameThePluginsDescriptionReachesTheMainThreadAfterTheSwap)
{
    RegisterPlugin();
    ASSERT_EQ(subsystem->Start(), 0);
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"start", "populate"})) << "started, then the first frame asked for";
    // No hook has run yet, so Start itself must put the flag into the read copy.
    EXPECT_EQ(subsystem->GetFrameReadCopy().frame.startFlag, 1u);
    // Start's own populate has already run with id 0, so the 7 can only arrive through the next
    // one.
    plugin.textureId = 7;
    XRPostPresentHook();
    EXPECT_EQ(subsystem->GetFrameReadCopy().frame.renderPasses[0].textureId, 0) << "not before the swap";
    XRFrameStartedHook();
    EXPECT_EQ(subsystem->GetFrameReadCopy().frame.renderPasses[0].textureId, 7);

    // A second start changes nothing.
    plugin.calls.clear();
    // Had the second Start registered the frame steps again, the one Frame below would log
    // populate twice.
    EXPECT_EQ(subsystem->Start(), 0);
    Frame();
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"populate"})) << "one set of frame steps, no second start";
}

TEST_F(XRDisplaySubsystemTest, AFailedFrameStopsTheDisplayAtTheNextFrameStart)
{
    RegisterPlugin();
    ASSERT_EQ(subsystem->Start(), 0);
    plugin.populateStatus = 3;
    // The status 3 lands in the write copy here, which is why the display still runs until the
    // next hook looks at it.
    XRPostPresentHook();
    EXPECT_TRUE(subsystem->IsRunning());
    XRFrameStartedHook();
    EXPECT_FALSE(subsystem->IsRunning());
    EXPECT_EQ(plugin.calls.back(), "stop");
    plugin.calls.clear();
    Frame();
    EXPECT_TRUE(plugin.calls.empty()) << "its frame steps are gone";
}

// The lifecycle start comes before the provider's: when it fails, its status is returned, the
// plug-in's start is not called and no frame step is registered.
TEST_F(XRDisplaySubsystemTest, AFailingStartLeavesNothingInstalled)
{
    RegisterPlugin();
    LifecycleStatus = 1;
    EXPECT_EQ(subsystem->Start(), 1);
    EXPECT_FALSE(subsystem->IsRunning());
    Frame();
    EXPECT_TRUE(plugin.calls.empty());
}

// The status codes follow one pattern: 2 for a missing handle or pointer, 1 for a well-formed
// request that cannot be met, 0 for success.
TEST_F(XRDisplaySubsystemTest, InterfaceEntriesCheckTheirArgumentsAndIds)
{
    XRSubsystem* handle = subsystem.get();
    EXPECT_EQ(XRDisplaySubsystem::RegisterDisplayProvider(handle, nullptr), 2);
    EXPECT_EQ(XRDisplaySubsystem::RegisterDisplayStateProvider(nullptr, nullptr), 2);
    // A null function is accepted, as the engine only stores this record.
    const XRDisplayStateProvider state = {&plugin, nullptr};
    EXPECT_EQ(XRDisplaySubsystem::RegisterDisplayStateProvider(handle, &state), 0);

    EXPECT_EQ(XRDisplaySubsystem::DestroyTexture(handle, 0), 1);
    EXPECT_EQ(XRDisplaySubsystem::DestroyTexture(nullptr, 3), 2);
    XRTextureDesc untouched{};
    untouched.width = 12345;
    EXPECT_EQ(XRDisplaySubsystem::QueryTextureDesc(handle, 42, &untouched), 1);
    EXPECT_EQ(untouched.width, 12345) << "an unknown id leaves the record alone";
    // Id 42 is unknown as well, yet the answer is 2, so the pointer is checked before the lookup.
    EXPECT_EQ(XRDisplaySubsystem::QueryTextureDesc(handle, 42, nullptr), 2);

    XRTextureDesc desc{};
    desc.width = 16;
    desc.height = 8;
    int32_t id = 0;
    // The refused call must not use up an id, or the next one would get 2 instead of 1.
    EXPECT_EQ(XRDisplaySubsystem::CreateTexture(handle, &desc, nullptr), 2);
    EXPECT_EQ(XRDisplaySubsystem::CreateTexture(handle, &desc, &id), 0);
    EXPECT_EQ(id, 1);
    XRDisplaySubsystem other;
    int32_t otherId = 0;
    EXPECT_EQ(XRDisplaySubsystem::CreateTexture(&other, &desc, &otherId), 0);
    EXPECT_EQ(otherId, 2) << "ids rise across subsystems";
    // CreateTexture only queues the request; the texture and its record exist once the swap has
    // processed the queue.
    subsystem->Swap();
    XRTextureDesc created{};
    EXPECT_EQ(XRDisplaySubsystem::QueryTextureDesc(handle, id, &created), 0);
    EXPECT_EQ(created.width, 16);
    // The request left the colour handle at 0, so processing filled in the native pointer of the
    // texture it made.
    EXPECT_EQ(created.color, uint64_t(uintptr_t(subsystem->GetTextureManager().FindTexture(id)->GetNativeTexturePtr())));

    // Starts non-null and must stay so through the failed call below, since NoOperation answers 2
    // to a null pointer.
    void* pointer = &plugin;
    EXPECT_EQ(XRDisplaySubsystem::GetNativeDevicePointer(handle, nullptr), 2);
    EXPECT_EQ(XRDisplaySubsystem::GetNativeDevicePointer(handle, &pointer), 1) << "no VR device";
    EXPECT_EQ(XRDisplaySubsystem::NoOperation(handle, pointer), 0);
    EXPECT_EQ(XRDisplaySubsystem::NoOperation(handle, nullptr), 2);
}

TEST_F(XRDisplaySubsystemTest, WhileRunningTheVRDeviceAnswersFromThePluginsFrame)
{
    RecordingVRDevice device;
    // Set before Start, which puts the shim in front of the current device; Stop brings this one
    // back.
    SetIVRDevice(&device);
    RegisterPlugin();
    XRTextureDesc desc{};
    desc.width = 300;
    desc.height = 150;
    ASSERT_EQ(XRDisplaySubsystem::CreateTexture(subsystem.get(), &desc, &plugin.textureId), 0);
    // A different width tells the two textures apart: an answer of 40 would mean that pass 1 had
    // been read instead of pass 0.
    desc.width = 40;
    ASSERT_EQ(XRDisplaySubsystem::CreateTexture(subsystem.get(), &desc, &plugin.secondTextureId), 0);
    ASSERT_EQ(subsystem->Start(), 0);
    // Swaps in the frame that Start asked for and makes the two queued textures; before this the
    // device has no eye texture to describe.
    Frame();
    IVRDevice& vr = *GetIVRDevice();
    ASSERT_NE(&vr, &device) << "the shim answers";
    EXPECT_TRUE(vr.IsActive());
    EXPECT_TRUE(vr.GetEyeTexturesEnabled());
    EXPECT_EQ(vr.GetEyeTextureWidth(), 300);
    EXPECT_EQ(vr.GetEyeTextureHeight(), 150);
    EXPECT_EQ(vr.GetStereoAspect(Rectf(0, 0, 1, 1)), 2.0f);
    const VREyeTextureDesc eyeDesc = vr.GetEyeTextureDesc();
    EXPECT_EQ(eyeDesc.width, 300) << "render pass 0's texture";
    EXPECT_EQ(eyeDesc.height, 150);
    EXPECT_NE(eyeDesc.words[kVREyeWordFlags] & int32_t(kRTFlagEyeTexture), 0);
    EXPECT_FALSE(vr.IsSinglePassLayout()) << "the negation of the start flag";
    EXPECT_EQ(vr.GetEyeTexture(1), subsystem->GetTextureManager().FindTexture(plugin.secondTextureId)) << "multi-pass: the second eye's own pass";
    EXPECT_EQ(vr.GetCompositorLayerTexture(2), subsystem->GetTextureManager().FindTexture(plugin.textureId));
    // Layer indices run from 0 to 15, so 16 is the first one out of range.
    EXPECT_EQ(vr.GetCompositorLayerTexture(16), nullptr);
    int32_t untouched = 9;
    EXPECT_EQ(vr.GetCompositorLayerCounts(&untouched), 16);
    EXPECT_EQ(untouched, 9);
    EXPECT_EQ(vr.GetStereoProjectionMatrix(nullptr, 0).Get(1, 1), 3.0f) << "a stored matrix as it is";
    const Matrix4x4f other = vr.GetStereoProjectionMatrix(nullptr, 1);
    EXPECT_EQ(other.Get(0, 0), 1.0f) << "an unknown kind is the identity";
    EXPECT_EQ(other.Get(1, 1), 1.0f);

    struct Case
    {
        int32_t eye;
        Vector3f position;
        Quaternionf rotation;
    };
    // Eye 2 is the midpoint: x is (-0.5 + 1.5) / 2 = 0.5, and halfway between the rotations (0, 0,
    // 0, 1) and (1, 0, 0, 0) lies (1, 0, 0, 1) divided by the square root of 2, so x and w are
    // both about 0.7071. Eye 5 does not exist and gets the origin and the identity.
    const float half = std::sqrt(0.5f);
    const Case cases[] = {
        {0, {-0.5f, 0, 0}, {0, 0, 0, 1}},       // normalised
        {1, {1.5f, 0, 0}, {1, 0, 0, 0}},
        {2, {0.5f, 0, 0}, {half, 0, 0, half}},  // halfway between the eyes
        {5, {0, 0, 0}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(vr.GetEyePosition(c.eye), c.position) << c.eye;
        const Quaternionf rotation = vr.GetEyeRotation(c.eye);
        EXPECT_NEAR(rotation.x, c.rotation.x, 1e-6f) << c.eye;
        EXPECT_NEAR(rotation.w, c.rotation.w, 1e-6f) << c.eye;
    }

    subsystem->Stop();
    EXPECT_EQ(GetIVRDevice(), &device) << "the device answers again";
    // The device is a local, so the global pointer must be cleared before it goes out of scope.
    SetIVRDevice(nullptr);
}

TEST_F(XRDisplaySubsystemTest, CompositorLayersRegisteredAndUpdatedThroughTheVRDeviceReachTheHints)
{
    RecordingVRDevice device;
    SetIVRDevice(&device);
    ASSERT_EQ(subsystem->Start(), 0);
    IVRDevice& vr = *GetIVRDevice();
    EXPECT_TRUE(vr.IsCompositorRegistrationOpen());
    const VREyeTextureDesc eyeDesc = vr.GetEyeTextureDesc();
    EXPECT_EQ(std::memcmp(&eyeDesc, &kDefaultVREyeTextureDesc, sizeof(eyeDesc)), 0) << "no texture: the default descriptor";
    // The last number is the engine's texture format: 20, 4 and 0 become the plug-in formats 1, 2
    // and 0, the reverse of the table in XRTextureManager.cpp.
    const VRCompositorLayerEntry entries[3] = {{512, 256, 4, 20}, {128, 64, 1, 4}, {32, 32, 1, 0}};
    const VRCompositorLayerRequest request = {entries, 3};
    EXPECT_TRUE(vr.RegisterCompositorLayers(&request, 5)) << "no more than the request holds";
    // Refers to the current write copy only. The swap in Frame changes which copy that is, so the
    // checks after it fetch the hints again.
    const XRFrameHints& hints = subsystem->GetHintsWriteCopy();
    EXPECT_EQ(hints.layerCount, 3);
    EXPECT_EQ(hints.layerTextureCount, 3);
    EXPECT_EQ(hints.layersChanged, 1u);
    const int32_t formats[3] = {1, 2, 0};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(hints.layerTextures[i].colorFormat, formats[i]) << i;
        EXPECT_EQ(hints.layerTextures[i].width, entries[i].width) << i;
    }

    VRCompositorLayerUpdate update{};
    update.position[2] = -2.0f;
    update.scale[0] = 3.0f;
    update.rotation[3] = 1.0f;
    // Any non-zero flag is expected to arrive as 1, so 5 becomes 1, while the byte flag keeps its
    // value 7.
    update.flag = 5;
    update.byteFlag = 7;
    EXPECT_TRUE(vr.UpdateCompositorLayer(1, &update));
    EXPECT_FALSE(vr.UpdateCompositorLayer(16, &update)) << "16 layers at most";
    EXPECT_EQ(hints.layers[1].position[2], -2.0f);
    EXPECT_EQ(hints.layers[1].scale[0], 3.0f);
    EXPECT_EQ(hints.layers[1].intFlag, 1);
    EXPECT_EQ(hints.layers[1].byteFlag, 7u);

    Frame();
    EXPECT_EQ(subsystem->GetHintsWriteCopy().layersChanged, 0u) << "cleared at the next frame start";
    // The swap clears the change mark but carries the layers over, so they need not be registered
    // again for each frame.
    EXPECT_EQ(subsystem->GetHintsWriteCopy().layerCount, 3);
    subsystem->Stop();
    SetIVRDevice(nullptr);
}
