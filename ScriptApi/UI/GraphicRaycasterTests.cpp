// The graphic raycaster over the fake host: the canvas's display and viewport, its
// graphics under the pointer front to back, the graphics' own tests through their raycast
// filters, reversed graphics, and physics objects that block a camera canvas's graphics.

#include "ScriptApi/UI/GraphicRaycaster.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "ScriptApi/PhysicsModule/Physics.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"
#include "ScriptApi/UI/Graphic.h"
#include "ScriptApi/UI/PhysicsQueryCache.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace
{
using namespace NuvroEngine::UI;
using NuvroEngine::GameObject;
using NuvroEngine::Quaternion;
using NuvroEngine::Rect;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;
using HitArray = ScriptRuntime::Array<NuvroEngine::RaycastHit>;

// Sets up one canvas with its raycaster, a pointer at the centre of a 1000 x 1000 screen and a
// camera that the canvas does not use until a test asks for it. The internal calls answer from the
// maps and lists declared at the end of the class, so a test changes depths, culling, groups or
// physics hits by writing there between casts, without touching the fakes.
class GraphicRaycasterTest : public UIEventTestFixture
{
protected:
    void SetUp() override
    {
        UIEventTestFixture::SetUp();
        host->screenWidth = 1000;
        host->screenHeight = 1000;
        canvasObject = host->NewRectGameObject(Rect{0, 0, 1000, 1000}, Vector3{0, 0, 0});
        canvas = host->AddComponent<NuvroEngine::Canvas>(canvasObject.Get());
        raycaster = host->AddComponent<GraphicRaycaster>(canvasObject.Get());
        pointer = ScriptRuntime::New<PointerEventData>(Ref<EventSystem>());
        pointer->set_position(Vector2{500, 500});
        results = ScriptRuntime::New<BaseRaycaster::ResultList>();
        cameraObject = host->NewGameObject();
        camera = host->AddComponent<NuvroEngine::Camera>(cameraObject.Get());
        // Ten units from the graphics' plane at z = 0. The fake WorldToScreenPoint below adds the
        // same 10, so the two must change together.
        host->SetPosition(camera->transform().Get(), Vector3{0, 0, -10});

        fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // An unlisted renderer answers 0, not the -1 that a test passes for a graphic not drawn.
        fakes->Add<int32_t(Object*)>("NuvroEngine.CanvasRenderer::get_absoluteDepth()", [this](Object* renderer) {
            auto found = depths.find(renderer);
            return found != depths.end() ? found->second : 0;
        });
        // Reading through the index operator adds a false entry for an unlisted object. Renderers
        // therefore start unculled and, in the fakes below that do the same, canvases do not
        // override sorting and groups do not block raycasts.
        fakes->Add<bool(Object*)>("NuvroEngine.CanvasRenderer::get_cull()", [this](Object* renderer) { return culled[renderer]; });
        fakes->Add<bool(Object*)>("NuvroEngine.Canvas::get_overrideSorting()", [this](Object* sorting) { return overrideSorting[sorting]; });
        // This and the next two fixed answers differ from one another, so a result that took the
        // wrong one would show in the tests.
        fakes->Add<int32_t(Object*)>("NuvroEngine.Canvas::get_sortingOrder()", [](Object*) { return 7; });
        fakes->Add<int32_t(Object*)>("NuvroEngine.Canvas::get_sortingLayerID()", [](Object*) { return 11; });
        fakes->Add<int32_t(Object*)>("NuvroEngine.Canvas::get_renderOrder()", [](Object*) { return 3; });
        fakes->Add<Object*(Object*)>("NuvroEngine.Canvas::get_rootCanvas()", [](Object* self) { return self; });
        // Null until a test sets it, which is how a camera canvas without a camera comes about.
        fakes->Add<Object*(Object*)>("NuvroEngine.Canvas::get_worldCamera()", [this](Object*) { return worldCamera; });
        fakes->Add<bool(Object*)>("NuvroEngine.CanvasGroup::get_blocksRaycasts()", [this](Object* group) { return blocks[group]; });
        // The camera's screen is its 1000 x 1000 pixel rectangle; a world point's screen z
        // is its distance in front of the camera.
        fakes->Add<void(Object*, const Vector3f*, Vector3f*)>("NuvroEngine.Camera::ScreenToViewportPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Vector3&)",
                                                          [](Object*, const Vector3f* screen, Vector3f* viewport) {
                                                              // A pointer at (500, 500) becomes (0.5, 0.5), and x
                                                              // = 1001 would become 1.001, outside the view. The z
                                                              // is passed on unscaled.
                                                              const Vector3 point = *reinterpret_cast<const Vector3*>(screen);
                                                              *reinterpret_cast<Vector3*>(viewport) = Vector3{point.x / 1000, point.y / 1000, point.z};
                                                          });
        fakes->Add<void(Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::WorldToScreenPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](Object*, const Vector3f* world, int32_t, Vector3f* screen) {
                const Vector3 point = *reinterpret_cast<const Vector3*>(world);
                *reinterpret_cast<Vector3*>(screen) = Vector3{point.x, point.y, point.z + 10};
            });
        fakes->Add<void(int32_t*)>("NuvroEngine.Physics::get_defaultPhysicsScene_Injected(NuvroEngine.PhysicsScene&)", [](int32_t* scene) { *scene = 1; })
            .Static();
        fakes
            ->Add<Object*(const int32_t*, const ::Ray*, float, int32_t, int32_t)>(
                "NuvroEngine.Physics::Internal_RaycastAll_Injected(NuvroEngine.PhysicsScene&,NuvroEngine.Ray&,System.Single,System.Int32,"
                "NuvroEngine.QueryTriggerInteraction)",
                [this](const int32_t*, const ::Ray*, float distance, int32_t mask, int32_t) {
                    physicsCasts.push_back({distance, mask});
                    Ref<HitArray> made = ScriptRuntime::NewArray<NuvroEngine::RaycastHit>(static_cast<int32_t>(hitDistances.size()));
                    for (size_t i = 0; i < hitDistances.size(); ++i)
                        (*made.Get())[static_cast<int32_t>(i)].m_Distance = hitDistances[i];
                    return static_cast<Object*>(made.DetachFloating());
                })
            .Static();
    }
    // Takes things down from the users to what they use. Graphics are disabled while the fakes
    // still answer, then the registry and the physics cache are emptied, and the fixture's
    // references go before the base class ends. The registry is static and its entries hold
    // canvases and graphics, so skipping its reset would carry them over into the next test.
    void TearDown() override
    {
        for (const Ref<Graphic>& graphic : graphics)
            graphic->OnDisable();
        graphics.clear();
        GraphicRegistry::ResetForTests();
        PhysicsQueryCache::ResetForTests();
        fakes.reset();
        canvasObject = nullptr;
        canvas = nullptr;
        raycaster = nullptr;
        pointer = nullptr;
        results = nullptr;
        cameraObject = nullptr;
        camera = nullptr;
        UIEventTestFixture::TearDown();
    }

    // An enabled graphic under the canvas drawn at that depth, covering the rect around
    // its position.
    Ref<Graphic> AddGraphic(int32_t depth, Vector3 position = Vector3{500, 500, 0}, Rect rect = Rect{-50, -50, 100, 100},
                            Quaternion rotation = Quaternion{0, 0, 0, 1})
    {
        // The rectangle is relative to the position, so the default one covers 450 to 550 on both
        // axes and contains the pointer at (500, 500). The object becomes a child of the canvas's
        // object, where the graphic finds its canvas.
        Ref<GameObject> object = host->NewRectGameObject(rect, position, rotation, canvasObject.Get());
        Ref<NuvroEngine::CanvasRenderer> renderer = host->AddComponent<NuvroEngine::CanvasRenderer>(object.Get());
        depths[renderer.Get()] = depth;
        Ref<Graphic> graphic = host->AddComponent<Graphic>(object.Get());
        // Called by hand so that the graphic enters the registry under its canvas; the raycaster
        // would find nothing to test otherwise.
        graphic->OnEnable();
        graphics.push_back(graphic);
        return graphic;
    }
    // Lists the hit objects in result order for comparison in one step. A result without an object
    // gives null, which the placeholder in the ordering test relies on.
    std::vector<const Object*> HitObjects() const
    {
        std::vector<const Object*> objects;
        for (int32_t i = 0; i < results->Count(); ++i)
            objects.push_back((*results.Get())[i].m_GameObject.Get());
        return objects;
    }
    // Both settings are needed: render mode 1 with no world camera leaves the raycaster without an
    // event camera.
    void UseCameraCanvas()
    {
        host->canvasStates[canvas.Get()].renderMode = 1;
        worldCamera = camera.Get();
    }

    Ref<GameObject> canvasObject;
    Ref<NuvroEngine::Canvas> canvas;
    Ref<GraphicRaycaster> raycaster;
    Ref<PointerEventData> pointer;
    Ref<BaseRaycaster::ResultList> results;
    Ref<GameObject> cameraObject;
    Ref<NuvroEngine::Camera> camera;
    // A raw pointer that owns nothing; the camera member keeps the object alive while it is set.
    Object* worldCamera = nullptr;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    // Keyed by the graphic's renderer, as is culled; blocks is keyed by canvas group and
    // overrideSorting by canvas.
    std::map<const Object*, int32_t> depths;
    std::map<const Object*, bool> culled;
    std::map<const Object*, bool> blocks;
    std::map<const Object*, bool> overrideSorting;
    // The distance of each hit that a faked 3D cast returns, in this order; empty means that the
    // cast hits nothing.
    std::vector<float> hitDistances;
    struct PhysicsCast
    {
        float distance;
        int32_t mask;
    };
    std::vector<PhysicsCast> physicsCasts;
    std::vector<Ref<Graphic>> graphics;
};

