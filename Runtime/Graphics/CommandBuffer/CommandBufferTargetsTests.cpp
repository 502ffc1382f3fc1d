// Command buffers against real render textures: target binding and its restore, the
// identifier lookups and the temporaries taken from the pool.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/PluginTextureUpdate.h"
#include "Runtime/Graphics/AsyncReadbackManager.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferCommands.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferExecution.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/RenderTextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// What was bound as colour target 0 when the buffer's plug-in event ran.
RenderTargetSetup s_TargetsAtEvent;
void NoteTargets(int, void*) { s_TargetsAtEvent = static_cast<RecordingGfxDevice&>(GetGfxDevice()).GetBoundTargets(); }

class CommandBufferTargetsTest : public RenderTargetTest
{
protected:
    void SetUp() override
    {
        RenderTargetTest::SetUp();
        ClearLogMessageOnceSet();
        m_Sheet = std::make_unique<ShaderPropertySheet>(kMemDefault);
        m_Global.properties = m_Sheet.get();
        m_Context.device = &m_Device;
        m_Context.global = &m_Global;
        m_Pool = std::make_unique<RenderBufferManager>();
        SetRenderBufferManager(m_Pool.get());
        m_Buffer.SetName("Effects");
        s_TargetsAtEvent = RenderTargetSetup();
    }
    void TearDown() override
    {
        m_Buffer.Clear();
        SetRenderBufferManager(nullptr);
        m_Pool.reset();
        m_Sheet.reset();
        RenderTargetTest::TearDown();
    }
    void Execute() { ExecuteCommandBuffer(m_Buffer, m_Context); }
    void NoteTargetsHere() { m_Buffer.AddCommand(kCmdIssuePluginEventAndData, CmdIssuePluginEventAndData{&NoteTargets, 0, nullptr}); }
    static CmdSetRenderTarget Target(int32_t index, int32_t type, int32_t nameID, uint8_t colorLoad = 0, uint8_t colorStore = 0)
    {
        CmdSetRenderTarget command{};
        command.renderTextureIndex = index;
        command.target = {type, nameID};
        command.colorLoadAction = colorLoad;
        command.colorStoreAction = colorStore;
        return command;
    }
    static CmdGetTemporaryRT Temporary(int32_t nameID)
    {
        CmdGetTemporaryRT command{};
        command.nameID = nameID;
        command.width = 32;
        command.height = 16;
        command.antiAliasing = 1;
        command.volumeDepth = 1;
        command.depthFormat = 2;
        command.dimension = kTexDim2D;
        command.flags = kRTFlagsDefault;
        command.filterMode = 0;
        return command;
    }

    std::unique_ptr<ShaderPropertySheet> m_Sheet;
    std::unique_ptr<RenderBufferManager> m_Pool;
    CommandBufferGlobalState m_Global;
    CommandBufferExecutionContext m_Context;
    RenderingCommandBuffer m_Buffer;
};

TEST_F(CommandBufferTargetsTest, SetRenderTargetOverridesOnlyDontCareActionsAndTheTargetsComeBack)
{
    RenderTexture* texture = MakeRenderTexture(64, 64);
    ASSERT_TRUE(texture->Create());
    // A new surface's first binding need not load; from then on it loads and stores.
    RenderTexture::SetActive(texture);
    struct Case
    {
        uint8_t colorLoad, colorStore;
        uint8_t boundLoad, boundStore;
    };
    const Case cases[] = {
        {kGfxRTLoadActionClear, kGfxRTStoreActionResolve, kGfxRTLoadActionLoad, kGfxRTStoreActionStore},
        {kGfxRTLoadActionDontCare, kGfxRTStoreActionStore, kGfxRTLoadActionDontCare, kGfxRTStoreActionStore},
        {kGfxRTLoadActionLoad, kGfxRTStoreActionDontCare, kGfxRTLoadActionLoad, kGfxRTStoreActionDontCare},
    };
    for (const Case& c : cases)
    {
        m_Buffer.Clear();
        const int32_t index = m_Buffer.AddRenderTexture(texture->GetInstanceID());
        m_Buffer.AddCommand(kCmdSetRenderTarget, Target(index, 0, -1, c.colorLoad, c.colorStore));
        NoteTargetsHere();
        RenderTexture::SetActive(nullptr);
        Execute();
        EXPECT_EQ(s_TargetsAtEvent.color[0], texture->GetColorSurface()) << int(c.colorLoad);
        EXPECT_EQ(s_TargetsAtEvent.colorLoadAction[0], c.boundLoad) << int(c.colorLoad);
        EXPECT_EQ(s_TargetsAtEvent.colorStoreAction[0], c.boundStore) << int(c.colorStore);
        EXPECT_EQ(m_Device.GetBoundTargets().color[0], BackColor()) << "the targets bound before come back";
    }
}

