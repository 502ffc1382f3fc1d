/*
 * Drives the camera subsystem with a fake plug-in: a test edits the frame held by the fixture,
 * XREarlyUpdate makes the subsystem fetch it through DeliverFrame, and the getters show what was
 * kept. The provider is registered with null user data, so DeliverFrame finds its frame through a
 * file-level pointer that must be set before the first update. One test works without the fixture
 * and calls UpdateFrame directly on a subsystem that was never started.
 */
#include "Modules/XR/Subsystems/Camera/XRCameraSubsystem.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Modules/XR/XRFrameCallbacks.h"
#include "Modules/XR/RecordingXRScriptMirror.h"
#include "Runtime/Graphics/TextureTestFixture.h"

namespace
{
// The frame the test plug-in delivers, and its answer.
struct CameraPlugin
{
    XRCameraFrame frame;
    int32_t status = 0;
    int calls = 0;
};
CameraPlugin* s_CameraPlugin = nullptr;

int32_t DeliverFrame(XRSubsystem*, void*, const XRCameraParams*, XRCameraFrame* frame)
{
    // Failed frames are counted too, since the status plays no part here. The frame is also filled
    // in when the status reports failure, so a subsystem that ignored the status would visibly
    // pick up its values.
    ++s_CameraPlugin->calls;
    *frame = s_CameraPlugin->frame;
    return s_CameraPlugin->status;
}
void* Third(void*) { return nullptr; }
int32_t StartOk(XRSubsystem*, void*) { return 0; }
void Nothing(XRSubsystem*, void*) {}

class XRCameraSubsystemTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        GetGraphicsCaps().maxTextureSize = 4096;
        // The frame has no initializer of its own. Zeroed flags and texture count make the default
        // a successful frame that supplies nothing.
        std::memset(&plugin.frame, 0, sizeof(plugin.frame));
        s_CameraPlugin = &plugin;
        descriptor.lifecycle.Start = &StartOk;
        descriptor.lifecycle.Stop = &Nothing;
        descriptor.lifecycle.Shutdown = &Nothing;
        subsystem = std::make_unique<XRCameraSubsystem>();
        subsystem->SetDescriptor(&descriptor);
        // The null third field is the optional function. The last one is required, so Third exists
        // only to get the provider accepted.
        const XRCameraProvider provider = {nullptr, &DeliverFrame, nullptr, &Third};
        ASSERT_EQ(XRCameraSubsystem::RegisterCameraProvider(subsystem.get(), &provider), 0);
        ASSERT_EQ(subsystem->Start(), 0);
    }
    void TearDown() override
    {
        // The subsystem goes first, while the plug-in pointer and the texture fixture it was built
        // on still exist.
        subsystem->Shutdown();
        subsystem.reset();
        s_CameraPlugin = nullptr;
        TextureTest::TearDown();
    }
    void SetTextures(uint64_t count)
    {
        plugin.frame.textureCount = count;
        // All eight descriptions are filled whatever the count says, because the count may exceed
        // the array or be lowered later by a test.
        for (int i = 0; i < kXRCameraMaxTextures; ++i)
        {
            XRCameraTextureDesc& desc = plugin.frame.textures[i];
            // Made-up handles, 100 to 107, so that each slot differs from the others.
            desc.nativeTexture = reinterpret_cast<void*>(intptr_t(100 + i));
            desc.width = 64;
            desc.height = 32;
            desc.graphicsFormat = 8;  // an 8-bit RGBA format
            std::snprintf(desc.propertyName, sizeof(desc.propertyName), "_CameraTexture%d", i);
        }
    }

    CameraPlugin plugin;
    XRCameraSubsystemDescriptor descriptor;
    std::unique_ptr<XRCameraSubsystem> subsystem;
};
} // namespace

TEST_F(XRCameraSubsystemTest, AtMostEightTexturesAreWrappedAndFewerDestroyTheRest)
{
    // The frame claims 12 textures but its array holds 8, so the count has to be limited before
    // the descriptions are read.
    SetTextures(12);
    XREarlyUpdate();
    ASSERT_EQ(subsystem->GetTextures().size(), 8u);
    std::vector<int32_t> ids;
    for (const auto& record : subsystem->GetTextures())
    {
        EXPECT_NE(record.texture, 0);
        ids.push_back(record.texture);
    }

    plugin.frame.textureCount = 3;
    XREarlyUpdate();
    ASSERT_EQ(subsystem->GetTextures().size(), 3u);
    // IDs 3 to 7 belong to the dropped records. Looking up the ID of a destroyed object gives
    // null, which tells destruction apart from a record merely being forgotten.
    for (size_t i = 3; i < ids.size(); ++i)
        EXPECT_EQ(Object::IDToPointer(ids[i]), nullptr) << "destroyed";

    plugin.frame.textureCount = 0;
    plugin.frame.flags = 0;
    XREarlyUpdate();
    EXPECT_TRUE(subsystem->GetTextures().empty());
    EXPECT_EQ(Object::IDToPointer(ids[0]), nullptr);
    EXPECT_EQ(subsystem->GetAvailable(), 0u);
    // Three successful updates, with 12, 3 and 0 textures, give three events.
    EXPECT_EQ(subsystem->GetFrameEventCount(), 3) << "an empty frame still raises the event";
}