TEST_F(GraphicRaycasterTest, DefaultsFormerNamesAndPriorities)
{
    EXPECT_TRUE(raycaster->ignoreReversedGraphics());
    EXPECT_EQ(GraphicRaycaster::BlockingObjects::None, raycaster->blockingObjects());
    EXPECT_EQ(-1, raycaster->blockingMask().mask);
    const struct
    {
        const char* field;
        const char* formerName;
    } formerNames[] = {{"m_IgnoreReversedGraphics", "ignoreReversedGraphics"}, {"m_BlockingObjects", "blockingObjects"}};
    // Looks each field up through the script metadata and reads the old name off its attribute.
    // The assertions stop the test before a missing field or attribute would be read.
    for (const auto& c : formerNames)
    {
        const ScriptRuntime::Field* field = ScriptRuntime::FindField(ScriptRuntime::ClassOf<GraphicRaycaster>(), c.field);
        ASSERT_NE(nullptr, field) << c.field;
        auto attributes = ScriptRuntime::GetFieldCustomAttributes(field, ScriptRuntime::ClassOf<NuvroEngine::Serialization::FormerlySerializedAsAttribute>());
        ASSERT_EQ(1u, attributes.size()) << c.field;
        EXPECT_EQ(c.formerName, static_cast<NuvroEngine::Serialization::FormerlySerializedAsAttribute*>(attributes[0].Get())->oldName()->ToUtf8());
    }

    // An overlay canvas orders by its sorting order and its root's render order and has
    // no camera; a camera canvas without a camera has none either, and orders last.
    EXPECT_EQ(7, raycaster->sortOrderPriority());
    EXPECT_EQ(3, raycaster->renderOrderPriority());
    EXPECT_EQ(nullptr, raycaster->eventCamera());
    // The world camera is still null here, so the change of mode alone takes the canvas from 7 and
    // 3 to the lowest integer in both orders.
    host->canvasStates[canvas.Get()].renderMode = 1;
    EXPECT_EQ(INT32_MIN, raycaster->sortOrderPriority());
    EXPECT_EQ(INT32_MIN, raycaster->renderOrderPriority());
    EXPECT_EQ(nullptr, raycaster->eventCamera());
    // A world canvas without a camera of its own casts with the main camera.
    host->canvasStates[canvas.Get()].renderMode = 2;
    host->mainCamera = Ref<Object>(camera.Get());
    EXPECT_EQ(camera.Get(), raycaster->eventCamera().Get());
}

