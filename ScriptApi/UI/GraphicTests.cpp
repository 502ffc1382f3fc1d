// The graphic base: dirty flags that only an active graphic raises, with their rebuild
// requests and callbacks; the pre-render rebuild a culling renderer
// skips; and the shared builder filled with the graphic's quad and edited by the mesh
// modifiers on its object.

#include "ScriptApi/UI/Graphic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UI/GraphicRegistry.h"
#include "ScriptApi/UI/MaterialModifier.h"
#include "ScriptApi/UI/MeshEffects.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UI/RecordingLayoutRebuildRequests.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
// A graphic that logs its callbacks and counts its geometry and material updates.
class LoggingGraphic : public Graphic
{
public:
    void OnLayout() { log.push_back("layout"); }
    void OnVertices() { log.push_back("vertices"); }
    void OnMaterial() { log.push_back("material"); }
    std::vector<std::string> log;
    int geometryUpdates = 0;
    int materialUpdates = 0;
    // Runs inside UpdateGeometry, after the base class's work, and so lets a test act while a
    // rebuild is still under way.
    std::function<void()> onGeometry;

protected:
    void UpdateGeometry() override
    {
        // Counted before the base call, so an update that ends in an exception counts too; the
        // material counter works the same way.
        ++geometryUpdates;
        Graphic::UpdateGeometry();
        if (onGeometry)
            onGeometry();
    }
    void UpdateMaterial() override
    {
        ++materialUpdates;
        Graphic::UpdateMaterial();
    }
    // More vertices than a UI mesh takes, when set.
    void OnPopulateMesh(VertexHelper* vh) override
    {
        // The base call adds the quad's 4 vertices and, while the flag is set, the loop adds 65000
        // more, 65004 in all.
        Graphic::OnPopulateMesh(vh);
        for (int32_t i = 0; oversized && i < 65000; ++i)
            vh->AddVert(NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Color32{255, 255, 255, 255}, NuvroEngine::Vector2{0, 0});
    }

public:
    bool oversized = false;
};

// A material modifier that answers its own material and remembers what it was handed.
class SwappingModifier : public UIBehaviour, public IMaterialModifier
{
public:
    // Keeps the incoming material before answering, which lets a test follow the chain from one
    // modifier to the next. The answer is null until a test sets one.
    Ref<NuvroEngine::Material> ModifyMaterial(NuvroEngine::Material* baseMaterial) override
    {
        handed = Ref<NuvroEngine::Material>(baseMaterial);
        return answer;
    }
    Ref<NuvroEngine::Material> answer;
    Ref<NuvroEngine::Material> handed;
};
} // namespace
} // namespace NuvroEngine::UI

// Declared at global scope with full names, which is why the namespaces close above and open again
// below. The body is empty: the members that LoggingGraphic adds hold no script references.
NUVRO_SCRIPT_CLASS(NuvroEngine::UI::LoggingGraphic, NuvroEngine::UI::Graphic, "NuvroEngine.UI.Tests.dll", "NuvroEngine.UI.Tests", "LoggingGraphic") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::UI::SwappingModifier, NuvroEngine::UI::UIBehaviour, "NuvroEngine.UI.Tests.dll", "NuvroEngine.UI.Tests", "SwappingModifier")
{
    using NuvroEngine::UI::SwappingModifier;
    c.Field("answer", &SwappingModifier::answer);
    c.Field("handed", &SwappingModifier::handed);
    c.Implements<NuvroEngine::UI::IMaterialModifier>();
}

