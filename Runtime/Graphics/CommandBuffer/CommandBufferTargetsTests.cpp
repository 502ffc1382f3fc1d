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
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/RenderTextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// What was bound as colour target 0 when the buffer's plug-in event ran.
RenderTargetSetup s_TargetsAtEvent;
// Runs while the buffer executes, because execution puts the earlier targets back before it
// returns; reading them after Execute would show the restored targets instead of those the
// commands bound. The cast relies on the current device being the recording one.
void NoteTargets(int, void*) { s_TargetsAtEvent = static_cast<RecordingGfxDevice&>(GetGfxDevice()).GetBoundTargets(); }

// Wires a buffer to a recording device, a global property sheet and a temporary-texture pool.
// Tests fill m_Buffer, call Execute and then compare device calls, bound targets, log text or pool
// counts.
class CommandBufferTargetsTest : public RenderTargetTest
{
protected:
    void SetUp() override
    {
        RenderTargetTest::SetUp();
        // Several tests count warnings, so what an earlier test already logged must not suppress a
        // message here.
        ClearLogMessageOnceSet();
        m_Sheet = std::make_unique<ShaderPropertySheet>(kMemDefault);
        m_Global.properties = m_Sheet.get();
        m_Context.device = &m_Device;
        m_Context.global = &m_Global;
        m_Pool = std::make_unique<RenderBufferManager>();
        // The global setter gets a raw pointer while the fixture keeps ownership, so TearDown has
        // to unset it before the pool is destroyed.
        SetRenderBufferManager(m_Pool.get());
        // This name is part of the expected warnings, as in "while executing Effects (Blit
        // source)"; changing it breaks those comparisons.
        m_Buffer.SetName("Effects");
        // The snapshot is a static that outlives a fixture, so a test whose event never ran would
        // otherwise see the previous test's targets.
        s_TargetsAtEvent = RenderTargetSetup();
    }
    void TearDown() override
    {
        // The order matters: the buffer is emptied while the pool and sheet still exist, the
        // global pool pointer is cleared before its object goes, and the base fixture is torn down
        // last.
        m_Buffer.Clear();
        SetRenderBufferManager(nullptr);
        m_Pool.reset();
        m_Sheet.reset();
        RenderTargetTest::TearDown();
    }
    void Execute() { ExecuteCommandBuffer(m_Buffer, m_Context); }
    // The event takes its place in the command order, so it sees the effect of the commands added
    // before it and of none added later. Add it right after the binding to be checked.
    void NoteTargetsHere() { m_Buffer.AddCommand(kCmdIssuePluginEventAndData, CmdIssuePluginEventAndData{&NoteTargets, 0, nullptr}); }
    // An index of -1 means no entry in the buffer's texture table and a nameID of -1 means no
    // name. Target(-1, 1, -1) therefore resolves by type alone, while Target(-1, 0, name) looks up
    // a temporary.
    static CmdSetRenderTarget Target(int32_t index, int32_t type, int32_t nameID, uint8_t colorLoad = 0, uint8_t colorStore = 0)
    {
        CmdSetRenderTarget command{};
        command.renderTextureIndex = index;
        command.target = {type, nameID};
        command.colorLoadAction = colorLoad;
        command.colorStoreAction = colorStore;
        return command;
    }
    // Every call describes the same 32x16 texture and differs in name alone, which lets the pool
    // answer a later request with a texture it got back.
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

    // Owned here and reached by the commands through m_Global.properties; temporaries show up in
    // it as global textures under their names.
    std::unique_ptr<ShaderPropertySheet> m_Sheet;
    std::unique_ptr<RenderBufferManager> m_Pool;
    CommandBufferGlobalState m_Global;
    // Holds plain pointers to the device, to m_Global and, where a test sets one, to a caller's
    // list of temporaries. Whatever it points to must live through Execute.
    CommandBufferExecutionContext m_Context;
    RenderingCommandBuffer m_Buffer;
};

