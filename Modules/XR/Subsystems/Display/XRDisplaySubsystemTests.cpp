#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/XR/XRFrameCallbacks.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureTestFixture.h"

namespace
{
struct DisplayPlugin
{
    std::vector<std::string> calls;
    int32_t populateStatus = 0;
    int32_t textureId = 0;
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
int32_t PluginPopulate(XRSubsystem*, void* userData, const XRFrameHints* hints, XRFrameDesc* frame)
{
    DisplayPlugin& plugin = *static_cast<DisplayPlugin*>(userData);
    plugin.calls.push_back("populate");
    EXPECT_EQ(hints->viewport[2], 1.0f);
    frame->renderPasses[0].textureId = plugin.textureId;
    return plugin.populateStatus;
}
int32_t PluginStop(XRSubsystem*, void* userData)
{
    static_cast<DisplayPlugin*>(userData)->calls.push_back("stop");
    return 0;
}
int32_t LifecycleStatus = 0;
int32_t LifecycleStart(XRSubsystem*, void*) { return LifecycleStatus; }
void LifecycleNothing(XRSubsystem*, void*) {}

class XRDisplaySubsystemTest : public RenderTargetTest
{
protected:
    void SetUp() override
    {
        RenderTargetTest::SetUp();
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
        subsystem->Shutdown();
        subsystem.reset();
        ResetXRTextureIds();
        RenderTargetTest::TearDown();
    }
    void RegisterPlugin()
    {
        const XRDisplayProvider provider = {&plugin, &PluginStart, &PluginPopulate, &PluginStop};
        ASSERT_EQ(XRDisplaySubsystem::RegisterDisplayProvider(subsystem.get(), &provider), 0);
    }
    static void Frame()
    {
        XRFrameStartedHook();
        XRPostPresentHook();
    }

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
    EXPECT_EQ(subsystem->GetFrameReadCopy().frame.startFlag, 1u);
    plugin.textureId = 7;
    XRPostPresentHook();
    EXPECT_EQ(subsystem->GetFrameReadCopy().frame.renderPasses[0].textureId, 0) << "not before the swap";
    XRFrameStartedHook();
    EXPECT_EQ(subsystem->GetFrameReadCopy().frame.renderPasses[0].textureId, 7);

    // A second start changes nothing.
    plugin.calls.clear();
    EXPECT_EQ(subsystem->Start(), 0);
    Frame();
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"populate"})) << "one set of frame steps, no second start";
}

TEST_F(XRDisplaySubsystemTest, AFailedFrameStopsTheDisplayAtTheNextFrameStart)
{
    RegisterPlugin();
    ASSERT_EQ(subsystem->Start(), 0);
    plugin.populateStatus = 3;
    XRPostPresentHook();
    EXPECT_TRUE(subsystem->IsRunning());
    XRFrameStartedHook();
    EXPECT_FALSE(subsystem->IsRunning());
    EXPECT_EQ(plugin.calls.back(), "stop");
    plugin.calls.clear();
    Frame();
    EXPECT_TRUE(plugin.calls.empty()) << "its frame steps are gone";
}

TEST_F(XRDisplaySubsystemTest, AFailingStartLeavesNothingInstalled)
{
    RegisterPlugin();
    LifecycleStatus = 1;
    EXPECT_EQ(subsystem->Start(), 1);
    EXPECT_FALSE(subsystem->IsRunning());
    Frame();
    EXPECT_TRUE(plugin.calls.empty());
}

TEST_F(XRDisplaySubsystemTest, InterfaceEntriesCheckTheirArgumentsAndIds)
{
    XRSubsystem* handle = subsystem.get();
    EXPECT_EQ(XRDisplaySubsystem::RegisterDisplayProvider(handle, nullptr), 2);
    EXPECT_EQ(XRDisplaySubsystem::RegisterDisplayStateProvider(nullptr, nullptr), 2);
    const XRDisplayStateProvider state = {&plugin, nullptr};
    EXPECT_EQ(XRDisplaySubsystem::RegisterDisplayStateProvider(handle, &state), 0);

    EXPECT_EQ(XRDisplaySubsystem::DestroyTexture(handle, 0), 1);
    EXPECT_EQ(XRDisplaySubsystem::DestroyTexture(nullptr, 3), 2);
    XRTextureDesc untouched{};
    untouched.width = 12345;
    EXPECT_EQ(XRDisplaySubsystem::QueryTextureDesc(handle, 42, &untouched), 1);
    EXPECT_EQ(untouched.width, 12345) << "an unknown id leaves the record alone";
    EXPECT_EQ(XRDisplaySubsystem::QueryTextureDesc(handle, 42, nullptr), 2);

    XRTextureDesc desc{};
    desc.width = 16;
    desc.height = 8;
    int32_t id = 0;
    EXPECT_EQ(XRDisplaySubsystem::CreateTexture(handle, &desc, nullptr), 2);
    EXPECT_EQ(XRDisplaySubsystem::CreateTexture(handle, &desc, &id), 0);
    EXPECT_EQ(id, 1);
    XRDisplaySubsystem other;
    int32_t otherId = 0;
    EXPECT_EQ(XRDisplaySubsystem::CreateTexture(&other, &desc, &otherId), 0);
    EXPECT_EQ(otherId, 2) << "ids rise across subsystems";
    subsystem->Swap();
    XRTextureDesc created{};
    EXPECT_EQ(XRDisplaySubsystem::QueryTextureDesc(handle, id, &created), 0);
    EXPECT_EQ(created.width, 16);
    EXPECT_EQ(created.color, uint64_t(uintptr_t(subsystem->GetTextureManager().FindTexture(id)->GetNativeTexturePtr())));

    void* pointer = &plugin;
    EXPECT_EQ(XRDisplaySubsystem::GetNativeDevicePointer(handle, nullptr), 2);
    EXPECT_EQ(XRDisplaySubsystem::GetNativeDevicePointer(handle, &pointer), 1) << "no VR device";
    EXPECT_EQ(XRDisplaySubsystem::NoOperation(handle, pointer), 0);
    EXPECT_EQ(XRDisplaySubsystem::NoOperation(handle, nullptr), 2);
}