TEST_F(XRCameraSubsystemTest, ANewNativeTextureOfTheSameShapeKeepsTheTextureObject)
{
    SetTextures(1);
    XREarlyUpdate();
    const int32_t first = subsystem->GetTextures()[0].texture;
    // Only the handle changes; width, height and format stay, so the texture object must survive
    // while the kept description takes the new handle.
    plugin.frame.textures[0].nativeTexture = reinterpret_cast<void*>(intptr_t(555));
    XREarlyUpdate();
    EXPECT_EQ(subsystem->GetTextures()[0].texture, first);
    EXPECT_EQ(subsystem->GetTextures()[0].desc.nativeTexture, reinterpret_cast<void*>(intptr_t(555)));

    // Going from 64 to 128 wide cannot reuse the object: a new ID appears and the old one no
    // longer resolves.
    plugin.frame.textures[0].width = 128;
    XREarlyUpdate();
    EXPECT_NE(subsystem->GetTextures()[0].texture, first) << "a new size makes a new texture";
    EXPECT_EQ(Object::IDToPointer(first), nullptr);
}

TEST_F(XRCameraSubsystemTest, FullNamesAreCutAndUnusableDescriptionsGetNoTexture)
{
    SetTextures(2);
    // All 128 bytes are used, leaving no terminator. The kept copy must end in a zero at index
    // 127, which leaves 127 characters.
    std::memset(plugin.frame.textures[0].propertyName, 'n', sizeof(plugin.frame.textures[0].propertyName));
    plugin.frame.textures[1].graphicsFormat = 100000;
    XREarlyUpdate();
    ASSERT_EQ(subsystem->GetTextures().size(), 2u);
    EXPECT_EQ(subsystem->GetTextures()[0].desc.propertyName[127], 0);
    EXPECT_EQ(std::strlen(subsystem->GetTextures()[0].desc.propertyName), 127u);
    // The record stays in the list with texture 0, so indices still match the plug-in's, and
    // readers of the list must expect a 0.
    EXPECT_EQ(subsystem->GetTextures()[1].texture, 0) << "a format outside the table";
}

TEST_F(XRCameraSubsystemTest, TheFramesFlagsSayWhatIsKeptAndAFailedFrameChangesNothing)
{
    // The plug-in's bits are ordered differently from XRCameraAvailable: timestamp 1, brightness 2
    // and projection 8 here become 16, 1 and 4 there. Bit 4 is left out, so the colour temperature
    // filled in below must not be reported as available.
    plugin.frame.flags = 1 | 2 | 8;
    plugin.frame.timestamp = 77;
    plugin.frame.averageBrightness = 0.25f;
    plugin.frame.averageColorTemperature = 6500.0f;
    for (int i = 0; i < 16; ++i)
        plugin.frame.projectionMatrix[i] = float(i);
    XREarlyUpdate();
    EXPECT_EQ(subsystem->GetAvailable(), uint32_t(kXRCameraTimestamp | kXRCameraAverageBrightness | kXRCameraProjectionMatrix));
    EXPECT_EQ(subsystem->GetTimestamp(), 77);
    EXPECT_EQ(subsystem->GetAverageBrightness(), 0.25f);
    EXPECT_EQ(subsystem->GetProjectionMatrix()[5], 5.0f);

    // Had the failed frame been taken, the zero flags would have cleared the available set and the
    // event count would be 2.
    plugin.status = 1;
    plugin.frame.flags = 0;
    XREarlyUpdate();
    EXPECT_EQ(subsystem->GetAvailable(), uint32_t(kXRCameraTimestamp | kXRCameraAverageBrightness | kXRCameraProjectionMatrix));
    EXPECT_EQ(subsystem->GetFrameEventCount(), 1);

    subsystem->Stop();
    XREarlyUpdate();
    // The two calls are the good frame and the failed one; the update after Stop adds none.
    EXPECT_EQ(plugin.calls, 2) << "not asked once stopped";
}

TEST(XRCameraProvider, AnIncompleteProviderFallsBackToTheDefaults)
{
    XRCameraSubsystem subsystem;
    const XRCameraProvider noThird = {nullptr, &DeliverFrame, nullptr, nullptr};
    EXPECT_EQ(XRCameraSubsystem::RegisterCameraProvider(&subsystem, &noThird), 2);
    EXPECT_EQ(XRCameraSubsystem::RegisterCameraProvider(&subsystem, nullptr), 2);
    EXPECT_EQ(XRCameraSubsystem::RegisterCameraProvider(nullptr, &noThird), 2);
    // Called directly because a subsystem that was not started gets no frame updates. DeliverFrame
    // would dereference the plug-in pointer, which is null outside the fixture, so this also shows
    // that the refused provider was not kept.
    subsystem.UpdateFrame();
    EXPECT_EQ(subsystem.GetFrameEventCount(), 0) << "the default GetFrame fails";
}

TEST_F(XRCameraSubsystemTest, EachFrameRaisesTheEventOnTheScriptMirror)
{
    RecordingXRScriptMirror mirror;
    SetXRScriptMirror(&mirror);
    // Set after Start, yet it appears in the recorded event, so the ID is read when the event is
    // raised.
    descriptor.id = "camera";
    XREarlyUpdate();
    plugin.status = 1;
    XREarlyUpdate();
    // The mirror lives on this test's stack and must be detached before TearDown shuts the
    // subsystem down.
    SetXRScriptMirror(nullptr);
    EXPECT_EQ(mirror.calls, std::vector<std::string>{"event XRCameraSubsystem.InvokeFrameReceivedEvent camera"}) << "a failed frame raises nothing";
}