// Each case asks for a pair of actions and checks the pair seen by the event. Clear with Resolve
// is bound as Load with Store, the texture's usual pair, whereas a DontCare on either side
// replaces that side and leaves the other alone.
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
        // Clearing the buffer also invalidates indices handed out earlier, so the texture is added
        // again and its fresh index used.
        m_Buffer.Clear();
        const int32_t index = m_Buffer.AddRenderTexture(texture->GetInstanceID());
        m_Buffer.AddCommand(kCmdSetRenderTarget, Target(index, 0, -1, c.colorLoad, c.colorStore));
        NoteTargetsHere();
        // Starts each case from the back buffer, which makes the last check of the loop
        // meaningful: the command moved the target away and execution brought it back.
        RenderTexture::SetActive(nullptr);
        Execute();
        // The actions are uint8_t and would print as characters in a failure message, hence the
        // int casts.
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
    // Binds mip 0 of face 3. A face other than the first is used so that a restore which dropped
    // the face would be noticed.
    RenderTexture::SetActive(cube, 0, 3);
    // The second texture is not a cube, so face 3 can be bound at the end only if it was
    // remembered along with the surface.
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
    // These textures come from NewObject and not from the fixture's MakeRenderTexture, so the test
    // destroys them itself at its end.
    Texture2D* source = NewObject<Texture2D>();
    Texture2D* destination = NewObject<Texture2D>();
    for (Texture2D* texture : {source, destination})
    {
        texture->ResetToDefaults();
        ASSERT_TRUE(texture->InitializeStorage(2, 2, 4, 0, 1, 1));
    }
    // Marks one texel of the source; its blue value is looked for in the destination once all
    // modes have run.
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
    // Modes 2 and 3 share one device call, and 7 stands for a mode with no form, for which no call
    // is expected.
    const Case cases[] = {{1, "CopyTexture"}, {2, "CopyTextureElement"}, {3, "CopyTextureElement"}, {4, "CopyTextureRegion"}, {7, nullptr}};
    for (const Case& c : cases)
    {
        m_Buffer.Clear();
        command.sourceIndex = m_Buffer.AddTexture(source->GetInstanceID());
        command.destinationIndex = m_Buffer.AddTexture(destination->GetInstanceID());
        command.mode = c.mode;
        m_Buffer.AddCommand(kCmdCopyTexture, command);
        // Restarts the counts, so each case sees the calls of its own execution and not the sum
        // over the loop.
        m_Device.ClearCalls();
        Execute();
        // The sum shows that one form ran and no second one beside it; the check by name below
        // then tells which. For mode 4 the sum is 1 and CopyTextureRegion accounts for it.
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
    // Mode 1 copied successfully in the loop, so a count of zero here is due to the failed name
    // lookup and not to the mode.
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

// What a Blit command asked of the blits.
struct CommandBlitCall
{
    // True for the material form, false for the copy form; the copy form has no material or pass
    // and records 0 and -1 for them.
    bool material;
    Texture* source;
    RenderTexture* destination;
    int depthSlice;
    int32_t materialID;
    int pass;
    uint32_t flags;
    Vector2f scale, offset;
    // A copy of the text, so the record stays valid after the pointer passed to the blit is gone.
    std::string name;
};
// Shared by both recording functions in call order. It has to be cleared between cases, since the
// tests check its size and read the first entry.
std::vector<CommandBlitCall> s_CommandBlits;

// Replaces the copy blit and draws nothing. The initialiser lists values in the field order of
// CommandBlitCall, so a reordered struct needs both recording functions changed.
bool NoteCommandCopyBlit(Texture* source, RenderTexture* destination, int depthSlice, const Vector2f& scale, const Vector2f& offset, uint32_t flags)
{
    s_CommandBlits.push_back({false, source, destination, depthSlice, 0, -1, flags, scale, offset, ""});
    return true;
}

// Replaces the material blit. The unnamed int is not recorded, and a null name is stored as an
// empty string because a std::string must not be built from a null pointer.
bool NoteCommandMaterialBlit(Texture* source, RenderTexture* destination, int depthSlice, int32_t materialID, int pass, uint32_t flags, int,
                             const Vector2f& scale, const Vector2f& offset, const char* name)
{
    s_CommandBlits.push_back({true, source, destination, depthSlice, materialID, pass, flags, scale, offset, name != nullptr ? name : ""});
    return true;
}

// Swaps the blit functions for recorders, so tests see the arguments a command led to without
// needing a shader or a draw.
class CommandBufferBlitTest : public CommandBufferTargetsTest
{
protected:
    void SetUp() override
    {
        CommandBufferTargetsTest::SetUp();
        GraphicsBlitFunctions blits;
        blits.blitTexture = &NoteCommandCopyBlit;
        blits.blitWithMaterial = &NoteCommandMaterialBlit;
        // Material 500 has "_MainTex", 501 does not.
        blits.materialHasTexture = [](int32_t material, int32_t name) { return material == 500 && name == GetPropertyNameID("_MainTex"); };
        SetGraphicsBlitFunctions(blits);
        s_CommandBlits.clear();
    }
    void TearDown() override
    {
        // The function table is global, so the recorders are taken out before the base teardown
        // and do not reach later tests.
        SetGraphicsBlitFunctions(GraphicsBlitFunctions());
        CommandBufferTargetsTest::TearDown();
    }
    // Leaving materialIndex at -1 selects the copy form. Pass, scale and offset are fixed values
    // that all differ from one another, so swapped axes or a scale passed as an offset fail the
    // comparisons.
    CmdBlit Blit(int32_t sourceIndex, CmdTargetIdentifier source, int32_t destinationIndex, CmdTargetIdentifier destination, int32_t materialIndex = -1)
    {
        CmdBlit command{};
        command.sourceIndex = sourceIndex;
        command.source = source;
        command.destinationIndex = destinationIndex;
        command.destination = destination;
        command.materialIndex = materialIndex;
        command.pass = 2;
        command.scale[0] = 2;
        command.scale[1] = 3;
        command.offset[0] = 0.5f;
        command.offset[1] = 0.25f;
        return command;
    }
};

// Without a material the copy blit runs with the command's scale and offset; with one the
// material blit with its pass under the stand-in name. "_MainTex" is bound when the
// material has it and there is a source; only a destination that is not the current
// target is bound by the blit.
TEST_F(CommandBufferBlitTest, BlitsChooseTheirFormFlagsAndSlice)
{
    RenderTexture* source = MakeRenderTexture(16, 16);
    RenderTexture* destination = MakeRenderTexture(16, 16);
    RenderTexture* current = MakeRenderTexture(16, 16);
    // The last three fields are expectations: which form runs, with which flags, and the texture
    // it is told to draw into.
    struct Case
    {
        const char* name;
        int32_t material; // 0: none
        bool sourceInTable;
        int32_t destinationType;
        bool materialBlit;
        uint32_t flags;
        RenderTexture* destination;
    };
    const Case cases[] = {
        {"copy", 0, true, 0, false, kBlitSetRenderTarget, destination},
        {"material with _MainTex", 500, true, 0, true, kBlitSetRenderTarget | kBlitBindMainTexture, destination},
        {"material without _MainTex", 501, true, 0, true, kBlitSetRenderTarget, destination},
        {"material, no source", 500, false, 0, true, kBlitSetRenderTarget, destination},
        {"into the current target", 0, true, 1, false, 0, current},
    };
    for (const Case& c : cases)
    {
        m_Buffer.Clear();
        s_CommandBlits.clear();
        // With no table index and the identifier {0, -1} the source has neither entry nor name,
        // and the blit is expected to run with a null source.
        const int32_t sourceIndex = c.sourceInTable ? m_Buffer.AddTexture(source->GetInstanceID()) : -1;
        // Added in the current-target case too, although the expected texture there is `current`:
        // a destination type of 1 wins over a valid table index.
        const int32_t destinationIndex = m_Buffer.AddRenderTexture(destination->GetInstanceID());
        const int32_t materialIndex = c.material != 0 ? m_Buffer.AddMaterial(c.material) : -1;
        m_Buffer.AddCommand(kCmdBlit, Blit(sourceIndex, {0, -1}, destinationIndex, {c.destinationType, -1}, materialIndex));
        // Set again for each case, because the blit into the current target takes its texture from
        // this binding, here with slice 0.
        RenderTexture::SetActive(current, 0, -1, 0);
        Execute();
        ASSERT_EQ(s_CommandBlits.size(), 1u) << c.name;
        const CommandBlitCall& call = s_CommandBlits[0];
        EXPECT_EQ(call.material, c.materialBlit) << c.name;
        EXPECT_EQ(call.source, c.sourceInTable ? source : nullptr) << c.name;
        EXPECT_EQ(call.destination, c.destination) << c.name;
        EXPECT_EQ(call.flags, c.flags) << c.name;
        EXPECT_EQ(call.depthSlice, 0) << c.name;
        if (c.materialBlit)
        {
            EXPECT_EQ(call.materialID, c.material) << c.name;
            EXPECT_EQ(call.pass, 2) << c.name;
            EXPECT_EQ(call.name, "(Unknown material)") << c.name;
            // The command carries scale (2, 3) and offset (0.5, 0.25), yet the material form is
            // expected to get the identity values; just the copy form receives the command's own.
            EXPECT_EQ(call.scale, Vector2f(1, 1)) << c.name;
            EXPECT_EQ(call.offset, Vector2f(0, 0)) << c.name;
        }
        else
        {
            EXPECT_EQ(call.scale, Vector2f(2, 3)) << c.name;
            EXPECT_EQ(call.offset, Vector2f(0.5f, 0.25f)) << c.name;
        }
    }
    RenderTexture::SetActive(nullptr);
}

// Two-eye texture arrays blit every slice; a missing source temporary leaves the blit
// without a source, a missing destination skips it.
TEST_F(CommandBufferBlitTest, EyeArraysBlitAllSlicesAndLookupsDecideWhatRuns)
{
    RenderTexture* eyes[2];
    // The loop variable is a reference to the pointer, so assigning to it fills the array.
    for (RenderTexture*& texture : eyes)
    {
        texture = MakeRenderTexture(16, 16);
        texture->SetDimension(kTexDim2DArray);
        texture->SetVolumeDepth(2);
        texture->SetVRUsage(2);
    }
    m_Buffer.AddCommand(kCmdBlit, Blit(m_Buffer.AddTexture(eyes[0]->GetInstanceID()), {0, -1}, m_Buffer.AddRenderTexture(eyes[1]->GetInstanceID()), {0, -1}));
    Execute();
    ASSERT_EQ(s_CommandBlits.size(), 1u);
    // A slice of -1 stands for all slices, in contrast to the 0 expected for the plain textures of
    // the previous test.
    EXPECT_EQ(s_CommandBlits[0].depthSlice, -1);

    m_Buffer.Clear();
    s_CommandBlits.clear();
    LogCapture capture;
    // Two blits are queued, the first lacking its source and the second its destination. One
    // recorded call with a null source proves that the first ran and the second did not.
    m_Buffer.AddCommand(kCmdBlit, Blit(-1, {0, GetPropertyNameID("_NoSource")}, m_Buffer.AddRenderTexture(eyes[1]->GetInstanceID()), {0, -1}));
    m_Buffer.AddCommand(kCmdBlit, Blit(m_Buffer.AddTexture(eyes[0]->GetInstanceID()), {0, -1}, -1, {0, GetPropertyNameID("_NoDestination")}));
    Execute();
    ASSERT_EQ(s_CommandBlits.size(), 1u);
    EXPECT_EQ(s_CommandBlits[0].source, nullptr);
    EXPECT_TRUE(capture.Contains("CommandBuffer: temporary render texture _NoSource not found while executing Effects (Blit source)"));
    EXPECT_TRUE(capture.Contains("CommandBuffer: temporary render texture _NoDestination not found while executing Effects (Blit destination)"));
}

// ConvertTexture hands its table entries to the texture conversion.
TEST_F(CommandBufferBlitTest, ConvertTextureReachesTheConversion)
{
    Texture2D* source = NewObject<Texture2D>();
    source->ResetToDefaults();
    ASSERT_TRUE(source->InitializeStorage(2, 2, 4, 0, 1, 1));
    CmdConvertTexture command{m_Buffer.AddTexture(source->GetInstanceID()), 0, m_Buffer.AddTexture(source->GetInstanceID()), 0};
    m_Buffer.AddCommand(kCmdConvertTexture, command);
    // Without copy support the conversion refuses with a message of its own. Finding that message
    // shows the command got as far as the conversion, with no need for a real one.
    GetGraphicsCaps().copyTextureSupport = 0;
    LogCapture capture;
    Execute();
    EXPECT_TRUE(capture.Contains("Graphics.ConvertTexture is not supported on the target device."));
    Object::DestroyPersistentAware(source);
}

std::vector<AsyncReadbackHandle> s_CommandReadbacks;
// Keeps the request handle and ignores the callback pointer, so the tests never call through that
// pointer.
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
    // Supplies nothing but a non-null address for the commands to carry.
    int callback = 0;
    CmdRequestAsyncReadbackTexture readTexture{texture, 0, 0, 0, 0, 4, 4, 1, 4, &callback};
    m_Buffer.AddCommand(kCmdRequestAsyncReadbackTexture, readTexture);
    // A null buffer is the refused request: it logs an error and still calls back, with handle 0,
    // so whoever waits for the callback is not left hanging.
    m_Buffer.AddCommand(kCmdRequestAsyncReadbackBuffer, CmdRequestAsyncReadbackBuffer{nullptr, 4, 0, &callback});
    LogCapture capture;
    Execute();
    EXPECT_TRUE(capture.Contains("AsyncGPUReadback - ComputeBuffer is NULL"));
    ASSERT_EQ(s_CommandReadbacks.size(), 2u);
    EXPECT_NE(s_CommandReadbacks[0], 0u);
    // The test neither waits nor advances a frame between Execute and this check, so the request
    // must have finished during execution.
    EXPECT_EQ(GetAsyncReadbackManager()->GetStatus(s_CommandReadbacks[0]), kReadbackStatusDone);
    EXPECT_EQ(s_CommandReadbacks[1], 0u);
    // The invoker is removed before the manager is destroyed, so nothing can call into this test's
    // recorder from then on.
    SetAsyncReadbackCallbackInvoker(nullptr);
    DestroyAsyncReadbackManager();
    Object::DestroyPersistentAware(texture);
}

