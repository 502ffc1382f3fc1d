// The mesh builder's split lists and its record streams (through the engine's canvas
// renderer conversions), and the mesh effects that edit it: shadow, outline and the
// position copied into the second texture channel.

#include "ScriptApi/UI/VertexHelper.h"

#include <gtest/gtest.h>

#include <memory>

#include "Modules/UI/Bindings/UIBindings.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/UI/Controls/RecordingGraphic.h"
#include "ScriptApi/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UI/MeshEffects.h"
#include "ScriptApi/UI/ObjectPool.h"

namespace NuvroEngine::UI
{
namespace
{
using RecordList = VertexHelper::List<UIVertex>;

// Gives each test an unused builder, a fake host for game objects and components, and list pools
// that start from zero, which the tests counting borrowed lists depend on.
class VertexHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Vertex helper tests");
        // The engine's stream conversions first; the host's fakes then take their own names.
        RegisterUIInternalCalls();
        host = std::make_unique<FakeUIHost>();
        builder = ScriptRuntime::New<VertexHelper>();
    }
    void TearDown() override
    {
        // The builder is dropped without being disposed, so resetting the pools is what keeps its
        // borrowed lists out of the next test's counts. That happens before the domain is shut
        // down.
        builder = nullptr;
        ListPool<Vector3>::ResetForTests();
        ListPool<Vector4>::ResetForTests();
        ListPool<Vector2>::ResetForTests();
        ListPool<Color32>::ResetForTests();
        ListPool<int32_t>::ResetForTests();
        ListPool<UIVertex>::ResetForTests();
        Graphic::ResetForTests();
        host.reset();
        ScriptRuntime::Shutdown();
    }
    // A default record moved to (x, y, 0), with the given alpha in place of its own.
    static UIVertex Vertex(float x, float y, uint8_t alpha = 255)
    {
        UIVertex vertex = UIVertex::defaultVertex();
        vertex.position = Vector3{x, y, 0};
        vertex.color.a = alpha;
        return vertex;
    }
    // A unit square whose left edge is at x, with corners in order around it: (x, 0), (x, 1), (x +
    // 1, 1), (x + 1, 0).
    static Ref<ScriptRuntime::Array<UIVertex>> Quad(float x, uint8_t alpha = 255)
    {
        Ref<ScriptRuntime::Array<UIVertex>> quad = ScriptRuntime::NewArray<UIVertex>(4);
        (*quad)[0] = Vertex(x, 0, alpha);
        (*quad)[1] = Vertex(x, 1, alpha);
        (*quad)[2] = Vertex(x + 1, 1, alpha);
        (*quad)[3] = Vertex(x + 1, 0, alpha);
        return quad;
    }
    // Copies the script list into a vector, so that a test can compare all the indices in one
    // expectation.
    std::vector<int32_t> Indices()
    {
        std::vector<int32_t> result;
        for (int32_t i = 0; i < builder->currentIndexCount(); ++i)
            result.push_back((*builder->indices)[i]);
        return result;
    }
    // Reads through ReadVertexStream, which forwards to GetUIVertexStream, so both names are
    // exercised.
    Ref<RecordList> Stream()
    {
        Ref<RecordList> stream = ScriptRuntime::New<RecordList>();
        builder->ReadVertexStream(stream);
        return stream;
    }
    // Puts the effect on a new game object, after a recording graphic if one is asked for. Without
    // one, the graphic member keeps what an earlier call stored.
    template<typename Effect>
    Ref<Effect> NewEffect(bool withGraphic)
    {
        Ref<NuvroEngine::GameObject> gameObject = host->NewGameObject();
        if (withGraphic)
            graphic = host->AddComponent<RecordingGraphic>(gameObject.Get());
        return host->AddComponent<Effect>(gameObject.Get());
    }

    std::unique_ptr<FakeUIHost> host;
    Ref<VertexHelper> builder;
    Ref<RecordingGraphic> graphic;
};