namespace NuvroEngine::UI
{
namespace
{
// Gives each test a fresh script domain, a fake host and one logging graphic on an object with a
// renderer. Rebuild requests go to the recorder, which counts them instead of queuing them, so
// nothing is rebuilt until a test calls Rebuild itself; the one test that wants the real queue
// takes the recorder out for its duration.
class GraphicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Graphic tests");
        host = std::make_unique<FakeUIHost>();
        rendererFakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        rendererFakes->Add<bool(ScriptRuntime::Object*)>("NuvroEngine.CanvasRenderer::get_cull()", [this](ScriptRuntime::Object*) { return culled; });
        Ref<NuvroEngine::GameObject> gameObject = host->NewRectGameObject(NuvroEngine::Rect{-10, -5, 20, 10}, NuvroEngine::Vector3{0, 0, 0});
        host->AddComponent<NuvroEngine::CanvasRenderer>(gameObject.Get());
        graphic = host->AddComponent<LoggingGraphic>(gameObject.Get());
    }
    // Lets go of the graphic, then resets the static state of Graphic and the list pools, and only
    // then ends the fakes, the host and the runtime. A pool is separate for each element type, so
    // a type newly pooled by the tested code needs its own line here.
    void TearDown() override
    {
        graphic = nullptr;
        Graphic::ResetForTests();
        ListPool<Vector3>::ResetForTests();
        ListPool<Vector4>::ResetForTests();
        ListPool<Vector2>::ResetForTests();
        ListPool<Color32>::ResetForTests();
        ListPool<int32_t>::ResetForTests();
        rendererFakes.reset();
        host.reset();
        ScriptRuntime::Shutdown();
    }
    void ListenToAll()
    {
        graphic->RegisterDirtyLayoutCallback(Graphic::Callback(graphic.Get(), &LoggingGraphic::OnLayout));
        graphic->RegisterDirtyVerticesCallback(Graphic::Callback(graphic.Get(), &LoggingGraphic::OnVertices));
        graphic->RegisterDirtyMaterialCallback(Graphic::Callback(graphic.Get(), &LoggingGraphic::OnMaterial));
    }

    std::unique_ptr<FakeUIHost> host;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> rendererFakes;
    RecordingLayoutRebuildRequests requests;
    Ref<LoggingGraphic> graphic;
    bool culled = false;
};

TEST_F(GraphicTest, OnlyAnActiveGraphicFlagsItselfDirtyAndCallsItsListeners)
{
    ListenToAll();
    host->SetEnabled(graphic.Get(), false);
    graphic->FlagAllDirty();
    EXPECT_TRUE(graphic->log.empty());
    EXPECT_FALSE(graphic->verticesDirty());
    EXPECT_FALSE(graphic->materialDirty());
    EXPECT_EQ(requests.layoutMarks, 0);
    EXPECT_EQ(requests.graphicRegistrations, 0);

    host->SetEnabled(graphic.Get(), true);
    graphic->FlagAllDirty();
    EXPECT_EQ(graphic->log, (std::vector<std::string>{"layout", "vertices", "material"}));
    EXPECT_TRUE(graphic->verticesDirty());
    EXPECT_TRUE(graphic->materialDirty());
    EXPECT_EQ(requests.layoutMarks, 1);
    // Vertices and material each ask for a rebuild; the recorder counts both requests, while the
    // real registry keeps a graphic queued once.
    EXPECT_EQ(requests.graphicRegistrations, 2);

    // A callback built anew from the same object and method matches the one registered before, so
    // the caller need not keep the original.
    graphic->UnregisterDirtyVerticesCallback(Graphic::Callback(graphic.Get(), &LoggingGraphic::OnVertices));
    graphic->log.clear();
    graphic->FlagVerticesDirty();
    EXPECT_TRUE(graphic->log.empty()) << "an unregistered callback is not called";
}

TEST_F(GraphicTest, ThePreRenderStageUpdatesWhatIsDirtyUnlessTheRendererCulls)
{
    graphic->FlagAllDirty();
    culled = true;
    // Skipped as a whole while the renderer culls. The flags must survive, or the graphic would
    // come back on screen with an old mesh.
    graphic->Rebuild(CanvasUpdate::PreRender);
    EXPECT_EQ(graphic->geometryUpdates, 0);
    EXPECT_TRUE(graphic->verticesDirty()) << "a culled graphic keeps its flags";

    int before = requests.graphicRegistrations;
    graphic->OnCullingChanged();
    EXPECT_EQ(requests.graphicRegistrations, before) << "still culled";
    culled = false;
    // Needed because the culled rebuild passed without updating anything; the flags it kept make
    // the graphic ask again once it is shown.
    graphic->OnCullingChanged();
    EXPECT_EQ(requests.graphicRegistrations, before + 1) << "shown again while dirty";

    // An earlier stage leaves the flags for PreRender, which is the one that updates geometry and
    // material.
    graphic->Rebuild(CanvasUpdate::Prelayout);
    EXPECT_EQ(graphic->geometryUpdates, 0);
    graphic->Rebuild(CanvasUpdate::PreRender);
    EXPECT_EQ(graphic->geometryUpdates, 1);
    EXPECT_EQ(graphic->materialUpdates, 1);
    EXPECT_FALSE(graphic->verticesDirty());
    EXPECT_FALSE(graphic->materialDirty());
    graphic->Rebuild(CanvasUpdate::PreRender);
    EXPECT_EQ(graphic->geometryUpdates, 1) << "nothing left to update";
    graphic->OnCullingChanged();
    EXPECT_EQ(requests.graphicRegistrations, before + 1) << "a clean graphic is not registered";
}