// Six graphics go in and two come out: depth 9 lies elsewhere, -1 is not drawn, 8 is culled and 7
// is no raycast target, which leaves 5 and then 2. Three of the four left out have greater depths
// than those two, so a missing check would put a wrong object first.
TEST_F(GraphicRaycasterTest, GraphicsUnderThePointerComeHighestDepthFirstAfterTheListsEarlierResults)
{
    const Ref<Graphic> low = AddGraphic(2);
    const Ref<Graphic> high = AddGraphic(5);
    AddGraphic(9, Vector3{100, 100, 0}); // elsewhere
    AddGraphic(-1);                      // never drawn
    Ref<Graphic> culledGraphic = AddGraphic(8);
    culled[culledGraphic->canvasRenderer()] = true;
    Ref<Graphic> notATarget = AddGraphic(7);
    notATarget->set_raycastTarget(false);

    results->Add(RaycastResult{});
    raycaster->Raycast(pointer, results);
    ASSERT_EQ(3, results->Count());
    EXPECT_EQ((std::vector<const Object*>{nullptr, high->gameObject().Get(), low->gameObject().Get()}), HitObjects());
    for (int32_t i = 1; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const RaycastResult& result = (*results.Get())[i];
        // The index is the result's place in the whole list: the earlier result takes 0, so the
        // canvas's first hit gets 1.
        EXPECT_EQ(static_cast<float>(i), result.index);
        EXPECT_EQ(i == 1 ? 5 : 2, result.depth);
        EXPECT_EQ(0.0f, result.distance) << "an overlay canvas";
        EXPECT_EQ(11, result.sortingLayer);
        EXPECT_EQ(7, result.sortingOrder);
        EXPECT_EQ((Vector2{500, 500}), result.screenPosition);
        EXPECT_EQ(0, result.displayIndex);
        EXPECT_EQ(raycaster.Get(), static_cast<GraphicRaycaster*>(result.module.Get()));
    }
}