// Puts every kind of identifier into one buffer and executes it once. Failed lookups must log
// their warning and let the following commands run.
TEST_F(CommandBufferTargetsTest, IdentifiersResolveToTheCurrentTargetTheCameraTargetOrATemporary)
{
    RenderTexture* current = MakeRenderTexture(32, 32);
    ASSERT_TRUE(current->Create());
    const int32_t temporaryName = GetPropertyNameID("_CommandBufferTemp");
    const int32_t missingName = GetPropertyNameID("_NeverTaken");
    // Must come before the binding that names it: a temporary can be found by name only after the
    // buffer has taken it.
    m_Buffer.AddCommand(kCmdGetTemporaryRT, Temporary(temporaryName));
    // Type 1 is the current target. The targets are noted straight after it, before the later
    // commands bind something else.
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
    // Queued after the noted event, so these bindings do not alter the snapshot checked first.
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
    // Two of the four cases expect a warning, so a total of two also proves that type 2 and the
    // existing temporary resolved silently.
    EXPECT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(RenderTexture::GetActive(), current);
    // The own temporary went back to the pool with the execution.
    EXPECT_EQ(m_Pool->GetInUseTextureCount(), 0u);
    EXPECT_EQ(m_Pool->GetFreeTextureCount(), 1u);
}