TEST_F(GraphicTest, TheSharedBuilderHoldsTheRectQuadInTheColourThenTheModifiersEdits)
{
    // Half alpha is 0.5 x 255 = 127.5 and reaches the vertices as 127.
    graphic->set_color(NuvroEngine::Color{1, 0, 0, 0.5f});
    graphic->PopulateSharedMesh();
    VertexHelper* builder = Graphic::SharedVertexHelper();
    ASSERT_EQ(builder->currentVertCount(), 4);
    ASSERT_EQ(builder->currentIndexCount(), 6);
    // Each row is x, y, u, v. The corners run from bottom left over top left and top right to
    // bottom right, and the 6 indices join them into two triangles.
    const float expected[4][4] = {{-10, -5, 0, 0}, {-10, 5, 0, 1}, {10, 5, 1, 1}, {10, -5, 1, 0}};
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex vertex{};
        builder->ReadVertex(&vertex, i);
        EXPECT_EQ(vertex.position, (Vector3{expected[i][0], expected[i][1], 0})) << i;
        EXPECT_EQ(vertex.uv0, (Vector2{expected[i][2], expected[i][3]})) << i;
        EXPECT_EQ(vertex.color.r, 255);
        EXPECT_EQ(vertex.color.a, 127);
        EXPECT_EQ(vertex.uv1, (Vector2{0, 0}));
    }

    // Writes each vertex's position into its second texture coordinate, so corner 2 at (10, 5)
    // must come back with uv1 (10, 5). Zeros there would mean that the modifier had no quad to
    // work on.
    host->AddComponent<PositionAsUV1>(graphic->gameObject().Get());
    graphic->PopulateSharedMesh();
    ASSERT_EQ(builder->currentVertCount(), 4) << "the builder is refilled, not appended to";
    UIVertex corner{};
    builder->ReadVertex(&corner, 2);
    EXPECT_EQ(corner.uv1, (Vector2{10, 5})) << "the modifier ran after the quad";

    host->SetRect(graphic->transform().Get(), NuvroEngine::Rect{0, 0, -1, 4});
    graphic->PopulateSharedMesh();
    EXPECT_EQ(builder->currentVertCount(), 0) << "a rectangle of negative size builds nothing";
}
// Canvases answer their render mode, scale factor and pixel-perfect flag from tables, and
// the pixel snap of a rectangle moves it by a quarter unit so that a snapped one shows.
// The tint the renderer draws with now, as the fake host keeps it.
NuvroEngine::Color Tint(Graphic& graphic)
{
    return graphic.canvasRenderer()->GetColor();
}
void ExpectColor(NuvroEngine::Color expected, NuvroEngine::Color got, const std::string& where)
{
    EXPECT_FLOAT_EQ(expected.r, got.r) << where;
    EXPECT_FLOAT_EQ(expected.g, got.g) << where;
    EXPECT_FLOAT_EQ(expected.b, got.b) << where;
    EXPECT_FLOAT_EQ(expected.a, got.a) << where;
}

// With a duration of 1 s the first step covers a quarter of the way, or an eighth in scaled time:
// red going from 1 to 0 stands at 0.75, alpha going from 1 to 0.5 stands at 0.875. Where the alpha
// channel is left out, alpha stays 1. A duration of 0 reaches the end in the first step.
TEST_F(GraphicTest, FadesDriveTheRenderersTintFrameByFrameAndLeaveTheColourAlone)
{
    // Unscaled frames are 0.25 s, scaled ones 0.125 s; the tint starts white.
    const struct
    {
        const char* name;
        void (*start)(Graphic&);
        NuvroEngine::Color firstFrame;
        NuvroEngine::Color end;
    } cases[] = {
        {"colour and alpha", [](Graphic& g) { g.FadeColorTo(NuvroEngine::Color{0, 0, 1, 0.5f}, 1.0f, true, true); }, {0.75f, 0.75f, 1, 0.875f}, {0, 0, 1, 0.5f}},
        {"colour only", [](Graphic& g) { g.FadeColorTo(NuvroEngine::Color{0, 0, 1, 0.5f}, 1.0f, true, false); }, {0.75f, 0.75f, 1, 1}, {0, 0, 1, 1}},
        {"alpha only, scaled time", [](Graphic& g) { g.FadeAlphaTo(0.0f, 1.0f, false); }, {1, 1, 1, 0.875f}, {1, 1, 1, 0}},
        {"no duration", [](Graphic& g) { g.FadeColorTo(NuvroEngine::Color{1, 0, 0, 1}, 0.0f, true, true); }, {1, 0, 0, 1}, {1, 0, 0, 1}},
    };
    for (const auto& c : cases)
    {
        host->canvasRendererColors.clear();
        c.start(*graphic.Get());
        // Checked before any StepCoroutines, so the fade has to take its first step within the
        // starting call.
        ExpectColor(c.firstFrame, Tint(*graphic.Get()), std::string(c.name) + " first frame");
        // A one-second fade needs 4 unscaled or 8 scaled frames. The limit of 20 turns a fade that
        // does not end into a failed check instead of a hang.
        for (int frame = 0; frame < 20 && host->RunningCoroutineCount() > 0; ++frame)
            host->StepCoroutines();
        EXPECT_EQ(0, host->RunningCoroutineCount()) << c.name;
        ExpectColor(c.end, Tint(*graphic.Get()), std::string(c.name) + " end");
        ExpectColor(NuvroEngine::Color{1, 1, 1, 1}, graphic->color(), std::string(c.name) + " graphic colour");
        EXPECT_FALSE(graphic->verticesDirty()) << c.name;
    }
}