TEST_F(GraphicRaycasterTest, ThePointerMustBeOnTheCanvasesDisplayAndInsideTheViewport)
{
    // With 10000 pixels across, one pixel past the edge is 10001 / 10000 = 1.0001, so the cases
    // pin the bound closely.
    host->screenWidth = 10000;
    // Covers x from -10 to 10090 and y from -10 to 1090, so each pointer in the cases is over the
    // graphic and a miss can come only from the display or the viewport check.
    AddGraphic(1, Vector3{0, 0, 0}, Rect{-10, -10, 10100, 1100});
    const struct
    {
        Vector2 position;
        int32_t pointerDisplay;
        bool hit;
    } cases[] = {
        {{0, 500}, 0, true},
        {{10000, 500}, 0, true},
        {{10001, 500}, 0, false}, // viewport x 1.0001
        {{500, 500}, 1, false},   // on another display
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position.x);
        results->Clear();
        host->pointerDisplay = c.pointerDisplay;
        pointer->set_position(c.position);
        raycaster->Raycast(pointer, results);
        EXPECT_EQ(c.hit ? 1 : 0, results->Count());
    }
}

TEST_F(GraphicRaycasterTest, AReversedGraphicIsSkippedOnlyWhileReversedGraphicsAreIgnored)
{
    // A half turn about the y axis: the graphic faces the other way, yet its rectangle is
    // symmetric around the position and still lies under the pointer.
    AddGraphic(1, Vector3{500, 500, 0}, Rect{-50, -50, 100, 100}, Quaternion{0, 1, 0, 0});
    raycaster->Raycast(pointer, results);
    EXPECT_EQ(0, results->Count());
    raycaster->set_ignoreReversedGraphics(false);
    raycaster->Raycast(pointer, results);
    EXPECT_EQ(1, results->Count());
}

