/*
 * Exercises a canvas renderer from its setters through to the entries, draw records and buffer
 * bytes its canvas makes from them. The usual path is to settle a renderer with one canvas frame
 * so that its change bits are zero, change something, then read the bits or run another frame and
 * compare the canvas's render list. A shared fixture supplies the graphics device, one canvas and
 * meshes of known shape, and destroys the assets it handed out. A second fixture adds a job worker
 * and many renderers, so that batch jobs still hold the entries after a frame and the waiting
 * rules can be tested. The conversions between interface vertices and separate streams are tested
 * without a canvas.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasJobBatchBuilder.h"
#include "Modules/UI/UITestFixture.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

using namespace UI;

namespace
{
// A 2D texture whose device ID the test chooses.
class ChosenIDTexture : public Texture2D
{
public:
    ChosenIDTexture(MemLabelId label, int creationMode) : Texture2D(label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    // Writes the inherited ID directly, so two distinct texture objects can share one ID. The test
    // of unchanged values depends on that.
    void ChooseID(uint32_t id) { m_TextureID = TextureID(id); }
};

// Shared state is the device, the list of assets to destroy and one root canvas. The helpers that
// make assets and renderers rely on SetUp having registered the classes and installed the device.
class CanvasRendererTest : public UITest
{
protected:
    void RegisterMoreTestClasses() override
    {
        UITest::RegisterMoreTestClasses();
        RegisterMeshClass();
        RegisterTextureClass();
        RegisterTexture2DClass();
        // The derived type names Texture2D as its base, so it is registered after Texture2D.
        RegisterObjectClass({&ChosenIDTexture::s_Type, Texture2D::GetTypeStatic(), "ChosenIDTexture", "", "Core", 100031, sizeof(ChosenIDTexture),
                             &ProduceObjectOfType<ChosenIDTexture>});
    }
    void SetUp() override
    {
        UITest::SetUp();
        ResetGraphicsCaps();
        // Sets the low four bits of each vertex format mask. It has to follow ResetGraphicsCaps,
        // which would otherwise overwrite the masks, and come before the first mesh is laid out.
        for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
            mask = 0xF;
        InstallSharedMeshDataReleaser();
        // The device and the mesh data releaser are in place before the canvas is made, so
        // whatever the canvas or a later mesh asks of them finds them installed.
        SetGfxDevice(&m_Device);
        m_Canvas = MakeCanvas("canvas");
    }
    void TearDown() override
    {
        // Assets go first, then the base fixture's objects, and the device and releaser are taken
        // away last: objects being destroyed may still have to release mesh data or device
        // resources.
        for (Object* object : m_Assets)
            Object::DestroyPersistentAware(object);
        UITest::TearDown();
        SetGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        ResetGraphicsCaps();
    }

public:
    // A mesh of quads, one sub-mesh of four vertices and six indices each.
    Mesh* MakeMesh(const char* name, int subMeshCount)
    {
        Mesh* mesh = NewObject<Mesh>();
        m_Assets.push_back(mesh);
        mesh->SetName(name);
        const uint32_t vertexCount = 4u * static_cast<uint32_t>(subMeshCount);
        // Only the position channel is created. Tests that need texture coordinates resize the
        // mesh themselves, and the absence of a uv set is itself one of the layouts checked.
        mesh->ResizeVertices(vertexCount, 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const StrideIterator it = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
        std::vector<uint16_t> indices;
        std::vector<SubMesh> subMeshes(static_cast<size_t>(subMeshCount));
        for (int s = 0; s < subMeshCount; ++s)
        {
            // Bit 0 of v selects x and bit 1 selects y, giving (0,0), (10,0), (0,10) and (10,10).
            // All sub-meshes cover the same square; only their vertex numbers differ.
            for (int v = 0; v < 4; ++v)
                *it.As<Vector3f>(static_cast<uint32_t>(s * 4 + v)) = Vector3f(float(v & 1) * 10.0f, float(v >> 1) * 10.0f, 0.0f);
            // Taken before this sub-mesh's indices are appended, as a byte offset of two bytes per
            // index: sub-mesh 0 starts at byte 0, sub-mesh 1 at 12, sub-mesh 2 at 24.
            subMeshes[s].firstByte = static_cast<uint32_t>(indices.size() * 2);
            subMeshes[s].indexCount = 6;
            subMeshes[s].topology = kMeshTopologyTriangles;
            // Two triangles share the edge between corners 1 and 2. Adding s * 4 makes the indices
            // absolute, so sub-mesh 1 gets 4, 5, 6, 6, 5, 7.
            for (uint16_t index : {0, 1, 2, 2, 1, 3})
                indices.push_back(static_cast<uint16_t>(s * 4 + index));
        }
        mesh->SetIndexData(kMeshIndexFormat16, indices.data(), static_cast<uint32_t>(indices.size()), subMeshes.data(), static_cast<uint32_t>(subMeshCount));
        // The vertex ranges and bounds are derived from the indices and positions, so both must
        // already be in the mesh.
        for (int s = 0; s < subMeshCount; ++s)
            mesh->RecalculateSubMeshVertexRange(static_cast<uint32_t>(s));
        mesh->RecalculateBounds();
        return mesh;
    }
protected:
    // Each call makes a new object, even for an ID used before. The fixture keeps the texture and
    // destroys it in TearDown.
    ChosenIDTexture* MakeTexture(uint32_t id)
    {
        ChosenIDTexture* texture = NewObject<ChosenIDTexture>();
        texture->ChooseID(id);
        m_Assets.push_back(texture);
        return texture;
    }
    // A renderer under the canvas whose attachment the canvas has already applied.
    CanvasRenderer* SettledRenderer(const char* name)
    {
        CanvasRenderer* renderer = MakeRenderer(name, m_Canvas->GetGameObject());
        // Attaching sets change bits of its own. The frame applies them and leaves zero, so a test
        // afterwards sees just the bits of the event it triggers.
        RunCanvasFrame();
        return renderer;
    }

    RecordingGfxDevice m_Device;
    // Owns the meshes and textures made by the helpers; a test must not destroy one itself, as
    // TearDown destroys each entry.
    std::vector<Object*> m_Assets;
    Canvas* m_Canvas = nullptr;
};

TEST_F(CanvasRendererTest, EachEventSetsItsChangeBitsAndMarksTheRendererDirty)
{
    struct Case
    {
        const char* event;
        void (*apply)(CanvasRenderer&, CanvasRendererTest&);
        uint16_t bits;
    };
    // The expected bits are written as literals, not as the header's event constants, so a changed
    // constant makes a row fail. For instance 0x825 is geometry 0x800, mesh 0x020, local bounds
    // 0x004 and canvas bounds 0x001. The unchanged colour row shows that SetColor marks the
    // renderer without comparing values. The moved row calls HasMoved before the bits are read,
    // because a move comes in through the transform change system and not through a setter of the
    // renderer.
    const Case cases[] = {
        {"SetMesh", [](CanvasRenderer& r, CanvasRendererTest& t) { r.SetMesh(t.MakeMesh("quad", 1)); }, 0x825},
        {"SetColor unchanged", [](CanvasRenderer& r, CanvasRendererTest&) { r.SetColor(r.GetColor()); }, 0x840},
        {"Clear", [](CanvasRenderer& r, CanvasRendererTest&) { r.Clear(); }, 0xC6D},
        {"material count", [](CanvasRenderer& r, CanvasRendererTest&) { r.SetMaterialCount(2); }, 0x808},
        {"cull", [](CanvasRenderer& r, CanvasRendererTest&) { r.SetCull(true); }, 0xA00},
        {"clipping", [](CanvasRenderer& r, CanvasRendererTest&) { r.EnableRectClipping(Rectf(0, 0, 5, 5)); }, 0x810},
        {"group changed", [](CanvasRenderer& r, CanvasRendererTest&) { r.OnCanvasGroupChanged(); }, 0x880},
        {"moved", [](CanvasRenderer& r, CanvasRendererTest&) { r.GetTransform()->SetPosition(Vector3f(3, 4, 0)); (void)r.HasMoved(); }, 0x813},
    };
    for (const Case& c : cases)
    {
        CanvasRenderer* renderer = SettledRenderer(c.event);
        ASSERT_EQ(0, renderer->GetChangeBits()) << c.event;
        c.apply(*renderer, *this);
        EXPECT_EQ(c.bits, renderer->GetChangeBits()) << c.event;
        // Renderers of earlier rows stay under the canvas, but the frame at the end of each row
        // has emptied the dirty set, so a count of one means this renderer alone.
        EXPECT_EQ(1u, Manager().GetDirtyRendererCount(*m_Canvas)) << c.event;
        RunCanvasFrame();
        EXPECT_EQ(0, renderer->GetChangeBits()) << c.event;
    }
}

TEST_F(CanvasRendererTest, UnchangedValuesSetNoBits)
{
    CanvasRenderer* renderer = SettledRenderer("renderer");
    // These three calls repeat the values a new renderer starts with: no materials, no clipping,
    // not culled. Bits set by any of them would be seen only after the frame below, so the texture
    // check that follows covers the texture alone.
    renderer->SetMaterialCount(0);
    renderer->DisableRectClipping();
    renderer->SetCull(false);
    renderer->SetTexture(MakeTexture(5));
    // Applies the change from no texture to ID 5; without this frame its bits would still be set
    // when the second texture is tried.
    RunCanvasFrame();
    renderer->SetTexture(MakeTexture(5));
    EXPECT_EQ(0, renderer->GetChangeBits()) << "another texture with the same device ID and format";
    renderer->SetTexture(MakeTexture(6));
    EXPECT_EQ(0x808, renderer->GetChangeBits());
    EXPECT_EQ(6, renderer->GetTextureID());
}

TEST_F(CanvasRendererTest, SettingAMaterialPastTheCountFailsAndKeepsTheSlots)
{
    CanvasRenderer* renderer = SettledRenderer("renderer");
    renderer->SetMaterialCount(2);
    // Material slots accept any Object, so meshes serve as two distinguishable objects and no
    // material class has to be registered.
    Mesh* first = MakeMesh("first", 1);
    Mesh* second = MakeMesh("second", 1);
    renderer->SetMaterial(first, 0);
    renderer->SetMaterial(second, 1);
    RunCanvasFrame();
    LogCapture log;
    // Index 2 equals the material count and the pop list is empty, so both calls are refused. Each
    // logs the message once, which makes the two counted below.
    renderer->SetMaterial(first, 2);
    renderer->SetPopMaterial(first, 0);
    EXPECT_EQ(2, log.Count("Failed setting material. Index is out of bounds."));
    EXPECT_EQ(first, renderer->GetMaterial(0));
    EXPECT_EQ(second, renderer->GetMaterial(1));
    EXPECT_EQ(nullptr, renderer->GetMaterial(2));
    // The frame above cleared the bits of the valid assignments, so zero here shows that a refused
    // call marks nothing.
    EXPECT_EQ(0, renderer->GetChangeBits());
    renderer->SetMaterial(first, 0);
    EXPECT_EQ(0, renderer->GetChangeBits()) << "the slot already referred to that object";
}

TEST_F(CanvasRendererTest, AMeshWithMoreThanEightSubMeshesWarnsAndDrawsEight)
{
    CanvasRenderer* renderer = SettledRenderer("renderer");
    // Nine material slots, one per sub-mesh, so that the limit of eight is what cuts the drawing
    // short and not a lack of materials.
    renderer->SetMaterialCount(9);
    LogCapture log;
    renderer->SetMesh(MakeMesh("many", 9));
    EXPECT_EQ(1, log.Count("Mesh 'many' has more than the 8 submeshes. Extra submeshes will be ignored."));
    RunCanvasFrame();
    const CanvasRenderEntry& entry = m_Canvas->GetRenderList().entries[renderer->GetMainHandle().entryIndex];
    EXPECT_EQ(8, entry.drawnSubMeshCount);
    // Eight quads give 32 vertices and 48 indices. The ninth would have made them 36 and 54, so
    // the ignored sub-mesh must be missing from the totals as well as from the drawn count.
    EXPECT_EQ(8u * 4u, m_Canvas->GetRenderList().totalVertexCount);
    EXPECT_EQ(8u * 6u, m_Canvas->GetRenderList().totalIndexCount);
}

TEST_F(CanvasRendererTest, APopInstructionDoublesTheContributionAndAddsAnEntry)
{
    CanvasRenderer* renderer = SettledRenderer("renderer");
    renderer->SetMaterialCount(1);
    renderer->SetPopMaterialCount(1);
    renderer->SetMesh(MakeMesh("quad", 1));
    RunCanvasFrame();
    // The pop material is already set here, yet the total is one quad's four vertices: pop
    // materials add nothing until the pop instruction is switched on.
    EXPECT_EQ(4u, m_Canvas->GetRenderList().totalVertexCount);
    renderer->SetHasPopInstruction(true);
    RunCanvasFrame();
    const CanvasRenderList& list = m_Canvas->GetRenderList();
    // The same quad is now counted once for the main entry and once for the pop entry: 2 * 4
    // vertices and 2 * 6 indices.
    EXPECT_EQ(8u, list.totalVertexCount);
    EXPECT_EQ(12u, list.totalIndexCount);
    // Asserted and not merely expected, because the pop handle's index is used on this list below.
    ASSERT_EQ(2u, list.entries.size()) << "main and pop entry";
    EXPECT_TRUE(renderer->GetPopHandle().IsAttached());
    EXPECT_EQ(1, list.entries[renderer->GetPopHandle().entryIndex].drawnSubMeshCount);
}

TEST_F(CanvasRendererTest, AbsoluteDepthsFollowDrawingOrderAndAreMinusOneOutsideAnActiveCanvas)
{
    // An active object with no canvas above it, so the renderer has no depth to report.
    GameObject* loose = MakeUIObject("loose");
    CanvasRenderer* outside = Add<CanvasRenderer>(loose);
    loose->Activate();
    EXPECT_EQ(-1, outside->GetAbsoluteDepth());

    CanvasRenderer* first = MakeRenderer("first", m_Canvas->GetGameObject());
    // A child of the first renderer's object, which places it between its parent and its parent's
    // next sibling in drawing order: 0, 1, 2.
    CanvasRenderer* inner = MakeRenderer("inner", first->GetGameObject());
    CanvasRenderer* second = MakeRenderer("second", m_Canvas->GetGameObject());
    RunCanvasFrame();
    EXPECT_EQ(0, first->GetAbsoluteDepth());
    EXPECT_EQ(1, inner->GetAbsoluteDepth());
    EXPECT_EQ(2, second->GetAbsoluteDepth());

    m_Canvas->SetEnabled(false);
    EXPECT_EQ(-1, first->GetAbsoluteDepth()) << "a disabled canvas detaches its renderers";
}

TEST_F(CanvasRendererTest, ChangesMadeWhileInactiveStayPending)
{
    CanvasRenderer* renderer = SettledRenderer("renderer");
    renderer->GetGameObject()->SetActive(false);
    RunCanvasFrame();
    // The frame before this has already handled the deactivation. The colour is set on a renderer
    // that is inactive, and the next frame must leave its bit in place.
    renderer->SetColor(ColorRGBAf(1, 0, 0, 1));
    RunCanvasFrame();
    // Only the colour bit is tested, since deactivation may leave other bits pending too.
    EXPECT_NE(0, renderer->GetChangeBits() & kCanvasChangeColor);
    renderer->GetGameObject()->SetActive(true);
    RunCanvasFrame();
    EXPECT_EQ(0, renderer->GetChangeBits());
    const CanvasRenderEntry& entry = m_Canvas->GetRenderList().entries[renderer->GetMainHandle().entryIndex];
    // The default colour is white, so a green of zero can only come from the red set while the
    // object was inactive.
    EXPECT_EQ(0.0f, entry.color.g);
}

TEST_F(CanvasRendererTest, HasMovedHoldsUntilTheCanvasAppliedTheMove)
{
    CanvasRenderer* renderer = SettledRenderer("renderer");
    EXPECT_FALSE(renderer->HasMoved());
    renderer->GetTransform()->SetPosition(Vector3f(10, 0, 0));
    EXPECT_TRUE(renderer->HasMoved());
    RunCanvasFrame();
    EXPECT_FALSE(renderer->HasMoved());
    // The index is read from the handle after the frame, as the entry's place belongs to the
    // canvas's list and may change when the list is rebuilt.
    const CanvasRenderEntry& entry = m_Canvas->GetRenderList().entries[renderer->GetMainHandle().entryIndex];
    // The entry's matrix takes the renderer's local origin into canvas space. The expected point
    // is the world position (10, 0, 0) taken through the canvas's inverse transform, so the check
    // holds whatever scale or place the canvas has.
    const Vector3f origin = entry.matrix.MultiplyPoint3(Vector3f(0, 0, 0));
    const Vector3f expected = m_Canvas->GetTransform()->InverseTransformPoint(Vector3f(10, 0, 0));
    EXPECT_NEAR(expected.x, origin.x, 1e-4f);
}

TEST_F(CanvasRendererTest, ARendererMovedUnderAnotherCanvasLeavesItsFirstCanvasForTheOther)
{
    // Each row makes the canvas the renderer moves under, a frame before the move; the
    // renderer's entry must then be in that canvas's list and in no other.
    struct Case
    {
        const char* destination;
        std::function<Canvas*(GameObject*& parent)> make;
    };
    const Case cases[] = {
        {"a canvas nested in the same root", [&](GameObject*& parent) {
             Canvas* nested = MakeCanvas("nested", kScreenSpaceOverlay, m_Canvas->GetGameObject());
             parent = nested->GetGameObject();
             return nested;
         }},
        {"another root canvas", [&](GameObject*& parent) {
             Canvas* other = MakeCanvas("other");
             parent = other->GetGameObject();
             return other;
         }},
        {"a canvas nested in another root canvas", [&](GameObject*& parent) {
             // The renderer's new canvas is the nested one; the root made in the argument is there
             // only to contain it.
             Canvas* nested = MakeCanvas("nested", kScreenSpaceOverlay, MakeCanvas("other")->GetGameObject());
             parent = nested->GetGameObject();
             return nested;
         }},
        {"a plain object under another root canvas", [&](GameObject*& parent) {
             // Here the new parent has no canvas itself, so the renderer must find its canvas
             // further up the hierarchy.
             Canvas* other = MakeCanvas("other");
             parent = MakeUIObject("plain", other->GetGameObject());
             parent->Activate();
             return other;
         }},
    };
    // Looks for the address of the renderer's own main handle, so an entry of another renderer
    // with equal contents does not count.
    const auto holds = [](Canvas& canvas, CanvasRenderer& renderer) {
        const auto& handles = canvas.GetRenderList().handles;
        return std::find(handles.begin(), handles.end(), &renderer.GetMainHandle()) != handles.end();
    };
    for (const Case& c : cases)
    {
        CanvasRenderer* renderer = SettledRenderer("moved");
        ASSERT_TRUE(holds(*m_Canvas, *renderer)) << c.destination;
        GameObject* parent = nullptr;
        Canvas* destination = c.make(parent);
        // Gives the destination a frame of its own, so its creation is already dealt with when the
        // renderer moves.
        RunCanvasFrame();
        ASSERT_TRUE(renderer->GetTransform()->SetParent(TransformOf(parent))) << c.destination;
        RunCanvasFrame();
        RunCanvasFrame();
        EXPECT_EQ(destination, renderer->GetCanvas()) << c.destination;
        EXPECT_FALSE(holds(*m_Canvas, *renderer)) << c.destination;
        EXPECT_TRUE(holds(*destination, *renderer)) << c.destination;
        // The list and the handle must agree: the list holds the handle, and the handle points
        // back to that list.
        EXPECT_EQ(&destination->GetRenderList(), renderer->GetMainHandle().list) << c.destination;
    }
}

TEST_F(CanvasRendererTest, EveryChangeToAnEntryReachesItsDrawRecord)
{
    // The batch build reads an entry's draw record in place of the entry: after a frame,
    // every record must be what its entry makes now, whatever changed the entry.
    struct Case
    {
        const char* change;
        std::function<void()> apply;
    };
    // The rows capture this vector by reference and run in order on the state the earlier rows
    // left. After the removal row, index 1 means the renderer that was third; that one then gets
    // the pop entry and is moved into the nested canvas. Reordering the rows changes what they
    // test.
    std::vector<CanvasRenderer*> renderers;
    // Every list whose records are checked: the canvas's, and one a renderer moves to.
    std::vector<const CanvasRenderList*> lists{&m_Canvas->GetRenderList()};
    Mesh* other = nullptr;
    const Case cases[] = {
        {"mesh", [&] {
             // The mesh is kept in a variable outside the row, because the next row grows this
             // same object.
             other = MakeMesh("other", 2);
             renderers[1]->SetMesh(other);
         }},
        // The record's view holds addresses inside the mesh's buffers: grown (with texture
        // coordinates, so that its layout is plain and the view is kept), the same mesh set
        // again must bring the record the new ones.
        {"same mesh grown and set again", [&] {
             other->ResizeVertices(64, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), 0, DefaultChannelsLayout, DefaultStreamsLayout);
             renderers[1]->SetMesh(other);
         }},
        {"material", [&] { renderers[1]->SetMaterial(MakeGameObject("another"), 0); }},
        {"texture", [&] { renderers[1]->SetTexture(MakeTexture(9)); }},
        {"moved", [&] { renderers[1]->GetTransform()->SetPosition(Vector3f(30, 40, 0)); }},
        {"colour", [&] { renderers[1]->SetColor(ColorRGBAf(1, 0.5f, 0, 0.25f)); }},
        {"group alpha", [&] { Add<CanvasGroup>(renderers[1]->GetGameObject())->SetAlpha(0.5f); }},
        {"clipping", [&] { renderers[1]->EnableRectClipping(Rectf(1, 2, 3, 4)); }},
        {"culled", [&] { renderers[1]->SetCull(true); }},
        {"reordered", [&] { RectOf(renderers[2]->GetGameObject())->SetSiblingIndex(0); }},
        {"mesh cleared", [&] { renderers[1]->Clear(); }},
        {"removed", [&] { DestroyGameObject(renderers[0]->GetGameObject()); renderers.erase(renderers.begin()); }},
        {"pop entry added", [&] {
             renderers[1]->SetPopMaterialCount(1);
             renderers[1]->SetPopMaterial(MakeGameObject("pop material"), 0);
             renderers[1]->SetHasPopInstruction(true);
         }},
        {"moved into a nested canvas", [&] {
             Canvas* nested = MakeCanvas("nested", kScreenSpaceOverlay, m_Canvas->GetGameObject());
             TransformOf(renderers.back()->GetGameObject())->SetParent(TransformOf(nested->GetGameObject()));
             renderers.pop_back();
             // The nested canvas lives until the fixture tears down, so its list's address stays
             // valid for the remaining rows.
             lists.push_back(&nested->GetRenderList());
         }},
        {"nested canvas added", [&] { MakeRenderer("inside", MakeCanvas("nested", kScreenSpaceOverlay, m_Canvas->GetGameObject())->GetGameObject()); }},
    };
    GameObject* material = MakeGameObject("material");
    for (int n = 0; n < 3; ++n)
    {
        CanvasRenderer* renderer = MakeRenderer("image", m_Canvas->GetGameObject());
        renderer->SetMesh(MakeMesh("quad", 1));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material, 0);
        renderers.push_back(renderer);
    }
    RunCanvasFrame();
    const CanvasRenderList& list = m_Canvas->GetRenderList();
    for (const Case& c : cases)
    {
        // A copy, since the frame below rewrites the canvas's records and the comparison needs the
        // former values.
        const std::vector<CanvasDrawRecord> before(list.drawRecords.begin(), list.drawRecords.end());
        c.apply();
        RunCanvasFrame();
        for (const CanvasRenderList* checked : lists)
        {
            // Records and entries are matched by position, so the sizes must agree before the loop
            // indexes both.
            ASSERT_EQ(checked->entries.size(), checked->drawRecords.size()) << c.change;
            for (size_t e = 0; e < checked->entries.size(); ++e)
                EXPECT_TRUE(checked->drawRecords[e] == MakeCanvasDrawRecord(checked->entries[e])) << c.change << ", entry " << e;
        }
        // Guards against a row that does nothing: the comparison with the entries would succeed
        // for it too, so each row must also alter at least one record of the first canvas.
        EXPECT_FALSE(std::equal(before.begin(), before.end(), list.drawRecords.begin(), list.drawRecords.end())) << c.change << " changed no record";
    }
}

TEST(UIVertexStreams, ConversionsBetweenVerticesAndStreams)
{
    UIList<UIVertex> quad;
    UIVertex* v = quad.Prepare(4);
    // The position x, the red byte and the first uv's x all hold the vertex number, so a value
    // read from the wrong vertex or stream shows up as a wrong number.
    for (int i = 0; i < 4; ++i)
        v[i] = UIVertex{{float(i), 0, 0}, {0, 0, 1}, {1, 0, 0, 1}, {uint8_t(i), 0, 0, 255}, {float(i), 1}, {0, 0}, {0, 0}, {0, 0}};
    UIList<Vector3f> positions, normals;
    UIList<ColorRGBA32> colors;
    UIList<Vector2f> uv0, uv1, uv2, uv3;
    UIList<Vector4f> tangents;
    const UIVertexStreams streams{&positions, &colors, &uv0, &uv1, &uv2, &uv3, &normals, &tangents};
    SplitUIVertexStreams(quad, streams);
    ASSERT_EQ(4, positions.count);
    EXPECT_EQ(Vector3f(2, 0, 0), positions.storage[2]);
    EXPECT_EQ(2, colors.storage[2].r);
    EXPECT_EQ(Vector2f(3, 1), uv0.storage[3]);

    UIList<int32_t> indices;
    SplitIndicesStreams(quad, indices);
    // A fresh list gets storage of exactly the needed length, so the whole storage can be compared
    // and not just its first count elements.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), std::vector<int32_t>(indices.storage.begin(), indices.storage.end()));

    // Six is more than the four elements held, so Prepare replaces the storage; the loop then
    // writes all six. The new indices form two triangles over the quad's corners.
    int32_t* list = indices.Prepare(6);
    for (int32_t i : {0, 1, 2, 2, 3, 0})
        *list++ = i;
    UIList<UIVertex> triangles;
    CreateUIVertexStream(triangles, streams, indices);
    ASSERT_EQ(6, triangles.count);
    // Positions 2 and 3 of the index list both hold 2, so their vertices must match in all 76
    // bytes. The next check compares them with source vertex 2, which proves that no field is lost
    // on the way through the streams and back.
    EXPECT_EQ(0, std::memcmp(&triangles.storage[2], &triangles.storage[3], sizeof(UIVertex))) << "the fourth vertex equals the third";
    EXPECT_EQ(0, std::memcmp(&triangles.storage[3], &quad.storage[2], sizeof(UIVertex)));
    EXPECT_EQ(3.0f, triangles.storage[4].position[0]);

    // An index outside the streams reads zeros instead of memory past them.
    indices.Prepare(1)[0] = 99;
    // The index list now has a count of one but still holds storage for six, so the single vertex
    // below shows that the conversion goes by the count. Index 99 lies past the four elements of
    // each stream.
    CreateUIVertexStream(triangles, streams, indices);
    ASSERT_EQ(1, triangles.count);
    EXPECT_EQ(0.0f, triangles.storage[0].position[0]);
    EXPECT_EQ(0, triangles.storage[0].color[3]);
    EXPECT_EQ(6u, triangles.storage.size()) << "storage long enough is kept";
}
// Canvases whose batches the real batch jobs build, on one worker: a canvas of more
// entries than one collection block takes is built by jobs that outlast the frame.
class CanvasRendererJobsTest : public CanvasRendererTest
{
protected:
    void SetUp() override
    {
        // The override comes before InitJobSystem so that it is in force when the workers are
        // started.
        SetJobWorkerCountOverride(1);
        InitJobSystem();
        CanvasRendererTest::SetUp();
        // Installed after the base SetUp and before the first frame, so every batch in these tests
        // is built by the jobs.
        SetCanvasBatchBuilder(&GetCanvasJobBatchBuilder());
        m_Material = MakeGameObject("material");
        m_Quad = MakeMesh("quad", 1);
        for (int n = 0; n < kRenderers; ++n)
        {
            CanvasRenderer* renderer = MakeRenderer("image", m_Canvas->GetGameObject());
            renderer->SetMesh(m_Quad);
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(m_Material, 0);
            m_Renderers.push_back(renderer);
        }
    }
    void TearDown() override
    {
        // The canvases and meshes are destroyed while the job system still runs, so that jobs
        // reading them can be waited for. Only then are the geometry jobs reset and the workers
        // shut down.
        CanvasRendererTest::TearDown();
        GfxGeometryJobs::Get().Reset();
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    // A frame whose batch jobs are left running, as drawing has not waited for them yet.
    void FrameWithJobsInFlight()
    {
        RunCanvasFrame();
        // Proves that the frame really left work behind; if it had finished early, the tests of
        // waiting would pass without testing anything. The helper returns void because the ASSERT
        // macros require it.
        ASSERT_NE(kNoGeometryJobFence, m_Canvas->GetBatchData().geometryJobFence);
    }

    // Gives 6000 vertices and 9000 indices. The highest vertex number, 5999, still fits the 16-bit
    // indices that the mesh change test reads back.
    static constexpr int kRenderers = 1500;
    GameObject* m_Material = nullptr;
    Mesh* m_Quad = nullptr;
    std::vector<CanvasRenderer*> m_Renderers;
};

TEST_F(CanvasRendererJobsTest, ARendererDestroyedWhileJobsReadItsEntryWaitsForThemFirst)
{
    // The jobs read the entries and their meshes without references of their own: the
    // entry's mesh may only be let go of once the list's canvas waited for them, also
    // when the renderer no longer belongs to that canvas.
    struct Case
    {
        const char* name;
        bool leftItsCanvas;
    } cases[] = {{"attached", false}, {"after its canvas hierarchy changed", true}};
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        // Each row starts a new build, since the previous row's destruction has already waited for
        // the last one. Row c also takes renderer c, because earlier ones are gone.
        FrameWithJobsInFlight();
        CanvasRenderer* renderer = m_Renderers[c];
        if (cases[c].leftItsCanvas)
            renderer->OnCanvasHierarchyChanged();
        DestroyGameObject(renderer->GetGameObject());
        // Read straight after the destruction, with no frame between, so only the destruction
        // itself can have cleared the fence.
        EXPECT_EQ(kNoGeometryJobFence, m_Canvas->GetBatchData().geometryJobFence) << cases[c].name;
        EXPECT_FALSE(GetCanvasJobBatchBuilder().HasPendingBatchJob(*m_Canvas)) << cases[c].name;
    }
}

TEST_F(CanvasRendererJobsTest, TheNextFrameWaitsForTheLastGeometryBeforeItChangesEntries)
{
    FrameWithJobsInFlight();
    // The setters run while jobs still read the entries. They record the new values in the
    // renderers, and the entries are changed when the next frame applies them.
    for (CanvasRenderer* renderer : m_Renderers)
        renderer->SetColor(ColorRGBAf(1, 0, 0, 1));
    m_Renderers[0]->SetMesh(MakeMesh("other", 1));
    // Applying the changes asserts that no job of the list is left unwaited.
    RunCanvasFrame();
    // The buffer's bytes are complete only once the jobs of this second frame have finished.
    WaitForCanvasBatchJobs(m_Canvas->GetBatchData());
    const std::vector<uint8_t>& vertices = static_cast<const NullGfxBuffer*>(m_Canvas->GetBatchData().bufferPair->vertexBuffer)->Contents();
    // A vertex takes 24 bytes here: the position at 0, the colour at 12 and the uv at 16. The
    // product is the space for four vertices per renderer.
    ASSERT_GE(vertices.size(), size_t(24) * 4 * kRenderers);
    for (size_t v = 0; v < size_t(4) * kRenderers; ++v)
        ASSERT_EQ(0xFFu, vertices[v * 24 + 12]) << v;
    // The green byte tells the new colour from the old: red is 0xFF in both white and the red just
    // set, while green falls from 0xFF to 0.
    for (size_t v = 0; v < size_t(4) * kRenderers; ++v)
        ASSERT_EQ(0u, vertices[v * 24 + 13]) << v;
}

TEST_F(CanvasRendererJobsTest, AMeshChangedBetweenTwoBuildsIsWrittenAsItIsNow)
{
    // After each build the first renderer's mesh changes (its layout, its place or its
    // indices) and is handed to it again; the other renderers keep the body they hold.
    // The next build must write the mesh as it is now.
    constexpr uint32_t kPosition = 1u << kShaderChannelVertex;
    constexpr uint32_t kUV = 1u << kShaderChannelTexCoord0;
    struct Case
    {
        const char* name;
        uint32_t channels;
        float x;
        uint16_t indices[6];
    } cases[] = {
        {"moved", kPosition, 20, {0, 1, 2, 2, 1, 3}},
        {"given a first uv set", kPosition | kUV, 30, {0, 1, 2, 2, 1, 3}},
        {"moved again, indices turned", kPosition | kUV, 40, {2, 1, 0, 3, 1, 2}},
        {"without its uv set", kPosition, 50, {0, 2, 1, 1, 2, 3}},
    };
    // A first build with the unchanged mesh, so that each row below is a change between two
    // builds.
    RunCanvasFrame();
    WaitForCanvasBatchJobs(m_Canvas->GetBatchData());
    for (const Case& c : cases)
    {
        // Resized before the iterators are taken, since a new layout can move the channels and
        // their memory.
        m_Quad->ResizeVertices(4, c.channels, kPosition, DefaultChannelsLayout, DefaultStreamsLayout);
        const VertexData& data = m_Quad->GetSharedMeshData().m_VertexData;
        const StrideIterator positions = data.GetChannelIterator(kShaderChannelVertex);
        const StrideIterator uvs = data.GetChannelIterator(kShaderChannelTexCoord0);
        for (uint32_t v = 0; v < 4; ++v)
        {
            *positions.As<Vector3f>(v) = Vector3f(c.x + float(v & 1) * 10.0f, float(v >> 1) * 10.0f, 0.0f);
            // The uv iterator is used only when the channel exists. The first coordinate runs
            // 0.25, 0.5, 0.75, 1 over the corners and the second holds the row's x, so coordinates
            // left from an earlier row are recognisable.
            if (c.channels & kUV)
                *uvs.As<Vector2f>(v) = Vector2f(0.25f * float(v + 1), c.x);
        }
        SubMesh subMesh;
        subMesh.indexCount = 6;
        subMesh.topology = kMeshTopologyTriangles;
        m_Quad->SetIndexData(kMeshIndexFormat16, c.indices, 6, &subMesh, 1);
        m_Quad->RecalculateSubMeshVertexRange(0);
        m_Quad->RecalculateBounds();
        // Only the first renderer receives the changed mesh; the remaining 1499 keep the shape
        // they were given at the start and serve as the reference.
        m_Renderers[0]->SetMesh(m_Quad);
        RunCanvasFrame();
        CanvasBatchData& batchData = m_Canvas->GetBatchData();
        WaitForCanvasBatchJobs(batchData);

        const std::vector<uint8_t>& vertices = static_cast<const NullGfxBuffer*>(batchData.bufferPair->vertexBuffer)->Contents();
        const std::vector<uint8_t>& indexBytes = static_cast<const NullGfxBuffer*>(batchData.bufferPair->indexBuffer)->Contents();
        ASSERT_GE(vertices.size(), size_t(24) * 4 * kRenderers) << c.name;
        ASSERT_GE(indexBytes.size(), size_t(12) * kRenderers) << c.name;
        // The canvas places every quad at the same offset: the moved one is the only one
        // more than 10 right of the leftmost. All quads make one draw item.
        auto readFloats = [&](size_t vertex, size_t at, int count, float* out) { std::memcpy(out, vertices.data() + vertex * 24 + at, size_t(count) * 4); };
        float left = 0;
        readFloats(0, 0, 1, &left);
        // Finds the smallest x in the buffer, which is the left edge shared by the unmoved quads.
        for (size_t v = 0; v < size_t(4) * kRenderers; ++v)
        {
            float x;
            readFloats(v, 0, 1, &x);
            left = std::min(left, x);
        }
        std::vector<size_t> moved;
        for (size_t v = 0; v < size_t(4) * kRenderers; ++v)
        {
            float x;
            readFloats(v, 0, 1, &x);
            // Unmoved quads reach at most left + 10 and the rows place the changed quad at left +
            // 20 or more, so 15 separates them with room for rounding. Exactly four vertices must
            // pass.
            if (x > left + 15.0f)
                moved.push_back(v);
        }
        ASSERT_EQ(4u, moved.size()) << c.name;
        const size_t first = moved[0];
        // The position in the buffer is found and not assumed, but the four vertices must be one
        // whole quad, as the index check below divides by four.
        ASSERT_EQ(0u, first % 4) << c.name;
        // Any other quad, at the place the moved one had.
        const size_t other = first == 0 ? 4 : 0;
        const bool withUV = (c.channels & kUV) != 0;
        for (uint32_t v = 0; v < 4; ++v)
        {
            float written[5], unmoved[3];
            // The first three floats are the position and the last two the uv, read from byte 16;
            // the colour between them is skipped.
            readFloats(first + v, 0, 3, written);
            readFloats(first + v, 16, 2, written + 3);
            readFloats(other + v, 0, 3, unmoved);
            // The unmoved quad carries the same canvas offset, so the difference in x is the row's
            // x alone. Adding the offset can round, hence the tolerance; y and z get no shift and
            // must match exactly.
            EXPECT_NEAR(unmoved[0] + c.x, written[0], 1e-3f) << c.name << " vertex " << v;
            EXPECT_EQ(unmoved[1], written[1]) << c.name << " vertex " << v;
            EXPECT_EQ(unmoved[2], written[2]) << c.name << " vertex " << v;
            // A mesh without a uv set must write zeros. The last row drops the set after two rows
            // that had one, so stale coordinates would be caught here.
            EXPECT_EQ(withUV ? 0.25f * float(v + 1) : 0.0f, written[3]) << c.name << " vertex " << v;
            EXPECT_EQ(withUV ? c.x : 0.0f, written[4]) << c.name << " vertex " << v;
        }
        for (size_t i = 0; i < 6; ++i)
        {
            uint16_t index;
            // Quad first / 4 owns six indices of two bytes each. With first = 8 that is quad 2,
            // whose indices start at entry 12, byte 24; the mesh's indices 2, 1, 0 must appear as
            // 10, 9, 8.
            std::memcpy(&index, indexBytes.data() + (first / 4 * 6 + i) * 2, 2);
            EXPECT_EQ(first + c.indices[i], index) << c.name << " index " << i;
        }
    }
}

#if NUVRO_DEBUG_ASSERTIONS
TEST_F(CanvasRendererJobsTest, ChangingEntriesTheJobsMayStillReadStopsADebugBuild)
{
    struct Case
    {
        const char* name;
        void (*change)(Canvas&, CanvasRenderer&);
    } cases[] = {
        {"clearing the list", [](Canvas& canvas, CanvasRenderer&) { canvas.GetRenderList().Clear(); }},
        {"applying a renderer's change",
         [](Canvas&, CanvasRenderer& renderer) {
             renderer.SetColor(ColorRGBAf(0, 0, 0, 1));
             renderer.ApplyChanges();
         }},
    };
    // Job workers are running when the child starts; the style is restored for later tests.
    struct ThreadsafeDeathTests
    {
        // The member is initialised before the constructor's body runs, so it holds the style that
        // was in force earlier, and the destructor can put it back on any way out of the test.
        const std::string style = GTEST_FLAG_GET(death_test_style);
        ThreadsafeDeathTests() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
        ~ThreadsafeDeathTests() { GTEST_FLAG_SET(death_test_style, style); }
    } threadsafe;
    // The assertion under test fires only while jobs may read the list, so a build must be
    // outstanding. Each change runs in a child process, which leaves this process's list and jobs
    // as they are for the next row.
    FrameWithJobsInFlight();
    for (const Case& c : cases)
        EXPECT_EXIT(c.change(*m_Canvas, *m_Renderers[0]), ::testing::ExitedWithCode(kDebugAssertionExitStatus), "IsReadByBatchJobs") << c.name;
}
#endif

} // namespace