TEST_F(GraphicTest, ANewFadeStopsTheRunningOneAndAFadeToTheDrawnTintOnlyStops)
{
    graphic->FadeColorTo(NuvroEngine::Color{0, 0, 0, 1}, 1.0f, true, true);
    EXPECT_EQ(1, host->RunningCoroutineCount());
    // A graphic runs one fade at a time: the count stays at 1 because the first fade was stopped,
    // not finished. Red then goes to 0.75 + 0.25 x 0.25 = 0.8125, green and blue to 0.75 x 0.75 =
    // 0.5625.
    graphic->FadeColorTo(NuvroEngine::Color{1, 0, 0, 1}, 1.0f, true, true);
    EXPECT_EQ(1, host->RunningCoroutineCount());
    EXPECT_EQ(1, host->StoppedCoroutineCount());
    // The second fade starts from where the first one stood: (0.75, 0.75, 0.75) then a quarter to red.
    ExpectColor(NuvroEngine::Color{0.8125f, 0.5625f, 0.5625f, 1}, Tint(*graphic.Get()), "second fade");

    const NuvroEngine::Color drawn = Tint(*graphic.Get());
    // The target equals the tint drawn now, so there is nothing to blend. The running fade is
    // stopped and no new one starts: the started count stays at 2.
    graphic->FadeColorTo(drawn, 1.0f, true, true);
    EXPECT_EQ(0, host->RunningCoroutineCount());
    EXPECT_EQ(2, host->StartedCoroutineCount());
    ExpectColor(drawn, Tint(*graphic.Get()), "after the stop");
}

TEST_F(GraphicTest, FadesJumpOnAnInactiveObjectAndNeedARendererAndAChannel)
{
    // No coroutine can run on an inactive object, so the fade goes straight to its target, alpha
    // 0.5, in the call itself.
    host->SetActive(graphic->gameObject().Get(), false);
    graphic->FadeAlphaTo(0.5f, 1.0f, true);
    ExpectColor(NuvroEngine::Color{1, 1, 1, 0.5f}, Tint(*graphic.Get()), "inactive");
    EXPECT_EQ(0, host->StartedCoroutineCount());
    // Active again, so that the next call is turned down for its missing channels and not for the
    // inactive object.
    host->SetActive(graphic->gameObject().Get(), true);

    host->canvasRendererColors.clear();
    graphic->CrossFadeColor(NuvroEngine::Color{0, 0, 0, 0}, 1.0f, true, false, false);
    EXPECT_TRUE(host->canvasRendererColors.empty());
    EXPECT_EQ(0, host->StartedCoroutineCount());

    // This object has no renderer. The fades must end quietly there: no coroutine and no message
    // in the host's log.
    Ref<LoggingGraphic> bare = host->AddComponent<LoggingGraphic>(host->NewRectGameObject(NuvroEngine::Rect{0, 0, 1, 1}, NuvroEngine::Vector3{0, 0, 0}).Get());
    bare->FadeColorTo(NuvroEngine::Color{0, 0, 0, 0}, 1.0f, true, true);
    bare->FadeAlphaTo(0.0f, 1.0f, true);
    EXPECT_EQ(0, host->StartedCoroutineCount());
    EXPECT_TRUE(host->log.empty());
}