// A static, because the lookup function receives only a type number and has no other way to reach
// the test's texture.
RenderTexture* s_BuiltinNine = nullptr;
// Reports a camera that is rendering; the flag and the true result together send built-in lookups
// to the camera functions.
bool RenderingTestCamera(CurrentCameraInfo& info)
{
    info.renderStateFlag = true;
    return true;
}
// Has a texture for type 9 and null for any other type, which gives the test one hit and one miss.
RenderTexture* BuiltinNineOnly(int type) { return type == 9 ? s_BuiltinNine : nullptr; }

// While a camera renders, built-in types come from it: a type it has binds its texture,
// one it lacks is reported.
TEST_F(CommandBufferTargetsTest, BuiltinIdentifiersResolveThroughTheRenderingCamera)
{
    s_BuiltinNine = MakeRenderTexture(32, 32);
    RenderTargetCameraFunctions functions;
    functions.getCurrentCamera = &RenderingTestCamera;
    functions.getBuiltinTexture = &BuiltinNineOnly;
    SetRenderTargetCameraFunctions(functions);
    m_Buffer.AddCommand(kCmdSetRenderTarget, Target(-1, 9, -1));
    // Sits between the two bindings, so the snapshot shows the result of type 9 and is not
    // affected by the failing type 12.
    NoteTargetsHere();
    m_Buffer.AddCommand(kCmdSetRenderTarget, Target(-1, 12, -1));
    LogCapture log;
    Execute();
    EXPECT_EQ(s_TargetsAtEvent.color[0], s_BuiltinNine->GetColorSurface());
    EXPECT_TRUE(log.Contains("CommandBuffer: built-in render texture type 12 not found while executing Effects (SetRenderTarget)"));
    EXPECT_EQ(log.Records().size(), 1u);
    // The static would otherwise keep pointing at this test's texture after the test is over.
    s_BuiltinNine = nullptr;
}