TEST_F(GraphicRaycasterTest, AGraphicsFilterGroupsDecideUpToAnOverrideSortingCanvas)
{
    Ref<Graphic> graphic = AddGraphic(1);
    Ref<NuvroEngine::CanvasGroup> outer = host->AddComponent<NuvroEngine::CanvasGroup>(canvasObject.Get());
    blocks[outer.Get()] = false;
    EXPECT_FALSE(graphic->Raycast(Vector2{500, 500}, nullptr)) << "a group that lets raycasts through above the graphic";
    Ref<NuvroEngine::CanvasGroup> own = host->AddComponent<NuvroEngine::CanvasGroup>(graphic->gameObject().Get());
    blocks[own.Get()] = true;
    // The second flag makes the group ignore those above it. The walk then ends at this blocking
    // group; with the flag off it goes on to the outer group, which lets raycasts through, and the
    // answer turns false.
    host->canvasGroupFlags[own.Get()] = {true, true};
    EXPECT_TRUE(graphic->Raycast(Vector2{500, 500}, nullptr)) << "a nearer group that ignores the groups above";
    host->canvasGroupFlags[own.Get()] = {true, false};
    EXPECT_FALSE(graphic->Raycast(Vector2{500, 500}, nullptr));
    // A canvas on the graphic's object that sorts itself ends the walk there.
    host->canvasGroupFlags[own.Get()] = {true, false};
    blocks[own.Get()] = true;
    Ref<NuvroEngine::Canvas> sorting = host->AddComponent<NuvroEngine::Canvas>(graphic->gameObject().Get());
    overrideSorting[sorting.Get()] = true;
    EXPECT_TRUE(graphic->Raycast(Vector2{500, 500}, nullptr)) << "the group above the sorting canvas is not asked";
    overrideSorting[sorting.Get()] = false;
    EXPECT_FALSE(graphic->Raycast(Vector2{500, 500}, nullptr));
    host->SetEnabled(graphic.Get(), false);
    // With both groups blocking, being disabled is the one reason left for a refusal.
    blocks[outer.Get()] = true;
    EXPECT_FALSE(graphic->Raycast(Vector2{500, 500}, nullptr)) << "a disabled graphic";
}

TEST_F(GraphicRaycasterTest, ANearerPhysicsHitBlocksACameraCanvasesGraphicButNeverAnOverlays)
{
    // At z = 0 the graphic is 10 from the camera, so a hit at 5 blocks it and hits at 20 or 50 do
    // not.
    AddGraphic(1);
    // The nearer of the hits is the second: blocking takes the nearest, wherever it lies.
    hitDistances = {50, 5};
    const struct
    {
        int32_t renderMode;
        GraphicRaycaster::BlockingObjects blocking;
        bool hit;
        // How many 3D casts the raycaster should ask for, so that a case where nothing can block
        // also shows that no query was spent.
        size_t physicsCasts;
    } cases[] = {
        {1, GraphicRaycaster::BlockingObjects::None, true, 0},
        {1, GraphicRaycaster::BlockingObjects::ThreeD, false, 1},
        {1, GraphicRaycaster::BlockingObjects::All, false, 1},
        {1, GraphicRaycaster::BlockingObjects::TwoD, true, 0}, // no 2D physics in this program
        {0, GraphicRaycaster::BlockingObjects::All, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.blocking));
        results->Clear();
        physicsCasts.clear();
        host->canvasStates[canvas.Get()].renderMode = c.renderMode;
        worldCamera = c.renderMode == 1 ? camera.Get() : nullptr;
        raycaster->set_blockingObjects(c.blocking);
        raycaster->Raycast(pointer, results);
        EXPECT_EQ(c.hit ? 1 : 0, results->Count());
        EXPECT_EQ(c.physicsCasts, physicsCasts.size());
        if (c.hit && c.renderMode == 1)
        {
            EXPECT_FLOAT_EQ(10.0f, (*results.Get())[0].distance) << "from the camera to the graphic's plane";
        }
    }

    // A farther hit blocks nothing; the cast reaches the far clip plane within the mask.
    UseCameraCanvas();
    raycaster->set_blockingObjects(GraphicRaycaster::BlockingObjects::ThreeD);
    // Bits 4 and 5; the recorded mask below shows that the value reaches the cast unchanged.
    raycaster->set_blockingMask(NuvroEngine::LayerMask{0x30});
    hitDistances = {50, 20};
    results->Clear();
    physicsCasts.clear();
    raycaster->Raycast(pointer, results);
    EXPECT_EQ(1, results->Count());
    ASSERT_EQ(1u, physicsCasts.size());
    EXPECT_FLOAT_EQ(999.7f, physicsCasts[0].distance);
    EXPECT_EQ(0x30, physicsCasts[0].mask);
}
} // namespace