// Adds faked canvas answers to the base fixture. The three values below answer for every canvas in
// a test, whichever object asks, so nested canvases differ in place and enabled state but not in
// mode or scale.
class GraphicCanvasTest : public GraphicTest
{
protected:
    void SetUp() override
    {
        GraphicTest::SetUp();
        canvasFakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        canvasFakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.Canvas::get_renderMode()", [this](ScriptRuntime::Object*) { return renderMode; });
        canvasFakes->Add<float(ScriptRuntime::Object*)>("NuvroEngine.Canvas::get_scaleFactor()", [this](ScriptRuntime::Object*) { return scaleFactor; });
        canvasFakes->Add<bool(ScriptRuntime::Object*)>("NuvroEngine.Canvas::get_pixelPerfect()", [this](ScriptRuntime::Object*) { return pixelPerfect; });
        canvasFakes
            ->Add<void(ScriptRuntime::Object*, ScriptRuntime::Object*, Rectf*)>(
                "NuvroEngine.RectTransformUtility::PixelAdjustRect_Injected(NuvroEngine.RectTransform,NuvroEngine.Canvas,NuvroEngine.Rect&)",
                [](ScriptRuntime::Object* transform, ScriptRuntime::Object*, Rectf* out) {
                    // The engine's rectangle has the script rectangle's layout.
                    NuvroEngine::Rect rect = static_cast<NuvroEngine::RectTransform*>(transform)->rect();
                    // Written through as four floats in the order x, y, width, height. A rectangle
                    // at x = -10 comes back at -9.75 with its size unchanged.
                    float* fields = reinterpret_cast<float*>(out);
                    fields[0] = rect.x + 0.25f;
                    fields[1] = rect.y + 0.25f;
                    fields[2] = rect.width;
                    fields[3] = rect.height;
                })
            .Static();
    }
    // The pool of canvas lists goes first, while the runtime its references belong to still runs;
    // the base class shuts that down at the end.
    void TearDown() override
    {
        ListPool<Ref<NuvroEngine::Canvas>>::ResetForTests();
        canvasFakes.reset();
        GraphicTest::TearDown();
    }

    // A graphic on a leaf under two canvases, the middle one nearest.
    struct NestedCanvases
    {
        Ref<NuvroEngine::GameObject> outer;
        Ref<NuvroEngine::Canvas> outerCanvas;
        Ref<NuvroEngine::GameObject> middle;
        Ref<NuvroEngine::Canvas> middleCanvas;
        Ref<NuvroEngine::GameObject> leaf;
        Ref<LoggingGraphic> nested;
    };
    NestedCanvases MakeNestedCanvases()
    {
        NestedCanvases made;
        made.outer = host->NewRectGameObject(NuvroEngine::Rect{0, 0, 50, 50}, NuvroEngine::Vector3{0, 0, 0});
        made.outerCanvas = host->AddComponent<NuvroEngine::Canvas>(made.outer.Get());
        made.middle = host->NewRectGameObject(NuvroEngine::Rect{0, 0, 50, 50}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1},
                                              made.outer.Get());
        made.middleCanvas = host->AddComponent<NuvroEngine::Canvas>(made.middle.Get());
        made.leaf = host->NewRectGameObject(NuvroEngine::Rect{0, 0, 10, 10}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1},
                                            made.middle.Get());
        host->AddComponent<NuvroEngine::CanvasRenderer>(made.leaf.Get());
        made.nested = host->AddComponent<LoggingGraphic>(made.leaf.Get());
        return made;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> canvasFakes;
    int32_t renderMode = 0;
    float scaleFactor = 1.0f;
    bool pixelPerfect = true;
};

TEST_F(GraphicCanvasTest, TheCanvasIsTheNearestActiveEnabledOneAndIsDroppedWithAParentChange)
{
    const NestedCanvases made = MakeNestedCanvases();
    const Ref<NuvroEngine::Canvas>& outerCanvas = made.outerCanvas;
    const Ref<NuvroEngine::Canvas>& middleCanvas = made.middleCanvas;
    const Ref<LoggingGraphic>& nested = made.nested;

    EXPECT_EQ(nested->canvas(), middleCanvas.Get());
    // Cached: a disabled canvas is kept until the hierarchy changes.
    host->SetEnabled(middleCanvas.Get(), false);
    EXPECT_EQ(nested->canvas(), middleCanvas.Get());
    // Drops the remembered canvas; the next lookup walks up again, passes over the disabled middle
    // canvas and finds the outer one.
    nested->OnTransformParentChanged();
    EXPECT_EQ(nested->canvas(), outerCanvas.Get());
    // A destroyed canvas is looked up again.
    host->Destroy(outerCanvas.Get());
    // No hierarchy message is sent this time: finding the remembered canvas gone is enough for a
    // new lookup, and with the middle one still disabled that lookup ends with null.
    EXPECT_EQ(nested->canvas(), nullptr);
    EXPECT_EQ(graphic->canvas(), nullptr) << "a graphic outside any canvas";
}