TEST_F(VertexHelperTest, NothingIsBorrowedUntilFirstUseAndDisposalGivesEveryListBack)
{
    EXPECT_FALSE(builder->listsInitialised);
    EXPECT_EQ(builder->currentVertCount(), 0);
    EXPECT_EQ(builder->currentIndexCount(), 0);
    builder->Clear();
    builder->Dispose();
    EXPECT_EQ(ListPool<Vector3>::Pool().totalCount(), 0) << "clearing and disposing an unused builder borrows nothing";

    builder->AddQuad(Quad(0));
    EXPECT_EQ(ListPool<Vector3>::Pool().activeCount(), 2) << "positions and normals";
    // The four texture channels draw from one pool.
    EXPECT_EQ(ListPool<Vector2>::Pool().activeCount(), 4);
    builder->Clear();
    EXPECT_EQ(builder->currentVertCount(), 0);
    EXPECT_EQ(ListPool<Vector2>::Pool().activeCount(), 4) << "a cleared builder keeps its lists";

    builder->Dispose();
    EXPECT_FALSE(builder->listsInitialised);
    EXPECT_EQ(builder->positions.Get(), nullptr);
    for (int32_t active : {ListPool<Vector3>::Pool().activeCount(), ListPool<Vector2>::Pool().activeCount(), ListPool<Vector4>::Pool().activeCount(),
                           ListPool<Color32>::Pool().activeCount(), ListPool<int32_t>::Pool().activeCount()})
        EXPECT_EQ(active, 0);
    // A triangle needs the index list alone, yet all nine are borrowed. The total of Vector3 lists
    // stays at 2 because the returned ones are reused.
    builder->AddTriangle(0, 1, 2);
    EXPECT_EQ(ListPool<Vector3>::Pool().totalCount(), 2) << "the lists given back are borrowed again";
}

TEST_F(VertexHelperTest, QuadsIndexFromTheBuildersVertexCount)
{
    builder->AddQuad(Quad(0));
    builder->AddQuad(Quad(2));
    EXPECT_EQ(builder->currentVertCount(), 8);
    // The second quad starts at vertex 4, so its indices are the first quad's plus 4.
    EXPECT_EQ(Indices(), (std::vector<int32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));

    // The error comes from reading the fourth record of an array of three.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { builder->AddQuad(ScriptRuntime::NewArray<UIVertex>(3)); }), "System.IndexOutOfRangeException");
}

// Vertex 0 comes from the form with position, colour and one texture coordinate, vertex 1 from a
// whole record.
TEST_F(VertexHelperTest, TheShortFormsFillTheDefaultsAndARecordLeavesItsLastTwoChannels)
{
    builder->AddVert(Vector3{1, 2, 3}, Color32{1, 2, 3, 4}, Vector2{5, 6});
    // Each further channel gets a value of its own, so a dropped or swapped one shows up when the
    // vertex is read back.
    UIVertex full = Vertex(7, 8);
    full.uv1 = Vector2{1, 1};
    full.uv2 = Vector2{2, 2};
    full.uv3 = Vector2{3, 3};
    full.normal = Vector3{0, 1, 0};
    builder->AddVert(full);

    UIVertex read{};
    builder->ReadVertex(&read, 0);
    EXPECT_EQ(read.normal, (Vector3{0, 0, -1}));
    EXPECT_EQ(read.tangent, (Vector4{1, 0, 0, -1}));
    EXPECT_EQ(read.uv1, (Vector2{0, 0}));
    EXPECT_EQ(read.color.a, 4);
    EXPECT_EQ(UIVertex::defaultTangent(), (Vector4{1, 0, 0, -1})) << "the text generator's default record agrees";

    builder->ReadVertex(&read, 1);
    EXPECT_EQ(read.uv1, (Vector2{1, 1}));
    // The record held (2, 2) and (3, 3) here; zeros show that AddVert filled both channels with
    // defaults.
    EXPECT_EQ(read.uv2, (Vector2{0, 0}));
    EXPECT_EQ(read.uv3, (Vector2{0, 0}));
    EXPECT_EQ(read.normal, (Vector3{0, 1, 0}));

    // At this point read holds vertex 1. Writing it over vertex 0 therefore carries its uv1 of (1,
    // 1) along, where vertex 0 had (0, 0).
    read.position = Vector3{9, 9, 9};
    builder->WriteVertex(read, 0);
    UIVertex back{};
    builder->ReadVertex(&back, 0);
    EXPECT_EQ(back.position, (Vector3{9, 9, 9}));
    EXPECT_EQ(back.uv1, (Vector2{1, 1}));

    // The builder holds two vertices, so these are the nearest indices outside either end.
    for (int32_t index : {-1, 2})
    {
        EXPECT_NE(ScriptRuntime::ScriptExceptionRaisedBy([&] { builder->ReadVertex(&read, index); }), "") << index;
        EXPECT_NE(ScriptRuntime::ScriptExceptionRaisedBy([&] { builder->WriteVertex(read, index); }), "") << index;
    }
}