// Takes two temporaries under one name and releases one, so each run leaves one over. Who returns
// the remaining one depends on whether the caller supplied a list.
TEST_F(CommandBufferTargetsTest, TemporariesAreNamedGlobalTexturesAndReleasedFirstFound)
{
    const int32_t name = GetPropertyNameID("_Blurred");
    std::vector<CommandBufferTemporary> kept;
    struct Case
    {
        bool callerList;
        size_t inUseAfter;
    };
    // Without a list, execution gives the remaining texture back and 0 stay in use. With one, the
    // texture is handed over in `kept`, 1 stays in use and the caller must release it.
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
        // The caller owns what ended up in its list; without this call the pool would still count
        // the texture as in use.
        if (c.callerList)
            m_Pool->ReleaseTempBuffer(kept[0].texture);
    }
    // The list is a local variable, so the context must not hold its address beyond this test.
    m_Context.temporaries = nullptr;
    // Traced: the first run creates two textures and both return to the pool, then the second run
    // takes the same two again, so the total stays 2 and does not reach 4.
    EXPECT_EQ(m_Pool->GetCreatedCount(), 2) << "a released temporary is reused by the next request";
}

TEST_F(CommandBufferTargetsTest, AShadowMapGetsItsSamplingModeBackAfterTheBuffer)
{
    RenderTexture* shadowMap = MakeRenderTexture(64, 64);
    shadowMap->SetFormat(kRTFormatShadowMap);
    ASSERT_TRUE(shadowMap->Create());
    // Set explicitly so the check at the end has a known value: changing the sampling mode must
    // not leave the filter altered.
    shadowMap->SetFilterMode(kTexFilterBilinear);
    const int32_t index = m_Buffer.AddRenderTexture(shadowMap->GetInstanceID());
    // Asks for mode 1, which is in force only during the buffer; the expected 0 afterwards is the
    // mode from before.
    CmdSetShadowSamplingMode command{index, {0, -1}, 1};
    m_Buffer.AddCommand(kCmdSetShadowSamplingMode, command);
    Execute();
    EXPECT_EQ(shadowMap->GetShadowSamplingMode(), 0);
    EXPECT_EQ(shadowMap->GetSettings().m_FilterMode, kTexFilterBilinear);
}
} // namespace