TEST_F(GraphicCanvasTest, OnlyAPixelPerfectScreenSpaceCanvasWithAScaleFactorSnapsTheRectangle)
{
    struct Case
    {
        const char* what;
        bool withCanvas;
        int32_t renderMode;
        float scaleFactor;
        bool pixelPerfect;
        float expectedX;
    };
    // The camera row shows that mode 1 and another scale factor snap as well. The last three rows
    // each change one value of the overlay row, and each of those changes alone loses the snap.
    const Case cases[] = {
        {"no canvas", false, 0, 1, true, -10},
        {"overlay, pixel perfect", true, 0, 1, true, -9.75f},
        {"camera space, pixel perfect", true, 1, 2, true, -9.75f},
        {"world space", true, 2, 1, true, -10},
        {"scale factor 0", true, 0, 0, true, -10},
        {"not pixel perfect", true, 0, 1, false, -10},
    };
    Ref<NuvroEngine::Canvas> owner;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Added once and kept, so the case without a canvas must stay first in the table.
        if (c.withCanvas && owner.Get() == nullptr)
            owner = host->AddComponent<NuvroEngine::Canvas>(graphic->gameObject().Get());
        renderMode = c.renderMode;
        scaleFactor = c.scaleFactor;
        pixelPerfect = c.pixelPerfect;
        // Makes the graphic look for its canvas again, since after the first case it has to notice
        // the one added to its object.
        graphic->OnCanvasHierarchyChanged();
        const NuvroEngine::Rect adjusted = graphic->GetPixelAdjustedRect();
        EXPECT_EQ(adjusted.x, c.expectedX);
        EXPECT_EQ(adjusted.width, 20);
    }
}

TEST_F(GraphicTest, ADirtyGraphicIsRebuiltByTheNextCanvasUpdateAndCannotRequeueWhileGraphicsRebuild)
{
    // Takes the recorder out, so that the flags reach the real CanvasUpdateRegistry; the returned
    // pointer is needed to put it back at the end.
    LayoutRebuildRequests* recording = LayoutRebuildRequests::Install(nullptr);
    graphic->FlagVerticesDirty();
    graphic->FlagMaterialDirty();
    EXPECT_EQ(1, CanvasUpdateRegistry::instance().GraphicQueueCount()) << "queued once";

    // A graphic that turns dirty while graphics rebuild is refused by the registry.
    graphic->onGeometry = [this] { graphic->FlagVerticesDirty(); };
    // Plays the engine's step before rendering, which empties the queue. The hook flags the
    // graphic during its own geometry update; accepting that request would change the queue while
    // it is being worked through.
    NuvroEngine::Canvas::SendWillRenderCanvases();
    EXPECT_EQ(1, graphic->geometryUpdates);
    EXPECT_EQ(1, graphic->materialUpdates);
    EXPECT_EQ(0, CanvasUpdateRegistry::instance().GraphicQueueCount());
    size_t refusals = 0;
    for (const std::string& line : host->log)
        refusals += line.find("cannot be queued for a graphic rebuild") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1u, refusals);

    // Without the hook this update must do nothing, which shows that the refused request was
    // dropped and not put off.
    graphic->onGeometry = nullptr;
    NuvroEngine::Canvas::SendWillRenderCanvases();
    EXPECT_EQ(1, graphic->geometryUpdates) << "nothing queued it again";
    graphic->FlagVerticesDirty();
    NuvroEngine::Canvas::SendWillRenderCanvases();
    EXPECT_EQ(2, graphic->geometryUpdates);
    EXPECT_FALSE(graphic->verticesDirty());
    LayoutRebuildRequests::Install(recording);
    NuvroEngine::Canvas::ResetWillRenderCanvases();
}
} // namespace
} // namespace NuvroEngine::UI