TEST_F(VertexHelperTest, StreamsReadOneRecordPerIndexAndTriangleStreamsReplaceTheMesh)
{
    builder->AddQuad(Quad(0));
    Ref<RecordList> stream = Stream();
    ASSERT_EQ(stream->Count(), 6);
    // The indices 0, 1, 2, 2, 3, 0 walked over the corners (0, 0), (0, 1), (1, 1), (1, 0): the
    // third and fourth records are the same corner, and the last repeats the first.
    const float expectedX[6] = {0, 0, 1, 1, 1, 0};
    const float expectedY[6] = {0, 1, 1, 1, 0, 0};
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ((*stream)[i].position.x, expectedX[i]) << i;
        EXPECT_EQ((*stream)[i].position.y, expectedY[i]) << i;
    }
    // A null stream is passed over without an error.
    builder->ReadVertexStream(nullptr);

    // The builder held 4 vertices and 6 indices. Had the stream been appended, there would be 10
    // vertices.
    builder->AddTriangleStream(stream);
    EXPECT_EQ(builder->currentVertCount(), 6);
    EXPECT_EQ(Indices(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    builder->AddTriangleStream(nullptr);
    EXPECT_EQ(builder->currentVertCount(), 6);

    Ref<VertexHelper::List<int32_t>> more = ScriptRuntime::New<VertexHelper::List<int32_t>>();
    more->Add(0);
    more->Add(2);
    more->Add(4);
    // Five records make the outcomes distinct: replacing the six vertices gives 5, appending to
    // them would give 11.
    stream->RemoveAt(5);
    builder->AddVertexStream(stream, more);
    EXPECT_EQ(builder->currentVertCount(), 5) << "the records replace the vertices";
    EXPECT_EQ(Indices(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 0, 2, 4})) << "the indices are appended";
    builder->AddVertexStream(nullptr, nullptr);
    EXPECT_EQ(builder->currentVertCount(), 5);
}

// Checks both the order of the copies and their colour, since records that come later in the
// stream are drawn on top.
TEST_F(VertexHelperTest, AnOutlineDrawsFourMovedCopiesUnderTheUnmovedQuad)
{
    Ref<Outline> outline = NewEffect<Outline>(true);
    outline->set_effectDistance(Vector2{2, 3});
    builder->AddQuad(Quad(0));
    outline->ModifyMesh(builder.Get());

    Ref<RecordList> stream = Stream();
    // Five copies of the quad at six records each.
    ASSERT_EQ(stream->Count(), 30);
    // The shift of each copy in stream order. The unmoved quad comes last and so lies over the
    // other four.
    const float offsets[5][2] = {{2, 3}, {2, -3}, {-2, 3}, {-2, -3}, {0, 0}};
    // ModifyMesh has rewritten the builder, so the unshifted positions come from a second builder
    // filled with the same quad.
    Ref<RecordList> plain = ScriptRuntime::New<RecordList>();
    Ref<VertexHelper> quad = ScriptRuntime::New<VertexHelper>();
    quad->AddQuad(Quad(0));
    quad->ReadVertexStream(plain);
    for (int32_t copy = 0; copy < 5; ++copy)
        for (int32_t i = 0; i < 6; ++i)
        {
            const UIVertex& vertex = (*stream)[copy * 6 + i];
            EXPECT_EQ(vertex.position.x, (*plain)[i].position.x + offsets[copy][0]) << copy << " " << i;
            EXPECT_EQ(vertex.position.y, (*plain)[i].position.y + offsets[copy][1]) << copy << " " << i;
            // The effect's alpha of 0.5 becomes 127 as a byte, and the vertices' full alpha of 255
            // leaves it there.
            EXPECT_EQ(vertex.color.a, copy < 4 ? 127 : 255) << "shadow alpha 0.5 of an opaque vertex";
        }
    // The fixture knows nothing of this second builder, so the test gives its lists back itself.
    quad->Dispose();
}

