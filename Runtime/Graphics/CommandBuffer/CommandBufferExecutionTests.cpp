/*
 * Builds small command streams, plays them back with ExecuteCommandBuffer and checks the device
 * calls, draws, log messages and state that remain. The fixture joins a recording device, a fake
 * material side and a fake node side in one context, so a test fills m_Buffer, calls Execute and
 * then reads the fakes. A LogCapture has to exist before Execute to see its messages. Graphics
 * capabilities are shared by the whole process, so the tests that change them also reset them. The
 * last two tests turn to the buffer itself and to the event lists that hold references on buffers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferCommands.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferEventLists.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferExecution.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Both known materials have two passes; they differ in instancing, which the first one enables and
// the second does not.
constexpr int32_t kTwoPassMaterial = 501;
constexpr int32_t kPlainMaterial = 502;
constexpr int32_t kRendererID = 601;
constexpr int32_t kMeshID = 701;

// Materials by id: pass count, instancing, keywords; every pass applies with channel
// mask 10 + pass.
class FakeMaterials : public CommandBufferMaterials
{
public:
    // Valid pass indices are therefore 0 and 1, and an unknown id gives the -1 that the interface
    // defines for a material that does not resolve.
    int GetPassCount(int32_t id) override { return id == kTwoPassMaterial || id == kPlainMaterial ? 2 : -1; }
    bool EnablesInstancing(int32_t id) override { return id == kTwoPassMaterial; }
    const char* GetName(int32_t id) override { return id == kPlainMaterial ? "Plain" : "TwoPass"; }
    ShaderKeywordSet GetKeywords(int32_t) override
    {
        ShaderKeywordSet set;
        set.Enable(3);
        return set;
    }
    // Notes whether keyword 3 is on in the global state at the moment of the pass, which shows if
    // the material's keywords were merged in before it. The result is never -1, so a draw absent
    // from a test was stopped by some other check.
    int ApplyPass(int32_t, int pass, CommandBufferGlobalState& global) override
    {
        keywordsSeen.push_back(global.keywords.IsEnabled(3));
        return 10 + pass;
    }
    std::vector<bool> keywordsSeen;
};

// Records plain node draws in call order. DrawNodeInstanced is not overridden, so an instanced
// draw would land in the base's empty body and leave nothing in draws.
class FakeNodes : public CommandBufferRenderNodes
{
public:
    bool HasRenderer(int32_t id) override { return id == kRendererID; }
    bool HasMesh(int32_t id) override { return id == kMeshID; }
    // Renderer and mesh nodes share one counter, so indices follow creation order from 0. Neither
    // function looks at the ids it gets: an unknown object is kept out only if the executor asks
    // HasRenderer or HasMesh first.
    int AddRendererNode(int32_t, int32_t) override { return nodeCount++; }
    int AddMeshNode(int32_t, int32_t) override { return nodeCount++; }
    void DrawNode(int node, int channels, int submesh) override { draws.push_back({node, channels, submesh}); }
    struct Draw
    {
        int node, channels, submesh;
        bool operator==(const Draw& o) const { return node == o.node && channels == o.channels && submesh == o.submesh; }
    };
    int nodeCount = 0;
    std::vector<Draw> draws;
};

class CommandBufferExecutionTest : public ::testing::Test
{
protected:
    // The context holds plain pointers to the fixture's own members, which live as long as the
    // test. temporaries stays null, so each execution uses a list of its own.
    CommandBufferExecutionTest() : m_Sheet(kMemDefault)
    {
        // Messages reported once per process would otherwise stay silent here if an earlier test
        // had already triggered them.
        ClearLogMessageOnceSet();
        m_Buffer.SetName("Effects");
        m_Global.properties = &m_Sheet;
        m_Context.device = &m_Device;
        m_Context.global = &m_Global;
        m_Context.materials = &m_Materials;
        m_Context.nodes = &m_Nodes;
    }
    void Execute() { ExecuteCommandBuffer(m_Buffer, m_Context); }
    // A draw record of the test renderer with the material added to the table.
    int32_t AddRendererDraw(int32_t material, bool instanced = false, int32_t renderer = kRendererID)
    {
        // The record stores the material's table index, not its id. In a new or cleared buffer
        // that index is 0, which is why callers can write a literal 0 in their commands.
        const int32_t index = m_Buffer.AddMaterial(material);
        return m_Buffer.AddDrawRecord({renderer, kMeshID, index, uint8_t(instanced ? 1 : 0), {}});
    }
    void AddViewport(int x)
    {
        // The viewport is not among the states put back after an execution, so its x serves as a
        // marker for the last viewport command that ran.
        m_Buffer.AddCommand(kCmdSetViewport, CmdRect{x, 0, 16, 16});
    }

    RecordingGfxDevice m_Device;
    ShaderPropertySheet m_Sheet;
    CommandBufferGlobalState m_Global;
    FakeMaterials m_Materials;
    FakeNodes m_Nodes;
    CommandBufferExecutionContext m_Context;
    RenderingCommandBuffer m_Buffer;
};

TEST_F(CommandBufferExecutionTest, AnEmptyBufferLeavesTheDeviceUntouched)
{
    m_Global.executing = 0;
    Execute();
    // Restoring targets or matrices for a buffer with no commands would already show up here as
    // recorded calls.
    EXPECT_TRUE(m_Device.Calls().empty());
    EXPECT_EQ(m_Global.executing, 0);
}

TEST_F(CommandBufferExecutionTest, AnUnknownCommandEndsTheBuffer)
{
    AddViewport(4);
    // The stream holds an id and its payload but no length. After an unknown id the start of the
    // next command cannot be found, so playback has to stop.
    m_Buffer.AddCommandBytes(50, nullptr, 0, false);
    AddViewport(8);
    LogCapture log;
    Execute();
    // 4 shows that the command before the unknown one ran and that the one setting 8 was not
    // reached.
    EXPECT_EQ(m_Device.GetViewport().x, 4);
    ASSERT_EQ(log.Records().size(), 1u);
    // 16 is the id of the viewport command that ran just before.
    EXPECT_EQ(log.Records()[0].message, "Unknown RenderingCommandBuffer command: 50 (previous command: 16) in Effects");
}

TEST_F(CommandBufferExecutionTest, DrawRendererSelectsPasses)
{
    struct Case
    {
        int16_t pass;
        std::vector<FakeNodes::Draw> draws;
        bool error;
    };
    // With two passes, -1 draws both in order (masks 10 and 11) and 1 draws only the second. 5 is
    // past the end and -2 is below the special -1, so both log an error and draw nothing.
    const Case cases[] = {
        {-1, {{0, 10, 1}, {0, 11, 1}}, false},
        {1, {{0, 11, 1}}, false},
        {5, {}, true},
        {-2, {}, true},
    };
    for (const Case& c : cases)
    {
        // Clearing per case keeps the material at table index 0, and resetting the node counter
        // keeps the expected node at 0.
        m_Buffer.Clear();
        const int32_t draw = AddRendererDraw(kTwoPassMaterial);
        m_Buffer.AddCommand(kCmdDrawRenderer, CmdDrawRenderer{0, 1, c.pass, draw});
        m_Nodes.draws.clear();
        m_Nodes.nodeCount = 0;
        LogCapture log;
        Execute();
        EXPECT_EQ(m_Nodes.draws, c.draws) << c.pass;
        // Comparing with the flag also checks that the valid passes do not log the error.
        EXPECT_EQ(log.Contains("RenderingCommandBuffer: invalid pass index " + std::to_string(c.pass) + " in DrawRenderer"), c.error) << c.pass;
    }
    // The material's keywords apply for the draw only.
    EXPECT_TRUE(m_Materials.keywordsSeen.at(0));
    EXPECT_FALSE(m_Global.keywords.IsEnabled(3));
}

TEST_F(CommandBufferExecutionTest, InstancedRecordsNeedAnInstancingMaterial)
{
    const int32_t material = m_Buffer.AddMaterial(kPlainMaterial);
    const int32_t draw = m_Buffer.AddDrawRecord({0, kMeshID, material, 1, {}});
    m_Buffer.AddCommand(kCmdDrawRenderer, CmdDrawRenderer{material, 0, -1, draw});
    LogCapture log;
    Execute();
    EXPECT_TRUE(m_Nodes.draws.empty());
    // No node was even created: the record is refused while the state is prepared, and the draw
    // command then finds nothing to draw.
    EXPECT_EQ(m_Nodes.nodeCount, 0);
    ASSERT_TRUE(log.Contains("CommandBuffer: material 'Plain' cannot be used with DrawMeshInstanced because it doesn't enable instancing."));
    // The log record carries the material's id, so the message can be traced to the object.
    EXPECT_EQ(log.Records()[0].instanceID, kPlainMaterial);

    // Out-of-table material indices and unknown objects give no node either.
    m_Buffer.Clear();
    const int32_t known = m_Buffer.AddMaterial(kTwoPassMaterial);
    // Index 7 lies outside a table that holds one material.
    const int32_t outside = m_Buffer.AddDrawRecord({kRendererID, 0, 7, 0, {}});
    const int32_t unknown = m_Buffer.AddDrawRecord({99, 98, known, 0, {}});
    m_Buffer.AddCommand(kCmdDrawRenderer, CmdDrawRenderer{known, 0, -1, outside});
    m_Buffer.AddCommand(kCmdDrawRenderer, CmdDrawRenderer{known, 0, -1, unknown});
    // Here the command's own material index is outside the table as well, and record 0, which it
    // names, has no node.
    m_Buffer.AddCommand(kCmdDrawRenderer, CmdDrawRenderer{42, 0, -1, 0});
    Execute();
    EXPECT_TRUE(m_Nodes.draws.empty());
}

TEST_F(CommandBufferExecutionTest, AsyncComputeQueuesReportUnsuitableCommandsAndStillRunThem)
{
    const int32_t draw = AddRendererDraw(kTwoPassMaterial);
    m_Buffer.AddCommand(kCmdDrawRenderer, CmdDrawRenderer{0, 0, 0, draw});
    m_Buffer.AddCommand(kCmdDispatchCompute, CmdDispatchCompute{1, 0, 1, 1, 1, 0, 0});
    m_Buffer.SetQueueType(0);
    LogCapture log;
    Execute();
    // The report does not stop the command; the draw still happens.
    EXPECT_EQ(m_Nodes.draws.size(), 1u);
    // Only the draw is reported, the compute dispatch is not.
    EXPECT_EQ(log.Count("not suitable to be executed in async compute"), 1);
    // Type 0 is the draw command, and a previous command of -1 means it was the first in the
    // stream.
    EXPECT_TRUE(log.Contains("Command buffer Effects contains at least one command (command type: 0) that is not suitable to be executed in async compute: "
                             "(previous command: -1)"));
    // Most ids stand in pairs on both sides of a change: 5 and 6, 10 and 11, 36 and 37, 41 and 42.
    // A command inserted in the middle of the numbering would shift these edges.
    const struct
    {
        int32_t id;
        bool suitable;
    } table[] = {{5, false}, {6, true}, {10, true}, {11, false}, {19, true}, {36, false}, {37, true}, {41, true}, {42, false}};
    for (const auto& row : table)
        EXPECT_EQ(IsCommandSuitableForAsyncCompute(row.id), row.suitable) << row.id;
}

TEST_F(CommandBufferExecutionTest, DeviceStateIsPutBack)
{
    // The values set before the execution differ from those in the commands, otherwise a restore
    // that did not happen would go unnoticed.
    m_Device.SetGlobalDepthBias(1.0f, 2.0f);
    m_Device.DisableScissor();
    Matrix4x4f view(Matrix4x4f::IdentityTag{});
    view.Get(0, 3) = 5.0f;
    m_Device.SetViewMatrix(view);
    m_Buffer.AddCommand(kCmdEnableScissorRect, CmdRect{1, 2, 3, 4});
    m_Buffer.AddCommand(kCmdSetGlobalDepthBias, CmdSetGlobalDepthBias{7.0f, 8.0f});
    CmdSetViewProjectionMatrices matrices{};
    matrices.hasView = 1;
    m_Buffer.AddCommand(kCmdSetViewProjectionMatrices, matrices);
    // One byte of payload: the next command starts at the following 4-byte boundary.
    m_Buffer.AddCommand(kCmdSetInvertCulling, CmdSetInvertCulling{1});
    AddViewport(12);
    m_Global.executing = 0;
    Execute();
    float bias = 0.0f, slope = 0.0f;
    m_Device.GetGlobalDepthBias(bias, slope);
    EXPECT_EQ(bias, 1.0f);
    EXPECT_EQ(slope, 2.0f);
    EXPECT_FALSE(m_Device.IsScissorEnabled());
    EXPECT_EQ(m_Device.GetViewMatrix().Get(0, 3), 5.0f);
    // The viewport keeps the buffer's value. Reaching it also proves the padding: a 4-byte id and
    // one byte of payload end at 5, and the next id is read at 8.
    EXPECT_EQ(m_Device.GetViewport().x, 12);
    // One call means that the command set the winding and the clean-up did not set it again.
    EXPECT_EQ(m_Device.CountCalls("SetUserFlipWinding"), 1);
    EXPECT_EQ(m_Global.executing, 0);
}

TEST_F(CommandBufferExecutionTest, GlobalValuesGoToTheSheetOrTheDevice)
{
    const int32_t dynamicName = GetPropertyNameID("_Tint");
    // The id carries the built-in vector bits together with slot 5, so the value belongs in
    // vectors[5] of the device's parameters and not in the sheet.
    const int32_t builtinVector = int32_t(FastPropertyName::kBuiltinVectorBits | 5u);
    m_Buffer.AddCommand(kCmdSetGlobalVector, CmdSetGlobalVector{builtinVector, {1, 2, 3, 4}});
    m_Buffer.AddCommand(kCmdSetGlobalVector, CmdSetGlobalVector{dynamicName, {5, 6, 7, 8}});
    m_Buffer.AddCommand(kCmdSetGlobalFloat, CmdSetGlobalFloat{GetPropertyNameID("_Fade"), 0.5f});
    const float values[3] = {1, 2, 3};
    m_Buffer.AddCommand(kCmdSetGlobalFloatArray, CmdSetGlobalArray{GetPropertyNameID("_Weights"), 3});
    // The values must follow their command directly, since its count of 3 tells the reader to take
    // 12 bytes from that position.
    m_Buffer.AppendBytes(values, sizeof(values));
    m_Buffer.AddCommand(kCmdSetShaderKeyword, CmdSetShaderKeyword{70, 1});
    m_Buffer.AddCommand(kCmdSetShaderKeyword, CmdSetShaderKeyword{300, 1});
    m_Buffer.AddCommand(kCmdSetShaderKeyword, CmdSetShaderKeyword{-1, 1});
    AddViewport(3);
    Execute();
    const BuiltinShaderParams& params = m_Device.GetBuiltinParams();
    EXPECT_EQ(params.vectors[5][2], 3.0f);
    EXPECT_TRUE(params.changed);
    // -1 means not found: a built-in value is not stored in the sheet as well.
    EXPECT_EQ(m_Sheet.FindVectorIndex(builtinVector), -1);
    const int index = m_Sheet.FindVectorIndex(dynamicName);
    ASSERT_GE(index, 0);
    EXPECT_EQ(m_Sheet.GetVector(index).y, 6.0f);
    EXPECT_TRUE(m_Global.keywords.IsEnabled(70));
    // Only keyword 70 took effect; 300 and -1 are ignored without disturbing the commands after
    // them.
    EXPECT_EQ(m_Global.keywords.CountEnabled(), 1);
    // The array's values are skipped as part of its command.
    EXPECT_EQ(m_Device.GetViewport().x, 3);
}

TEST_F(CommandBufferExecutionTest, MeshAndProceduralDrawsRunTheirPassesWithThePerDrawValues)
{
    ShaderPropertySheet* perDraw = NuvroNew<ShaderPropertySheet>(kMemShader, kMemShader);
    // The buffer takes its own reference, so the sheet has to be added before the test releases
    // the one it created.
    const int32_t sheet = m_Buffer.AddPropertySheet(*perDraw);
    perDraw->Release();
    const int32_t draw = AddRendererDraw(kTwoPassMaterial);
    CmdDrawMesh mesh{};
    Matrix4x4f translated(Matrix4x4f::IdentityTag{});
    translated.Get(0, 3) = 3.0f;
    std::memcpy(mesh.matrix, translated.GetPtr(), sizeof(mesh.matrix));
    mesh.materialIndex = 0;
    mesh.pass = -1;
    mesh.propertySheetIndex = sheet;
    mesh.drawIndex = draw;
    m_Buffer.AddCommand(kCmdDrawMesh, mesh);
    CmdDrawProcedural procedural{};
    std::memcpy(procedural.matrix, translated.GetPtr(), sizeof(procedural.matrix));
    procedural.materialIndex = 0;
    procedural.pass = 1;
    procedural.topology = kPrimitiveTriangles;
    procedural.vertexCount = 3;
    procedural.instanceCount = 2;
    procedural.propertySheetIndex = -1;
    m_Buffer.AddCommand(kCmdDrawProcedural, procedural);
    // The first command was copied into the stream with pass 1, so the struct can be reused. Pass
    // 2 is one past the last valid index and is logged instead of drawn.
    procedural.pass = 2;
    m_Buffer.AddCommand(kCmdDrawProcedural, procedural);
    // Drops the calls recorded so far, so the counts below come from the execution alone.
    m_Device.ClearCalls();
    LogCapture log;
    // Two instances need a device that instances.
    GetGraphicsCaps().shaderCaps |= kShaderRequireInstancing;
    Execute();
    ResetGraphicsCaps();
    EXPECT_EQ(m_Nodes.draws, (std::vector<FakeNodes::Draw>{{0, 10, 0}, {0, 11, 0}}));
    // Two mesh passes give two bindings; the procedural draw has sheet index -1 and adds none.
    EXPECT_EQ(m_Device.CountCalls("SetShaderPropertiesShared"), 2) << "the per-draw sheet is bound after each pass";
    EXPECT_EQ(m_Device.CountCalls("DrawProcedural"), 1);
    EXPECT_TRUE(log.Contains("RenderingCommandBuffer: invalid pass index 2 in DrawProcedural"));
    // The copy holds its own reference on the sheet.
    RenderingCommandBuffer copy(m_Buffer);
    // Clearing drops the original's references, so the sheet is now kept alive by the copy.
    m_Buffer.Clear();
    EXPECT_NE(copy.GetPropertySheet(sheet), nullptr);
    // An index past the table gives null.
    EXPECT_EQ(copy.GetPropertySheet(sheet + 1), nullptr);
}

// Procedural draws of a buffer go through the drawing layer: quads on a device without
// quad topology become triangles of the shared quad indices, instances need instancing,
// and an indirect draw needs its argument buffer.
TEST_F(CommandBufferExecutionTest, ProceduralDrawsGoThroughTheDrawingLayer)
{
    CmdDrawProcedural procedural{};
    Matrix4x4f identity(Matrix4x4f::IdentityTag{});
    std::memcpy(procedural.matrix, identity.GetPtr(), sizeof(procedural.matrix));
    procedural.materialIndex = m_Buffer.AddMaterial(kTwoPassMaterial);
    procedural.pass = 0;
    procedural.topology = kPrimitiveQuads;
    procedural.vertexCount = 8;
    procedural.instanceCount = 1;
    procedural.propertySheetIndex = -1;
    m_Buffer.AddCommand(kCmdDrawProcedural, procedural);
    procedural.topology = kPrimitiveTriangles;
    procedural.instanceCount = 2;
    m_Buffer.AddCommand(kCmdDrawProcedural, procedural);
    // No argument buffer is filled in, which is why this draw is expected to be refused.
    CmdDrawProceduralIndirect indirect{};
    std::memcpy(indirect.matrix, identity.GetPtr(), sizeof(indirect.matrix));
    indirect.materialIndex = procedural.materialIndex;
    indirect.pass = 0;
    indirect.topology = kPrimitiveTriangles;
    indirect.propertySheetIndex = -1;
    m_Buffer.AddCommand(kCmdDrawProceduralIndirect, indirect);
    ResetGraphicsCaps();
    // Assigned rather than added, so compute is the only shader capability and the draw with two
    // instances must fail.
    GetGraphicsCaps().shaderCaps = kShaderRequireCompute;
    LogCapture log;
    Execute();
    // Reset before the ASSERT below, because a failing ASSERT leaves the test at once and would
    // pass the changed capabilities on to later tests.
    ResetGraphicsCaps();
    ASSERT_EQ(1u, m_Device.GetProceduralDraws().size());
    EXPECT_EQ(kPrimitiveTriangles, m_Device.GetProceduralDraws()[0].topology);
    // 8 vertices make 2 quads, and each quad takes 6 indices as two triangles.
    EXPECT_EQ(12, m_Device.GetProceduralDraws()[0].count) << "two quads as triangles";
    EXPECT_NE(nullptr, m_Device.GetProceduralDraws()[0].indexBuffer);
    EXPECT_TRUE(log.Contains("Can't do instanced Graphics.DrawProcedural"));
    EXPECT_TRUE(log.Contains("Can't do indirect Graphics.DrawProcedural"));
    // The quad draw used the shared quad indices, so the shared geometry is released while the
    // fixture's device still exists.
    m_Device.ReleaseSharedGeometryResources();
}

TEST(RenderingCommandBuffer, CopiesAndClears)
{
    // Created on the heap because its lifetime is counted: it starts with one reference, held by
    // the test.
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer(kMemDefault);
    buffer->SetName("Copy me");
    buffer->SetQueueType(1);
    buffer->AddMaterial(5);
    buffer->AddCommand(kCmdSetViewport, CmdRect{1, 2, 3, 4});
    // Pointer payloads start at an 8-byte boundary after the id.
    buffer->AddCommand(kCmdIssuePluginEvent, CmdIssuePluginEvent{nullptr, 9});
    // The viewport takes 4 + 16 bytes. The plugin event's id ends at 24, already a multiple of 8,
    // so no padding goes in before its payload; a pointer and an int fill 16 bytes after
    // alignment, 40 in all.
    EXPECT_EQ(buffer->GetStream().size(), 4u + 16u + 4u + 16u);
    RenderingCommandBuffer copy(*buffer);
    EXPECT_EQ(copy.GetStream(), buffer->GetStream());
    EXPECT_EQ(copy.GetMaterials().size(), 1u);
    EXPECT_EQ(copy.GetName(), "Copy me");
    EXPECT_EQ(copy.GetQueueType(), 1);
    buffer->AddRef();
    buffer->Release();
    EXPECT_EQ(buffer->GetRefCount(), 1);
    buffer->Clear();
    EXPECT_TRUE(buffer->GetStream().empty());
    EXPECT_EQ(buffer->GetFlag(), 1);
    // This gives up the last reference, so the buffer must not be used afterwards.
    buffer->Release();
}
}  // namespace

namespace
{
TEST_F(CommandBufferExecutionTest, EventListsRunMatchingBuffersAndCopyDeeply)
{
    RenderingCommandBuffer* first = new RenderingCommandBuffer();
    RenderingCommandBuffer* second = new RenderingCommandBuffer();
    first->AddCommand(kCmdSetViewport, CmdRect{1, 0, 8, 8});
    second->AddCommand(kCmdSetViewport, CmdRect{2, 0, 8, 8});
    // Room for three events: event 7 below is outside, and adding to it neither fails nor counts.
    CommandBufferEventLists lists(3);
    lists.Add(1, *first, 0x1);
    lists.Add(1, *second, 0x2);
    lists.Add(7, *second, 0x2);
    // One reference belongs to the test and one to the list.
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(lists.GetTotalBufferCount(), 2u);
    // Mask 0x1 matches only the first buffer. Had the second run too, x would be 2.
    lists.ExecuteCommandBuffers(1, 0x1, m_Context);
    EXPECT_EQ(m_Device.GetViewport().x, 1);
    // 0x3 matches both, and they run in the order they were added, so the second one's viewport
    // stays.
    lists.ExecuteCommandBuffers(1, 0x3, m_Context);
    EXPECT_EQ(m_Device.GetViewport().x, 2);

    const CommandBufferEventLists copy(lists);
    ASSERT_EQ(copy.GetBuffers(1).size(), 2u);
    // The copy owns new buffers with equal streams, so clearing the original lists does not affect
    // it.
    EXPECT_NE(copy.GetBuffers(1)[0], first);
    EXPECT_EQ(copy.GetBuffers(1)[0]->GetStream(), first->GetStream());
    lists.Clear(1);
    // Back to the test's own reference. A copy that shared the buffer would have left the count at
    // 2.
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_TRUE(copy.GetBuffers(9).empty());
    first->Release();
    second->Release();
}
}  // namespace