namespace
{
// Empty on purpose of the comparison: the tests check that its address arrives at the device
// unchanged, not what it does.
void TargetsTestPluginCallback(int, void*) {}
}

// Compares the whole 48-byte parameter record with one built by hand, once for each layout the
// flag selects.
TEST_F(CommandBufferTargetsTest, PluginTextureUpdatesLayTheirRecordOutByTheFlag)
{
    struct Case
    {
        uint8_t flag;
        // With flag 1 an 8-byte texture ID lies at 16 and the user value at 24. With flag 0 the
        // user value comes first, at 16, followed by a 4-byte texture ID at 20.
        size_t textureAt, userAt, textureBytes;
    };
    for (const Case c : {Case{1, 16, 24, 8}, Case{0, 20, 16, 4}})
    {
        m_Buffer.Clear();
        m_Device.ClearCalls();
        m_Buffer.AddCommand(kCmdIssuePluginCustomTextureUpdate,
                            CmdIssuePluginCustomTextureUpdate{reinterpret_cast<void*>(&TargetsTestPluginCallback), 0x11223344u, 0x55667788u, c.flag});
        Execute();
        // An assertion and not an expectation, since the parameters read next mean something only
        // if the call took place.
        ASSERT_EQ(m_Device.CountCalls("IssuePluginCustomTextureUpdate"), 1) << int(c.flag);
        const GfxPluginCustomTextureUpdateParams& params = m_Device.GetLastPluginTextureUpdate();
        EXPECT_EQ(params.callback, &TargetsTestPluginCallback);
        // Starts from zeros, so the comparison also demands that every byte outside the flag, the
        // ID and the user value is zero.
        uint8_t expected[48] = {};
        expected[0] = c.flag;
        const uint64_t textureID = 0x11223344u;
        const uint32_t userValue = 0x55667788u;
        // For the 4-byte layout this copies the first half of the 64-bit value, which is its low
        // half on a little-endian machine: 44 33 22 11.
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
    // The source and destination are given by instance ID, with -1 as their names; 7, 3 and 4 are
    // distinct so that mixed-up arguments show.
    CmdIssuePluginCustomBlit blit{reinterpret_cast<void*>(&TargetsTestPluginCallback), 7, 0, -1, source->GetInstanceID(), 0, -1,
                                  destination->GetInstanceID(), 3, 4};
    m_Buffer.AddCommand(kCmdIssuePluginCustomBlit, blit);
    // A destination naming a temporary that does not exist: the blit is skipped.
    blit.destinationNameID = GetPropertyNameID("_MissingBlitTarget");
    // The buffer holds its own copy of the first command, so editing `blit` affects this one
    // alone. Its destination instance ID is still valid, yet the name decides and the lookup
    // fails.
    m_Buffer.AddCommand(kCmdIssuePluginCustomBlit, blit);
    LogCapture log;
    Execute();
    EXPECT_EQ(m_Device.CountCalls("IssuePluginCustomBlit"), 1);
    EXPECT_TRUE(log.Contains("(Plugin Custom Blit Destination)"));
    const GfxPluginCustomBlitParams& params = m_Device.GetLastPluginBlit();
    EXPECT_EQ(m_Device.GetLastPluginBlitCallback(), &TargetsTestPluginCallback);
    // The two ends are passed differently: the source as a texture ID to sample, the destination
    // as a colour surface to render into.
    EXPECT_EQ(params.sourceTexture, source->GetTextureID().m_ID);
    EXPECT_EQ(params.destination, destination->GetColorSurface());
    EXPECT_EQ(params.command, 7u);
    EXPECT_EQ(params.argument1, 3u);
    EXPECT_EQ(params.argument2, 4u);
}