TEST_F(VertexHelperTest, TheShadowAlphaScalesWithTheVertexAlphaOnlyWhenAsked)
{
    struct Case
    {
        bool useGraphicAlpha;
        float effectAlpha;
        uint8_t expected;
    };
    // The quad's alpha is 128. With the flag set the two alphas are multiplied: 255 * 128 / 255 is
    // 128, and 128 * 128 / 255 is 64 after dropping the fraction. With it clear the effect's alpha
    // stands alone, 255 or 128.
    const Case cases[] = {{true, 1.0f, 128}, {true, 128.0f / 255.0f, 64}, {false, 1.0f, 255}, {false, 128.0f / 255.0f, 128}};
    for (const Case& c : cases)
    {
        Ref<Shadow> shadow = NewEffect<Shadow>(false);
        shadow->set_useGraphicAlpha(c.useGraphicAlpha);
        shadow->set_effectColor(Color{1, 0, 0, c.effectAlpha});
        // The builder still holds the previous case's quad and its shadow; clearing it keeps the
        // count below at 12.
        builder->Clear();
        builder->AddQuad(Quad(0, 128));
        shadow->ModifyMesh(builder.Get());
        Ref<RecordList> stream = Stream();
        // Six records of the shadow, then six of the original quad, so record 6 is the first
        // unmoved one.
        ASSERT_EQ(stream->Count(), 12);
        EXPECT_EQ((*stream)[0].color.a, c.expected) << c.useGraphicAlpha << " " << c.effectAlpha;
        EXPECT_EQ((*stream)[0].color.r, 255);
        EXPECT_EQ((*stream)[0].position.x, 1.0f) << "moved by the default distance (1, -1)";
        EXPECT_EQ((*stream)[0].position.y, -1.0f);
        EXPECT_EQ((*stream)[6].color.a, 128) << "the unmoved copy keeps its own colour";
    }
}