// A buffer that rebinds targets while a cube face is bound puts that face back.
TEST_F(CommandBufferTargetsTest, TheBoundCubeFaceComesBackAfterTheBuffer)
{
    RenderTexture* cube = MakeRenderTexture(32, 32);
    cube->SetDimension(kTexDimCUBE);
    ASSERT_TRUE(cube->Create());
    RenderTexture* other = MakeRenderTexture(32, 32);
    ASSERT_TRUE(other->Create());
    RenderTexture::SetActive(cube, 0, 3);
    const int32_t index = m_Buffer.AddRenderTexture(other->GetInstanceID());
    m_Buffer.AddCommand(kCmdSetRenderTarget, Target(index, 0, -1));
    Execute();
    EXPECT_EQ(m_Device.GetBoundTargets().color[0], cube->GetColorSurface());
    EXPECT_EQ(m_Device.GetBoundTargets().cubemapFace, 3);
    EXPECT_EQ(m_Device.GetCurrentTargetFace(), 3);
    RenderTexture::SetActive(nullptr);
}

// CopyTexture picks its form by mode; other modes and failed lookups copy nothing.
TEST_F(CommandBufferTargetsTest, CopyTextureRunsTheFormItsModeNames)
{
    Texture2D* source = NewObject<Texture2D>();
    Texture2D* destination = NewObject<Texture2D>();
    for (Texture2D* texture : {source, destination})
    {
        texture->ResetToDefaults();
        ASSERT_TRUE(texture->InitializeStorage(2, 2, 4, 0, 1, 1));
    }
    source->SetPixel(0, 1, 1, ColorRGBAf(0, 0, 1, 1));
    CmdCopyTexture command{};
    command.sourceIndex = m_Buffer.AddTexture(source->GetInstanceID());
    command.source = {0, -1};
    command.destinationIndex = m_Buffer.AddTexture(destination->GetInstanceID());
    command.destination = {0, -1};
    command.width = command.height = 1;
    struct Case
    {
        int32_t mode;
        const char* deviceCall;
    };
    const Case cases[] = {{1, "CopyTexture"}, {2, "CopyTextureElement"}, {3, "CopyTextureElement"}, {4, "CopyTextureRegion"}, {7, nullptr}};
    for (const Case& c : cases)
    {
        m_Buffer.Clear();
        command.sourceIndex = m_Buffer.AddTexture(source->GetInstanceID());
        command.destinationIndex = m_Buffer.AddTexture(destination->GetInstanceID());
        command.mode = c.mode;
        m_Buffer.AddCommand(kCmdCopyTexture, command);
        m_Device.ClearCalls();
        Execute();
        const int copies = m_Device.CountCalls("CopyTexture") + m_Device.CountCalls("CopyTextureElement") + m_Device.CountCalls("CopyTextureRegion");
        EXPECT_EQ(copies, c.deviceCall != nullptr ? 1 : 0) << c.mode;
        if (c.deviceCall != nullptr)
        {
            EXPECT_EQ(m_Device.CountCalls(c.deviceCall), 1) << c.mode;
        }
    }
    EXPECT_EQ(destination->GetPixel(0, 1, 1).b, 1.0f);

    // A temporary that does not exist skips the command with the lookup's warning.
    m_Buffer.Clear();
    command.mode = 1;
    command.source = {0, GetPropertyNameID("_Missing")};
    m_Buffer.AddCommand(kCmdCopyTexture, command);
    m_Device.ClearCalls();
    LogCapture capture;
    Execute();
    EXPECT_TRUE(capture.Contains("CommandBuffer: temporary render texture _Missing not found while executing Effects (Copy source)"));
    EXPECT_EQ(m_Device.CountCalls("CopyTexture"), 0);
    Object::DestroyPersistentAware(source);
    Object::DestroyPersistentAware(destination);
}

std::vector<AsyncReadbackHandle> s_CommandReadbacks;
void NoteCommandReadback(void*, AsyncReadbackHandle request) { s_CommandReadbacks.push_back(request); }