namespace NuvroEngine::UI
{
namespace
{
TEST_F(GraphicTest, TheRebuildHandsTheMeshTheModifiedMaterialAndTheWhiteTextureToTheRenderer)
{
    Ref<NuvroEngine::Material> canvasDefault = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
    Ref<NuvroEngine::Material> own = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
    host->defaultCanvasMaterial = Ref<ScriptRuntime::Object>(canvasDefault.Get());
    Ref<SwappingModifier> first = host->AddComponent<SwappingModifier>(graphic->gameObject().Get());
    Ref<SwappingModifier> second = host->AddComponent<SwappingModifier>(graphic->gameObject().Get());
    // The material passes from the canvas default through first to second and on to the renderer;
    // a distinct object at each step shows which link handed over what.
    first->answer = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
    second->answer = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();

    graphic->OnEnable();
    graphic->Rebuild(CanvasUpdate::PreRender);
    // A reference into the host's records, so the checks further down see later draws without
    // fetching it again.
    const FakeUIHost::RendererDraw& draw = host->canvasRendererDraws[graphic->canvasRenderer()];
    EXPECT_EQ(first->handed.Get(), canvasDefault.Get()) << "without a material the canvas's default is modified";
    EXPECT_EQ(second->handed.Get(), first->answer.Get()) << "modifiers run in component order";
    ASSERT_EQ(draw.materials.size(), 1u);
    EXPECT_EQ(draw.materials[0], second->answer.Get());
    ASSERT_NE(host->whiteTexture(), nullptr) << "enabling fetched the white texture";
    EXPECT_EQ(draw.texture, host->whiteTexture());
    EXPECT_EQ(draw.mesh, Graphic::WorkMesh());
    EXPECT_EQ(draw.meshesSet, 1);
    EXPECT_EQ(host->hideFlags[Graphic::WorkMesh()], 61);
    EXPECT_NE(std::find(host->meshUploads.begin(), host->meshUploads.end(), "positions:4"), host->meshUploads.end());
    EXPECT_NE(std::find(host->meshUploads.begin(), host->meshUploads.end(), "triangles:6"), host->meshUploads.end());

    const int registrations = requests.graphicRegistrations;
    graphic->set_material(own);
    EXPECT_EQ(requests.graphicRegistrations, registrations + 1);
    graphic->set_material(own);
    EXPECT_EQ(requests.graphicRegistrations, registrations + 1) << "the same material dirties nothing";
    graphic->Rebuild(CanvasUpdate::PreRender);
    EXPECT_EQ(first->handed.Get(), own.Get());
    EXPECT_EQ(draw.meshesSet, 1) << "only the material was dirty";

    host->SetEnabled(graphic.Get(), false);
    // Cleared so that any hand-over from here on would show, as the disabled graphic must not pass
    // a material through its modifiers.
    first->handed = nullptr;
    graphic->FlagMaterialDirty();
    graphic->Rebuild(CanvasUpdate::PreRender);
    EXPECT_EQ(first->handed.Get(), nullptr) << "an inactive graphic sends no material";
}

TEST_F(GraphicTest, TheCollectorSeesTheDirtyCallbacksTargets)
{
    // A listener only a callback holds lives; a graphic listening to itself is a cycle
    // that a collection reclaims with the listener once nothing else holds the graphic.
    Ref<LoggingGraphic> loose = ScriptRuntime::New<LoggingGraphic>();
    Ref<LoggingGraphic> listener = ScriptRuntime::New<LoggingGraphic>();
    loose->RegisterDirtyVerticesCallback(Graphic::Callback(listener.Get(), &LoggingGraphic::OnVertices));
    loose->RegisterDirtyLayoutCallback(Graphic::Callback(loose.Get(), &LoggingGraphic::OnLayout));
    loose->RegisterDirtyMaterialCallback(Graphic::Callback(loose.Get(), &LoggingGraphic::OnMaterial));
    // Weak handles watch both objects without keeping them alive, which a Ref would do. They are
    // plain numbers and must be freed by hand at the end.
    const uint32_t looseHandle = ScriptRuntime::NewWeakHandle(loose.Get());
    const uint32_t listenerHandle = ScriptRuntime::NewWeakHandle(listener.Get());

    listener = nullptr;
    ScriptRuntime::CollectGarbage();
    EXPECT_NE(ScriptRuntime::GetHandleTarget(listenerHandle), nullptr);
    // Ends the one outside reference. The listener goes in the same collection, since nothing but
    // loose held it.
    loose = nullptr;
    ScriptRuntime::CollectGarbage();
    EXPECT_EQ(ScriptRuntime::GetHandleTarget(looseHandle), nullptr);
    EXPECT_EQ(ScriptRuntime::GetHandleTarget(listenerHandle), nullptr);
    ScriptRuntime::FreeHandle(looseHandle);
    ScriptRuntime::FreeHandle(listenerHandle);
}

TEST_F(GraphicTest, AMeshBeyondTheVertexLimitLeavesTheRenderersMeshAndTheVerticesDirty)
{
    graphic->FlagVerticesDirty();
    graphic->Rebuild(CanvasUpdate::PreRender);
    const FakeUIHost::RendererDraw& draw = host->canvasRendererDraws[graphic->canvasRenderer()];
    ASSERT_EQ(draw.meshesSet, 1);

    graphic->oversized = true;
    graphic->FlagVerticesDirty();
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { graphic->Rebuild(CanvasUpdate::PreRender); }), "System.ArgumentException");
    EXPECT_EQ(draw.meshesSet, 1) << "the renderer keeps its mesh";
    EXPECT_EQ(host->meshUploads.back(), "clear") << "the work mesh is left empty";
    // Still dirty, because the update did not finish; a later rebuild gets to try the fill again.
    EXPECT_TRUE(graphic->verticesDirty());
}