// Each component of the distance is clamped to the range -600 to 600 before it is compared with
// the stored one, so a value that clamps to the present distance dirties nothing.
TEST_F(VertexHelperTest, EffectSettersClampTheDistanceAndDirtyTheGraphic)
{
    Ref<Shadow> shadow = NewEffect<Shadow>(true);
    EXPECT_TRUE(Color::op_Equality(shadow->effectColor(), Color{0, 0, 0, 0.5f}));
    EXPECT_EQ(shadow->effectDistance(), (Vector2{1, -1}));
    EXPECT_TRUE(shadow->useGraphicAlpha());

    struct Case
    {
        Vector2 value;
        Vector2 stored;
        int dirtied;
    };
    // The rows build on each other: each starts from the distance the row before left, the first
    // from the default (1, -1). In the third row 600.000001f is the float 600 itself, as floats of
    // that size lie about 0.00006 apart.
    const Case cases[] = {
        {{700, -900}, {600, -600}, 1},
        {{600, -600}, {600, -600}, 0},       // equal after clamping
        {{600.000001f, -600}, {600, -600}, 0},
        {{-601, 599}, {-600, 599}, 1},
        {{-600, 599.000001f}, {-600, 599}, 0}, // within the engine's vector tolerance
    };
    for (const Case& c : cases)
    {
        // The graphic's counter runs on through the whole test, so each step is judged by the
        // difference.
        int before = graphic->verticesDirtied;
        shadow->set_effectDistance(c.value);
        EXPECT_EQ(shadow->effectDistance(), c.stored) << c.value.x << " " << c.value.y;
        EXPECT_EQ(graphic->verticesDirtied - before, c.dirtied) << c.value.x << " " << c.value.y;
    }
    int before = graphic->verticesDirtied;
    // Both setters are handed the value already held, and each still dirties the graphic once.
    shadow->set_effectColor(shadow->effectColor());
    shadow->set_useGraphicAlpha(true);
    EXPECT_EQ(graphic->verticesDirtied - before, 2) << "colour and alpha flag store without comparing";

    Ref<Outline> alone = NewEffect<Outline>(false);
    alone->set_effectDistance(Vector2{5, 5});
    alone->set_effectColor(Color{1, 1, 1, 1});
    EXPECT_EQ(alone->effectDistance(), (Vector2{5, 5})) << "without a graphic the values are only stored";
}

// Enabling, disabling and an animation change must each dirty the graphic once and queue it for a
// rebuild; an effect on an object without a graphic must leave the host's log empty.
TEST_F(VertexHelperTest, SwitchingAnEffectQueuesItsGraphicsRebuildAndWithoutOneDoesNothing)
{
    Ref<Shadow> alone = NewEffect<Shadow>(false);
    alone->OnEnable();
    alone->OnDidApplyAnimationProperties();
    alone->OnDisable();
    EXPECT_TRUE(host->log.empty());

    Ref<Shadow> shadow = NewEffect<Shadow>(true);
    // Pointers to the base effect's methods let one loop run the three steps on the same shadow.
    const struct
    {
        const char* step;
        void (BaseMeshEffect::*call)();
    } steps[] = {
        {"enable", &BaseMeshEffect::OnEnable},
        {"disable", &BaseMeshEffect::OnDisable},
        {"animation", &BaseMeshEffect::OnDidApplyAnimationProperties},
    };
    for (const auto& step : steps)
    {
        // Empties the queue of what creating the components or the previous step left there, so
        // the single entry found below belongs to this step.
        CanvasUpdateRegistry::PerformUpdate();
        const int before = graphic->verticesDirtied;
        (shadow.Get()->*step.call)();
        EXPECT_EQ(1, graphic->verticesDirtied - before) << step.step;
        EXPECT_EQ(1, CanvasUpdateRegistry::instance().GraphicQueueCount()) << step.step << ": rebuilt by this frame's update";
    }
}

// Both effects are disabled before ModifyMesh is called on them directly; the shadow heeds that
// and the position copy does not.
TEST_F(VertexHelperTest, InactiveShadowsChangeNothingButPositionsReachTheSecondChannelAlways)
{
    Ref<Shadow> shadow = NewEffect<Shadow>(true);
    Ref<PositionAsUV1> positions = host->AddComponent<PositionAsUV1>(shadow->gameObject().Get());
    host->SetEnabled(shadow.Get(), false);
    host->SetEnabled(positions.Get(), false);
    // At x = 3 no corner lies at the origin, so a uv1 left at its default of (0, 0) could not pass
    // for a copied position.
    builder->AddQuad(Quad(3));
    shadow->ModifyMesh(builder.Get());
    // An active shadow would have turned the quad's 4 vertices into 12.
    EXPECT_EQ(builder->currentVertCount(), 4);

    positions->ModifyMesh(builder.Get());
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex vertex{};
        builder->ReadVertex(&vertex, i);
        EXPECT_EQ(vertex.uv1, (Vector2{vertex.position.x, vertex.position.y})) << i;
    }
}
} // namespace
} // namespace NuvroEngine::UI