// Readback commands go through the manager; a finished request calls back at once, a
// refused one calls back with no request.
TEST_F(CommandBufferTargetsTest, ReadbackCommandsCallBackThroughTheManager)
{
    CreateAsyncReadbackManager();
    SetAsyncReadbackCallbackInvoker(&NoteCommandReadback);
    s_CommandReadbacks.clear();
    TestTexture* texture = NewObject<TestTexture>();
    texture->width = texture->height = 8;
    texture->SetMipCount(1);
    int callback = 0;
    CmdRequestAsyncReadbackTexture readTexture{texture, 0, 0, 0, 0, 4, 4, 1, 4, &callback};
    m_Buffer.AddCommand(kCmdRequestAsyncReadbackTexture, readTexture);
    m_Buffer.AddCommand(kCmdRequestAsyncReadbackBuffer, CmdRequestAsyncReadbackBuffer{nullptr, 4, 0, &callback});
    LogCapture capture;
    Execute();
    EXPECT_TRUE(capture.Contains("AsyncGPUReadback - ComputeBuffer is NULL"));
    ASSERT_EQ(s_CommandReadbacks.size(), 2u);
    EXPECT_NE(s_CommandReadbacks[0], 0u);
    EXPECT_EQ(GetAsyncReadbackManager()->GetStatus(s_CommandReadbacks[0]), kReadbackStatusDone);
    EXPECT_EQ(s_CommandReadbacks[1], 0u);
    SetAsyncReadbackCallbackInvoker(nullptr);
    DestroyAsyncReadbackManager();
    Object::DestroyPersistentAware(texture);
}

TEST_F(CommandBufferTargetsTest, IdentifiersResolveToTheCurrentTargetTheCameraTargetOrATemporary)
{
    RenderTexture* current = MakeRenderTexture(32, 32);
    ASSERT_TRUE(current->Create());
    const int32_t temporaryName = GetPropertyNameID("_CommandBufferTemp");
    const int32_t missingName = GetPropertyNameID("_NeverTaken");
    m_Buffer.AddCommand(kCmdGetTemporaryRT, Temporary(temporaryName));
    m_Buffer.AddCommand(kCmdSetRenderTarget, Target(-1, 1, -1));
    NoteTargetsHere();
    struct Case
    {
        CmdTargetIdentifier target;
        const char* warning;
    };
    const Case cases[] = {
        {{2, -1}, nullptr},
        {{5, -1}, "CommandBuffer: built-in render texture type 5 not found while executing Effects (SetRenderTarget)"},
        {{0, missingName}, "CommandBuffer: temporary render texture _NeverTaken not found while executing Effects (SetRenderTarget)"},
        {{0, temporaryName}, nullptr},
    };
    for (const Case& c : cases)
        m_Buffer.AddCommand(kCmdSetRenderTarget, Target(-1, c.target.type, c.target.nameID));
    RenderTexture::SetActive(current);
    LogCapture log;
    Execute();
    EXPECT_EQ(s_TargetsAtEvent.color[0], current->GetColorSurface()) << "type 1 keeps the bound texture";
    for (const Case& c : cases)
    {
        if (c.warning == nullptr)
            continue;
        EXPECT_EQ(log.Count(c.warning), 1) << c.warning;
    }
    EXPECT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(RenderTexture::GetActive(), current);
    // The own temporary went back to the pool with the execution.
    EXPECT_EQ(m_Pool->GetInUseTextureCount(), 0u);
    EXPECT_EQ(m_Pool->GetFreeTextureCount(), 1u);
}

TEST_F(CommandBufferTargetsTest, TemporariesAreNamedGlobalTexturesAndReleasedFirstFound)
{
    const int32_t name = GetPropertyNameID("_Blurred");
    std::vector<CommandBufferTemporary> kept;
    struct Case
    {
        bool callerList;
        size_t inUseAfter;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}})
    {
        kept.clear();
        m_Buffer.Clear();
        m_Context.temporaries = c.callerList ? &kept : nullptr;
        m_Buffer.AddCommand(kCmdGetTemporaryRT, Temporary(name));
        m_Buffer.AddCommand(kCmdGetTemporaryRT, Temporary(name));
        m_Buffer.AddCommand(kCmdReleaseTemporaryRT, CmdNameID{name});
        Execute();
        EXPECT_EQ(m_Pool->GetInUseTextureCount(), c.inUseAfter) << c.callerList;
        EXPECT_EQ(kept.size(), c.callerList ? 1u : 0u);
        EXPECT_GE(m_Sheet->FindPropertyIndex(name, kShaderPropTexture), 0) << "the temporary is set as the global texture of its name";
        if (c.callerList)
            m_Pool->ReleaseTempBuffer(kept[0].texture);
    }
    m_Context.temporaries = nullptr;
    EXPECT_EQ(m_Pool->GetCreatedCount(), 2) << "a released temporary is reused by the next request";
}