TEST_F(GraphicTest, AFillRefusedAtTheVertexLimitStillAppliesAPendingMaterial)
{
    graphic->oversized = true;
    graphic->FlagVerticesDirty();
    graphic->FlagMaterialDirty();
    const int materialUpdates = graphic->materialUpdates;
    // The exception still reaches the caller, but it must not cost the material its update: the
    // material flag is cleared while the vertices flag stays for another try.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { graphic->Rebuild(CanvasUpdate::PreRender); }), "System.ArgumentException");
    EXPECT_EQ(materialUpdates + 1, graphic->materialUpdates);
    EXPECT_FALSE(graphic->materialDirty());
    EXPECT_TRUE(graphic->verticesDirty());
    EXPECT_EQ(1u, host->canvasRendererDraws[graphic->canvasRenderer()].materials.size()) << "the renderer has the material slot";
}

TEST_F(GraphicCanvasTest, TheRegistryListsEnabledGraphicsUnderTheirCanvasThroughHierarchyChanges)
{
    const NestedCanvases made = MakeNestedCanvases();
    const Ref<NuvroEngine::Canvas>& outerCanvas = made.outerCanvas;
    const Ref<NuvroEngine::Canvas>& middleCanvas = made.middleCanvas;
    const Ref<LoggingGraphic>& nested = made.nested;
    auto countUnder = [](NuvroEngine::Canvas* canvas) { return GraphicRegistry::GetGraphicsForCanvas(canvas).Count(); };

    nested->OnEnable();
    nested->OnEnable();
    EXPECT_EQ(countUnder(middleCanvas.Get()), 1) << "listed once";
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas(middleCanvas.Get())[0].Get(), nested.Get());
    EXPECT_EQ(countUnder(outerCanvas.Get()), 0);

    host->SetEnabled(middleCanvas.Get(), false);
    nested->OnCanvasHierarchyChanged();
    EXPECT_EQ(countUnder(middleCanvas.Get()), 0);
    EXPECT_EQ(countUnder(outerCanvas.Get()), 1) << "moved to the canvas it now draws into";

    const int marks = requests.layoutMarks;
    // A parent change comes as a pair of messages: the first takes the graphic out of the old
    // canvas's set and marks the layout, the second lists it under the canvas found then, here the
    // same one.
    nested->OnBeforeTransformParentChanged();
    EXPECT_EQ(countUnder(outerCanvas.Get()), 0);
    EXPECT_EQ(requests.layoutMarks, marks + 1);
    nested->OnTransformParentChanged();
    EXPECT_EQ(countUnder(outerCanvas.Get()), 1);

    const int clears = host->canvasRendererDraws[nested->canvasRenderer()].clears;
    // Leaves the registry, clears the renderer and withdraws from the rebuild queue, each counted
    // once.
    nested->OnDisable();
    EXPECT_EQ(countUnder(outerCanvas.Get()), 0);
    EXPECT_EQ(host->canvasRendererDraws[nested->canvasRenderer()].clears, clears + 1);
    EXPECT_EQ(requests.graphicUnregistrations, 1);
    // Calling OnDisable by hand does not change the enabled state, so it is set here; the parent
    // message must then not bring the graphic back.
    host->SetEnabled(nested.Get(), false);
    nested->OnTransformParentChanged();
    EXPECT_EQ(countUnder(outerCanvas.Get()), 0) << "a disabled graphic is not listed again";

    // A null canvas is turned away at registration, so looking null up finds no entry.
    GraphicRegistry::RegisterGraphicForCanvas(nullptr, nested.Get());
    EXPECT_EQ(countUnder(nullptr), 0);
}
} // namespace
} // namespace NuvroEngine::UI
