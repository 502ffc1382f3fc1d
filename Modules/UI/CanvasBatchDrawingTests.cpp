/*
 * Checks overlay drawing, batch drawing and the default materials against devices that record
 * their calls instead of rendering. One fixture runs the walk over root canvases and looks at
 * clears, viewport, built-in parameters and log records. The other builds batch data by hand and
 * draws it directly or through a render node, watching the material's keyword at each draw and the
 * reference counts around it. Both install global state, such as the device or cached material
 * IDs, that has to be undone before the next test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Modules/UI/CanvasBatchDrawing.h"
#include "Modules/UI/CanvasBatchIntermediateRenderer.h"
#include "Modules/UI/UITestFixture.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

using namespace UI;

namespace
{
class ActiveVRDevice : public IVRDevice
{
public:
    // The flag is public so that a test can switch the device off between two draws without
    // installing another.
    bool IsActive() const override { return active; }
    bool active = true;
};

// Overlay drawing around the canvases: the device, the global pass context and the
// built-in names are in place; batches are never drawn here (no material resolves).
class CanvasOverlayTest : public UITest
{
protected:
    // The built-in names must exist before anything draws, as preparing the target looks up
    // "_ScreenParams" by name. Without the global pass context the depth-test mode would be
    // dropped silently and GUIZTestMode would have nothing to read.
    void SetUp() override
    {
        UITest::SetUp();
        InitBuiltinShaderParamNames();
        ShaderPassContext::CreateGlobal();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The installed device is a local of the test body and is already destroyed here, so the
        // pointer is cleared before anything else can ask for it. The base teardown then still has
        // the graphics device and pass context, which go afterwards in the reverse order of SetUp.
        SetIVRDevice(nullptr);
        UITest::TearDown();
        SetGfxDevice(nullptr);
        ShaderPassContext::DestroyGlobal();
        CleanupBuiltinShaderParamNames();
    }
    static float GUIZTestMode()
    {
        const ShaderPropertySheet& sheet = GetGlobalShaderPassContext()->properties;
        const int index = sheet.FindPropertyIndex(GetPropertyNameID(kGUIZTestModeName), kShaderPropFloat);
        // Minus one stands for a property that was never set, which keeps it apart from the modes
        // 4 and 8 the drawing code writes.
        return index >= 0 ? sheet.GetFloat(index) : -1.0f;
    }
    // Reads back the four floats that preparing the overlay target writes into the device's
    // built-in vectors.
    Vector4f ScreenParams()
    {
        int index = -1;
        FindBuiltinVectorParam("_ScreenParams", &index);
        const float* v = m_Device.GetBuiltinParams().vectors[index];
        return Vector4f(v[0], v[1], v[2], v[3]);
    }

    RecordingGfxDevice m_Device;
};

// One canvas fails the render-mode check and the other the display check, so the target is never
// prepared. The mode of 4 is written after the loop and must appear all the same.
TEST_F(CanvasOverlayTest, ADisplayWithoutOverlaysIsLeftAloneButTheDepthTestGoesBackToLessEqual)
{
    MakeCanvas("world", kWorldSpace);
    UI::Canvas* second = MakeCanvas("second display");
    second->SetTargetDisplay(1);
    DrawCanvasOverlays(Manager(), 0);
    EXPECT_EQ(0, m_Device.CountCalls("Clear"));
    EXPECT_EQ(0, m_Device.CountCalls("SetViewport"));
    EXPECT_EQ(4.0f, GUIZTestMode());
}

// Two overlays but a single clear: preparation happens at the first match and is not repeated for
// the second.
TEST_F(CanvasOverlayTest, TheFirstOverlayClearsOnlyTheStencilAndSetsTheScreen)
{
    MakeCanvas("first");
    MakeCanvas("second");
    DrawCanvasOverlays(Manager(), 0);
    EXPECT_EQ(1, m_Device.CountCalls("Clear"));
    EXPECT_EQ(4u, m_Device.GetLastClearFlags());
    // The clear call is given a depth of 1 as well, though its flags select the stencil alone.
    EXPECT_EQ(1.0f, m_Device.GetLastClearDepth());
    EXPECT_EQ(0u, m_Device.GetLastClearStencil());
    const RectInt viewport = m_Device.GetViewport();
    EXPECT_EQ(800, viewport.width);
    EXPECT_EQ(600, viewport.height);
    // The expected values follow from the display size of 800 x 600; the last two are 1.00125 and
    // about 1.00167.
    EXPECT_EQ(Vector4f(800, 600, 1.0f + 1.0f / 800, 1.0f + 1.0f / 600), ScreenParams());
    // Preparing the target sets mode 8, so finding 4 here shows that it was put back after the
    // canvases were drawn.
    EXPECT_EQ(4.0f, GUIZTestMode());
}

// Runs through the three outcomes of the warning in turn: named canvas, unnamed canvas and
// inactive device. The flag is cleared by hand between them, since otherwise the first warning
// would silence the rest.
TEST_F(CanvasOverlayTest, TheVRWarningComesOnceWithTheCanvasNameAndTheCanvasStillDraws)
{
    ActiveVRDevice vr;
    SetIVRDevice(&vr);
    UI::Canvas* named = MakeCanvas("HUD");
    LogCapture log;
    DrawCanvasOverlays(Manager(), 0);
    DrawCanvasOverlays(Manager(), 0);
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ("A Canvas named \"HUD\" with a render mode of ScreenSpaceOverlay is being used while VR is also enabled. This Canvas will continue to "
              "incur a rendering cost, but will not be visible while in VR. Is this intentional?",
              log.Records()[0].message);
    EXPECT_EQ(0x40200, log.Records()[0].mode);
    EXPECT_EQ(named->GetInstanceID(), log.Records()[0].instanceID);
    // Each of the two walks cleared the stencil once, so the second one still did its work
    // although it logged nothing.
    EXPECT_EQ(2, m_Device.CountCalls("Clear"));

    log.Clear();
    Manager().SetVRWarningShown(false);
    // An empty name selects the wording without quotes.
    named->GetGameObject()->SetName("");
    DrawCanvasOverlays(Manager(), 0);
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ("A Canvas with a render mode of ScreenSpaceOverlay is being used while VR is also enabled. This Canvas will continue to incur a "
              "rendering cost, but will not be visible while in VR. Is this intentional?",
              log.Records()[0].message);

    log.Clear();
    Manager().SetVRWarningShown(false);
    // The flag has just been cleared, so the silence that follows can only come from the device
    // being inactive.
    vr.active = false;
    DrawCanvasOverlays(Manager(), 0);
    EXPECT_TRUE(log.Records().empty());
}

// A device that lets the test look at the material while each draw is issued.
class DrawProbeDevice : public RecordingGfxDevice
{
public:
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
                     int rangeCount, VertexDeclaration* declaration) override
    {
        // The callback runs before the call is recorded, while the material still has the state
        // the draw is issued with. DrawCanvasBatch calls DrawBuffersOfInput, and the tests count
        // on that arriving here.
        if (onDraw)
            onDraw();
        RecordingGfxDevice::DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
    }
    // May stay empty, in which case the device merely records.
    std::function<void()> onDraw;
};

// Batches drawn with real materials, and the default interface materials.
class CanvasMaterialDrawTest : public material_test::MaterialTest
{
protected:
    void TearDown() override
    {
        // Gives up the fixture's own reference to each sheet and to the buffer pair. The null
        // checks matter because a test may have released them already.
        for (CanvasDrawItem& item : m_Data.drawItems)
            if (item.properties != nullptr)
                item.properties->Release();
        if (m_Data.bufferPair != nullptr)
            m_Data.bufferPair->Release();
        // The cached IDs are static and would otherwise carry over into the next test.
        ForgetDefaultCanvasMaterials();
        material_test::MaterialTest::TearDown();
    }
    // A batch of the material with one draw item per clip flag.
    CanvasBatch MakeBatch(Material& material, std::initializer_list<bool> clips)
    {
        // The pointer is overwritten, so a pair from an earlier call has to be released first. The
        // batch also counts its items from the start of the list, which must therefore be empty on
        // entry.
        m_Data.bufferPair = NuvroNew<CanvasBufferPair>(kMemCanvas);
        // Mask and stride have to agree: CanvasVertexChannels packs by the mask alone and never
        // looks at the stride.
        m_Data.vertexChannelMask = 0x19;
        m_Data.vertexStride = 24;
        CanvasBatch batch;
        batch.materialID = material.GetInstanceID();
        for (bool clip : clips)
        {
            CanvasDrawItem& item = m_Data.drawItems.emplace_back();
            item.range.topology = kPrimitiveTriangles;
            item.range.indexCount = 6;
            item.properties = NuvroNew<ShaderPropertySheet>(kMemCanvas, kMemCanvas);
            // The property is written for both values, so an item that doesn't clip tests a stored
            // zero and not a missing property.
            item.properties->SetFloat(GetPropertyNameID("_UseClipRect"), clip ? 1.0f : 0.0f);
            ++batch.drawItemCount;
        }
        return batch;
    }

    CanvasBatchData m_Data;
};

// The table covers the four combinations of keyword state before the draw and clipping wanted. In
// the first, {false, true} clips because one item is enough, so the keyword is on even while the
// other item is drawn; in the second it is on beforehand, goes off for the draws and comes back.
TEST_F(CanvasMaterialDrawTest, OneClippingDrawItemTurnsTheKeywordOnForTheWholeBatchAndItIsRestored)
{
    struct Case
    {
        bool keywordBefore;
        std::initializer_list<bool> clips;
        bool keywordWhileDrawing;
    } cases[] = {
        {false, {false, true}, true},
        {true, {false, false}, false},
        {true, {true}, true},
        {false, {false}, false},
    };
    for (const Case& c : cases)
    {
        Material* material = Material::CreateMaterial(MakeShader("UI/Test", {}, 2), 0);
        if (c.keywordBefore)
            material->EnableKeyword(kClipRectKeyword);
        else
            material->DisableKeyword(kClipRectKeyword);
        // Starting from empty data keeps the new batch's items at index 0, where the batch expects
        // them.
        m_Data = CanvasBatchData();
        const CanvasBatch batch = MakeBatch(*material, c.clips);
        EXPECT_EQ(c.keywordWhileDrawing, CanvasBatchUsesClipRect(m_Data, batch));
        DrawProbeDevice device;
        std::vector<bool> seen;
        // Notes the keyword once per draw: two items with two passes give four entries, all of
        // which must agree.
        device.onDraw = [&] { seen.push_back(material->IsKeywordEnabled(kClipRectKeyword)); };
        DrawCanvasBatch(device, m_Data, batch);
        // Every draw item with each of the two passes.
        EXPECT_EQ(std::vector<bool>(c.clips.size() * 2, c.keywordWhileDrawing), seen);
        EXPECT_EQ(c.keywordBefore, material->IsKeywordEnabled(kClipRectKeyword));
        // The next case replaces the data wholesale, so the references are released now. Clearing
        // the pointers keeps TearDown from releasing the last case's a second time.
        for (CanvasDrawItem& item : m_Data.drawItems)
            item.properties->Release(), item.properties = nullptr;
        m_Data.bufferPair->Release();
        m_Data.bufferPair = nullptr;
    }
}

TEST_F(CanvasMaterialDrawTest, ABatchWhoseMaterialIsGoneDrawsNothing)
{
    Material* material = Material::CreateMaterial(MakeShader("UI/Test", {}), 0);
    CanvasBatch batch = MakeBatch(*material, {false});
    // Items, sheet and buffer pair stay in place, so the missing draw can only be due to the
    // material lookup.
    batch.materialID = 123456;
    DrawProbeDevice device;
    DrawCanvasBatch(device, m_Data, batch);
    EXPECT_EQ(0, device.CountCalls("DrawBuffers"));
}

// Follows the first sheet's reference count through the life of a node: 1 from the fixture, 2 once
// the renderer has the item, 3 with the node's copy, back to 2 when the queue is cleaned up and to
// 1 when the renderer is deleted. The buffer pair is held by the renderer in the same way.
TEST_F(CanvasMaterialDrawTest, ABatchNodeDrawsItsOwnCopyOfTheDrawItemsAndLetsGoOfTheirSheets)
{
    Material* material = Material::CreateMaterial(MakeShader("UI/Test", {}), 0);
    material->DisableKeyword(kClipRectKeyword);
    const CanvasBatch batch = MakeBatch(*material, {true, false});
    CanvasBatchIntermediateRenderer* renderer = new CanvasBatchIntermediateRenderer(m_Data.bufferPair, 0x19, 24, 7, true);
    ASSERT_NE(nullptr, renderer);
    renderer->Initialize(Matrix4x4f(Matrix4x4f::IdentityTag{}), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), batch.materialID, 5, 0, false);
    for (int32_t n = 0; n < batch.drawItemCount; ++n)
        renderer->AppendDrawItem(m_Data.drawItems[size_t(n)]);
    ShaderPropertySheet* sheet = m_Data.drawItems[0].properties;
    EXPECT_EQ(2, sheet->GetRefCount());
    EXPECT_EQ(2, m_Data.bufferPair->refCount.load());

    RenderNodeQueue queue;
    PagedScratchBuffer scratch;
    queue.nodes.resize(1);
    // The scratch buffer takes its pages from the queue's allocator and needs a page before the
    // context hands it to AddAsRenderNode.
    scratch.Initialize(queue.pageAllocator);
    scratch.NewPage(PagedScratchBuffer::kDefaultPageSize);
    RenderNodePrepareContext context;
    context.nodeIndex = 0;
    context.scratch = &scratch;
    ASSERT_EQ(0, renderer->AddAsRenderNode(queue.nodes.data(), context));
    // The first item clips, so making the node has to turn the keyword on for a while; off is the
    // state the material started in.
    EXPECT_FALSE(material->IsKeywordEnabled(kClipRectKeyword)) << "the keyword is restored after the node took it";
    // The 7 given to the renderer's constructor reappears in the node.
    EXPECT_EQ(7u, queue.nodes[0].reserved2);
    EXPECT_EQ(3, sheet->GetRefCount());

    DrawProbeDevice device;
    // The node's draw function is passed no device and uses the global one, so the probe is
    // installed just for this call.
    SetGfxDevice(&device);
    ASSERT_NE(nullptr, queue.nodes[0].draw);
    queue.nodes[0].draw(queue, 0, 0x19, 0);
    SetGfxDevice(&m_Device);
    // One pass with two items.
    EXPECT_EQ(2, device.CountCalls("DrawBuffers"));
    queue.Cleanup(false);
    EXPECT_EQ(2, sheet->GetRefCount());
    delete renderer;
    EXPECT_EQ(1, sheet->GetRefCount());
    EXPECT_EQ(1, m_Data.bufferPair->refCount.load());
}

// Each round breaks one condition only: the first has a loaded material but no draw item, the
// second a draw item but an ID that resolves to no material. Both must be refused with -1.
TEST_F(CanvasMaterialDrawTest, ABatchNodeNeedsDrawItemsAndALoadedMaterial)
{
    Material* material = Material::CreateMaterial(MakeShader("UI/Test", {}), 0);
    const CanvasBatch batch = MakeBatch(*material, {false});
    RenderNodeQueue queue;
    queue.nodes.resize(1);
    RenderNodePrepareContext context;
    for (int32_t materialID : {batch.materialID, 987654})
    {
        CanvasBatchIntermediateRenderer* renderer = new CanvasBatchIntermediateRenderer(m_Data.bufferPair, 0x19, 24, 1, false);
        renderer->Initialize(Matrix4x4f(Matrix4x4f::IdentityTag{}), AABB(), materialID, 0, 0, false);
        if (materialID != batch.materialID)
            renderer->AppendDrawItem(m_Data.drawItems[0]);
        EXPECT_EQ(-1, renderer->AddAsRenderNode(queue.nodes.data(), context));
        delete renderer;
    }
}

// Between two frames a canvas may get new buffers or another stride. The
// batch and its node each draw one input again and again, and through a threaded client
// the device must still get each frame's own input, exactly as when called directly.
TEST_F(CanvasMaterialDrawTest, AnInputChangedBetweenFramesReachesTheDeviceThroughAThreadedClient)
{
    // Each row differs from the first frame's input of 0x1000, 0x2000 and 24 in exactly one value,
    // so a failure names the value that was missed.
    struct Change
    {
        const char* what;
        uintptr_t vertexBuffer;
        uintptr_t indexBuffer;
        uint32_t stride;
    } changes[] = {
        {"vertex buffer", 0x3000, 0x2000, 24},
        {"index buffer", 0x1000, 0x4000, 24},
        {"stride", 0x1000, 0x2000, 32},
    };
    // The test shader's passes bind once (a second bind skips the draw), so each frame
    // draws with a shader and material of its own.
    auto newMaterial = [this] {
        Material* material = Material::CreateMaterial(MakeShader("UI/Test", {}, 2), 0);
        material->DisableKeyword(kClipRectKeyword);
        return material;
    };
    CanvasBatch batch = MakeBatch(*newMaterial(), {false, false, false});
    // Six indices of 2 bytes make 12 bytes, so the three items start at 0, 12 and 24: different
    // ranges over the same input.
    for (int32_t n = 0; n < batch.drawItemCount; ++n)
        m_Data.drawItems[size_t(n)].range.firstIndexByte = uint32_t(12 * n);
    // The same pair object is altered in place from frame to frame. Its address stays equal while
    // its contents change, so recognising an input by the pair's address alone would give the
    // second frame the first one's buffers.
    CanvasBufferPair& pair = *m_Data.bufferPair;
    auto setInput = [&](uintptr_t vertexBuffer, uintptr_t indexBuffer, uint32_t stride) {
        // No buffer lies behind these addresses; they are compared and must not be dereferenced.
        pair.vertexBuffer = reinterpret_cast<GfxBuffer*>(vertexBuffer);
        pair.indexBuffer = reinterpret_cast<GfxBuffer*>(indexBuffer);
        m_Data.vertexStride = stride;
    };
    // A frame's node, made as the camera's list makes one, in a queue that each frame
    // empties, so that the next frame's copy may lie where this one lay.
    RenderNodeQueue queue;
    auto drawNode = [&](GfxDevice& device) {
        queue.nodes.resize(1);
        PagedScratchBuffer scratch(queue.pageAllocator);
        CanvasBatchIntermediateRenderer* renderer = new CanvasBatchIntermediateRenderer(&pair, m_Data.vertexChannelMask, m_Data.vertexStride, 1, false);
        renderer->Initialize(Matrix4x4f(Matrix4x4f::IdentityTag{}), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), batch.materialID, 0, 0, false);
        for (int32_t n = 0; n < batch.drawItemCount; ++n)
            renderer->AppendDrawItem(m_Data.drawItems[size_t(n)]);
        scratch.NewPage(PagedScratchBuffer::kDefaultPageSize);
        RenderNodePrepareContext context;
        context.nodeIndex = 0;
        context.scratch = &scratch;
        // A failed assertion leaves just this lambda, not the whole test; the count of draws
        // checked later catches the frame that is then missing.
        ASSERT_EQ(0, renderer->AddAsRenderNode(queue.nodes.data(), context));
        // The device in place is remembered and put back, because this also runs inside the helper
        // that supplies the device.
        GfxDevice* const before = GetUncheckedGfxDevice();
        SetGfxDevice(&device);
        queue.nodes[0].draw(queue, 0, 0x1B, 0);
        SetGfxDevice(before);
        queue.Cleanup(false);
        delete renderer;
    };
    // Each frame draws the two passes of the batch, or the node's one.
    const struct
    {
        const char* caller;
        bool node;
        // Two passes of three items make 6 draws for the batch, against 3 for the node's single
        // pass.
        size_t drawsAFrame;
    } callers[] = {{"batch", false, 2 * 3}, {"node", true, 3}};
    for (const auto& caller : callers)
    {
        for (const Change& c : changes)
        {
            const DrawsDirectAndThreaded draws = DrawDirectlyAndThroughAThreadedClient([&](GfxDevice& device) {
                for (int frame = 0; frame < 2; ++frame)
                {
                    // The first frame sets the starting input explicitly, as the pair still holds
                    // the changed one from the previous run.
                    if (frame == 0)
                        setInput(0x1000, 0x2000, 24);
                    else
                        setInput(c.vertexBuffer, c.indexBuffer, c.stride);
                    batch.materialID = newMaterial()->GetInstanceID();
                    if (caller.node)
                        drawNode(device);
                    else
                        DrawCanvasBatch(device, m_Data, batch);
                }
            });
            // Two frames give 12 draws for the batch and 6 for the node. Without this check two
            // empty recordings would compare as equal.
            ASSERT_EQ(draws.direct.size(), 2 * caller.drawsAFrame) << caller.caller << ", " << c.what;
            EXPECT_EQ(draws.threaded, draws.direct) << caller.caller << ", " << c.what;
        }
    }
    // TearDown releases the pair, so the made-up addresses are taken out beforehand.
    setInput(0, 0, 24);
}

// The first half runs with no matching shader and expects the error shader, the second after both
// shaders exist. Asking twice must return the same object, which shows that the cached ID is used.
TEST_F(CanvasMaterialDrawTest, DefaultMaterialsAreMadeOnceFromTheirShaderOrTheErrorShader)
{
    struct Case
    {
        Material* (*get)();
        const char* shaderName;
        const char* materialName;
    } cases[] = {
        {&GetDefaultCanvasMaterial, "UI/Default", "Default UI Material"},
        {&GetETC1SupportedCanvasMaterial, "UI/DefaultETC1", "ETC1 Supported UI Material"},
    };
    for (const Case& c : cases)
    {
        ForgetDefaultCanvasMaterials();
        Material* fallback = c.get();
        ASSERT_NE(nullptr, fallback);
        EXPECT_EQ(Shader::GetErrorShader(), fallback->GetShader()) << c.materialName;
        EXPECT_STREQ(c.materialName, fallback->GetName());
        EXPECT_EQ(61u, fallback->GetHideFlags());
        EXPECT_EQ(fallback, c.get());
    }
    // Needed because the materials made with the error shader are still alive and would be
    // returned from the cache in place of new ones.
    ForgetDefaultCanvasMaterials();
    Shader* shaders[] = {MakeShader("UI/Default", {}), MakeShader("UI/DefaultETC1", {})};
    for (size_t n = 0; n < 2; ++n)
        EXPECT_EQ(shaders[n], cases[n].get()->GetShader()) << cases[n].shaderName;
}
} // namespace