TEST_F(CommandBufferTargetsTest, AShadowMapGetsItsSamplingModeBackAfterTheBuffer)
{
    RenderTexture* shadowMap = MakeRenderTexture(64, 64);
    shadowMap->SetFormat(kRTFormatShadowMap);
    ASSERT_TRUE(shadowMap->Create());
    shadowMap->SetFilterMode(kTexFilterBilinear);
    const int32_t index = m_Buffer.AddRenderTexture(shadowMap->GetInstanceID());
    CmdSetShadowSamplingMode command{index, {0, -1}, 1};
    m_Buffer.AddCommand(kCmdSetShadowSamplingMode, command);
    Execute();
    EXPECT_EQ(shadowMap->GetShadowSamplingMode(), 0);
    EXPECT_EQ(shadowMap->GetSettings().m_FilterMode, kTexFilterBilinear);
}
} // namespace

namespace
{
void TargetsTestPluginCallback(int, void*) {}
}

TEST_F(CommandBufferTargetsTest, PluginTextureUpdatesLayTheirRecordOutByTheFlag)
{
    struct Case
    {
        uint8_t flag;
        size_t textureAt, userAt, textureBytes;
    };
    for (const Case c : {Case{1, 16, 24, 8}, Case{0, 20, 16, 4}})
    {
        m_Buffer.Clear();
        m_Device.ClearCalls();
        m_Buffer.AddCommand(kCmdIssuePluginCustomTextureUpdate,
                            CmdIssuePluginCustomTextureUpdate{reinterpret_cast<void*>(&TargetsTestPluginCallback), 0x11223344u, 0x55667788u, c.flag});
        Execute();
        ASSERT_EQ(m_Device.CountCalls("IssuePluginCustomTextureUpdate"), 1) << int(c.flag);
        const GfxPluginCustomTextureUpdateParams& params = m_Device.GetLastPluginTextureUpdate();
        EXPECT_EQ(params.callback, &TargetsTestPluginCallback);
        uint8_t expected[48] = {};
        expected[0] = c.flag;
        const uint64_t textureID = 0x11223344u;
        const uint32_t userValue = 0x55667788u;
        std::memcpy(expected + c.textureAt, &textureID, c.textureBytes);
        std::memcpy(expected + c.userAt, &userValue, sizeof(userValue));
        EXPECT_EQ(std::memcmp(params.parameters, expected, sizeof(expected)), 0) << int(c.flag);
    }
}

TEST_F(CommandBufferTargetsTest, APluginBlitGetsTheSourceTextureAndTheDestinationSurface)
{
    RenderTexture* source = MakeRenderTexture(16, 16);
    RenderTexture* destination = MakeRenderTexture(16, 16);
    ASSERT_TRUE(source->Create());
    ASSERT_TRUE(destination->Create());
    CmdIssuePluginCustomBlit blit{reinterpret_cast<void*>(&TargetsTestPluginCallback), 7, 0, -1, source->GetInstanceID(), 0, -1,
                                  destination->GetInstanceID(), 3, 4};
    m_Buffer.AddCommand(kCmdIssuePluginCustomBlit, blit);
    // A destination naming a temporary that does not exist: the blit is skipped.
    blit.destinationNameID = GetPropertyNameID("_MissingBlitTarget");
    m_Buffer.AddCommand(kCmdIssuePluginCustomBlit, blit);
    LogCapture log;
    Execute();
    EXPECT_EQ(m_Device.CountCalls("IssuePluginCustomBlit"), 1);
    EXPECT_TRUE(log.Contains("(Plugin Custom Blit Destination)"));
    const GfxPluginCustomBlitParams& params = m_Device.GetLastPluginBlit();
    EXPECT_EQ(m_Device.GetLastPluginBlitCallback(), &TargetsTestPluginCallback);
    EXPECT_EQ(params.sourceTexture, source->GetTextureID().m_ID);
    EXPECT_EQ(params.destination, destination->GetColorSurface());
    EXPECT_EQ(params.command, 7u);
    EXPECT_EQ(params.argument1, 3u);
    EXPECT_EQ(params.argument2, 4u);
}
