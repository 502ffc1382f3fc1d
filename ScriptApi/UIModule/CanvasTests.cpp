// The script canvas classes over the engine's canvas calls: inherited canvas values read and
// set through a nested canvas, canvas groups, canvas renderer state and its errors, the
// rect transform helpers and calls whose component is gone or of another type.

#include "ScriptApi/UIModule/Canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Modules/UI/Bindings/UIBindings.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/UITestFixture.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/TransformScriptCalls.h"
#include "Runtime/Transform/Bindings/RectTransformBindings.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
namespace Script = NuvroEngine;
using ScriptRuntime::Ref;

// Gives each test a running script runtime on top of the native UI fixture. A test builds native
// canvas objects through the base class, wraps them with ScriptOf, then calls the script side and
// checks the result on either side. Wrappers and materials made on the way stay in the two vectors
// until TearDown, so tests can hold plain pointers to them. The will-render tests further down
// also share a static call list and the static canvas event, so they reset both before they end.
class CanvasScriptTest : public UITest
{
protected:
    // The internal calls are registered after the domain starts because a registration does not
    // outlast a Shutdown. A domain started without this last step raises MissingMethodException on
    // the first canvas call.
    void SetUp() override
    {
        UITest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Canvas script tests");
        RegisterUIInternalCalls();
    }
    // Undoes SetUp from the top down: script references first, then native materials, then the
    // runtime, its hooks and the base fixture.
    void TearDown() override
    {
        // These references point to objects of the script runtime, so they have to go while it is
        // still running.
        m_Wrappers.clear();
        for (::Material* material : m_Materials)
            Object::DestroyPersistentAware(material);
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        UITest::TearDown();
    }
    // Returns a plain pointer that stays valid until m_Wrappers is cleared. A null native object
    // is allowed and gives a wrapper whose calls raise NullReferenceException.
    template<typename Wrapper>
    Wrapper* ScriptOf(::Object* native)
    {
        // The wrapper alone, as the engine makes one for an object it already has.
        Ref<Wrapper> wrapper(static_cast<Wrapper*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<Wrapper>())));
        Scripting::ConnectScriptingWrapper(wrapper.Get(), native);
        // The local reference ends with this function; this second one keeps the wrapper alive for
        // the caller.
        m_Wrappers.push_back(Ref<ScriptRuntime::Object>(wrapper.Get()));
        return wrapper.Get();
    }
    // Adds the native material class to those of the base fixture, for the materials that
    // MakeMaterial creates.
    void RegisterMoreTestClasses() override
    {
        UITest::RegisterMoreTestClasses();
        RegisterMaterialClass();
    }
    // A material without a shader: the slots only keep it.
    Script::Material* MakeMaterial(const char* name)
    {
        ::Material* material = NewObject<::Material>();
        material->SetName(name);
        // Recorded so that TearDown destroys the native material; dropping the script wrapper is a
        // separate step there.
        m_Materials.push_back(material);
        return ScriptOf<Script::Material>(material);
    }
    // Native materials from MakeMaterial, destroyed in TearDown before the runtime shuts down.
    std::vector<::Material*> m_Materials;
    // The references that keep the wrappers of ScriptOf alive. A test that restarts the runtime
    // itself must clear this list first.
    std::vector<Ref<ScriptRuntime::Object>> m_Wrappers;
};

// Checks which values a nested canvas shares with its root and which become its own once it
// overrides sorting.
TEST_F(CanvasScriptTest, ANestedCanvasReadsAndSetsItsRootsValuesAndSortsOnlyWhenItOverrides)
{
    // No camera is assigned to this root, which is why the render mode read further down is
    // overlay and not camera.
    UI::Canvas* root = MakeCanvas("root", UI::kScreenSpaceCamera);
    UI::Canvas* nested = MakeCanvas("nested", UI::kScreenSpaceCamera, root->GetGameObject());
    Script::Canvas* rootScript = ScriptOf<Script::Canvas>(root);
    Script::Canvas* nestedScript = ScriptOf<Script::Canvas>(nested);

    EXPECT_FALSE(nestedScript->isRootCanvas());
    // Compares addresses: the getter must hand back the wrapper already connected to the root, not
    // a second one for the same canvas.
    EXPECT_EQ(nestedScript->rootCanvas().Get(), rootScript);
    EXPECT_EQ(nestedScript->renderMode(), Script::RenderMode::ScreenSpaceOverlay) << "a camera-mode root without a camera";
    EXPECT_EQ(nestedScript->worldCamera().Get(), nullptr);

    // A set through the nested canvas lands on the root. Zero is raised to the lower limit of
    // 0.0001, while 2 passes unchanged.
    nestedScript->set_scaleFactor(0.0f);
    EXPECT_FLOAT_EQ(root->GetScaleFactor(), 0.0001f);
    EXPECT_FLOAT_EQ(rootScript->scaleFactor(), 0.0001f);
    nestedScript->set_scaleFactor(2.0f);
    EXPECT_FLOAT_EQ(rootScript->scaleFactor(), 2.0f);

    // The order is kept as a signed 16-bit number, so 40000 wraps to 40000 - 65536 = -25536.
    rootScript->set_sortingOrder(40000);
    EXPECT_EQ(rootScript->sortingOrder(), -25536);
    nestedScript->set_sortingOrder(7);
    EXPECT_EQ(nestedScript->sortingOrder(), -25536) << "a nested canvas without its own sorting keeps its root's order";
    // The order is set again after the override is on, so the expected 7 does not depend on what
    // became of the earlier set.
    nestedScript->set_overrideSorting(true);
    nestedScript->set_sortingOrder(7);
    EXPECT_TRUE(nestedScript->overrideSorting());
    EXPECT_EQ(nestedScript->sortingOrder(), 7);

    root->SetRenderMode(UI::kWorldSpace);
    rootScript->set_sortingLayerID(12345);
    EXPECT_EQ(rootScript->sortingLayerID(), 0) << "a layer the tag manager does not know";

    // Read back from the native canvas, so the script enum value has to arrive as the matching
    // engine flag.
    nestedScript->set_additionalShaderChannels(Script::AdditionalCanvasShaderChannels::Normal);
    EXPECT_EQ(nested->GetAdditionalShaderChannels(), UI::kCanvasShaderChannelNormal);
    const Script::Rect pixels = rootScript->pixelRect();
    EXPECT_EQ(pixels.width, 800.0f);
    EXPECT_EQ(pixels.height, 600.0f);
}

TEST_F(CanvasScriptTest, AGroupClampsItsAlphaAndARendererKeepsItsColourClipAndMaterialSlots)
{
    UI::Canvas* canvas = MakeCanvas("canvas");
    UI::CanvasGroup* group = Add<UI::CanvasGroup>(canvas->GetGameObject());
    Script::CanvasGroup* groupScript = ScriptOf<Script::CanvasGroup>(group);
    struct Case
    {
        float set;
        float read;
    };
    // Values outside 0 to 1 move to the nearer end: 2 reads as 1 and -1 as 0. 0.25 is inside the
    // range and stays as it is.
    for (const Case& c : {Case{2.0f, 1.0f}, Case{-1.0f, 0.0f}, Case{0.25f, 0.25f}})
    {
        groupScript->set_alpha(c.set);
        EXPECT_EQ(groupScript->alpha(), c.read) << c.set;
    }
    EXPECT_TRUE(groupScript->interactable());
    EXPECT_TRUE(groupScript->blocksRaycasts());
    EXPECT_FALSE(groupScript->ignoreParentGroups());

    UI::CanvasRenderer* renderer = MakeRenderer("element", canvas->GetGameObject());
    Script::CanvasRenderer* script = ScriptOf<Script::CanvasRenderer>(renderer);
    EXPECT_EQ(script->absoluteDepth(), -1) << "before the canvas is built";
    script->SetColor(Script::Color{0.5f, 0.25f, 1.0f, 0.75f});
    const Script::Color color = script->GetColor();
    EXPECT_EQ(color.r, 0.5f);
    EXPECT_EQ(color.g, 0.25f);
    EXPECT_EQ(color.a, 0.75f);
    // Only the alpha may change: the blue of 1 set above must still be there beside the new alpha
    // of 0.5.
    script->SetAlpha(0.5f);
    EXPECT_EQ(renderer->GetColor().a, 0.5f);
    EXPECT_EQ(renderer->GetColor().b, 1.0f);

    // The four numbers are x, y, width and height, in the same order as in the native rectangle
    // compared below.
    script->EnableRectClipping(Script::Rect{1, 2, 30, 40});
    EXPECT_TRUE(renderer->HasRectClipping());
    EXPECT_EQ(renderer->GetClipRect(), Rectf(1, 2, 30, 40));
    script->DisableRectClipping();
    EXPECT_FALSE(renderer->HasRectClipping());

    // Two slots are opened but only slot 1 is filled, so slot 0 is valid and still reads as null.
    script->set_materialCount(2);
    Script::Material* first = MakeMaterial("first");
    script->SetMaterial(first, 1);
    {
        // Both calls miss: -1 is below the first slot, and pop slot 0 does not exist because no
        // pop material count was set. Each logs the same message, hence the count of 2.
        LogCapture log;
        script->SetMaterial(first, -1);
        script->SetPopMaterial(first, 0);
        EXPECT_EQ(log.Count("Failed setting material. Index is out of bounds."), 2);
    }
    EXPECT_EQ(script->GetMaterial(-1).Get(), nullptr);
    EXPECT_EQ(script->GetMaterial(0).Get(), nullptr);
    // The material comes back as the very wrapper that was set, compared by address through the
    // common base class.
    EXPECT_EQ(static_cast<ScriptRuntime::Object*>(script->GetMaterial(1).Get()), static_cast<ScriptRuntime::Object*>(first));
    EXPECT_EQ(script->materialCount(), 2);

    // Clearing puts the colour back to opaque white and drops the material slots, so the count
    // goes from 2 to 0.
    script->Clear();
    const Script::Color cleared = script->GetColor();
    EXPECT_EQ(cleared.r, 1.0f);
    EXPECT_EQ(cleared.a, 1.0f);
    EXPECT_EQ(script->materialCount(), 0);
    script->set_cull(true);
    EXPECT_TRUE(script->cull());
}

// Covers three kinds of missing input: null arguments to the static helpers, a wrapper without a
// native object, and a wrapper of the wrong component type.
TEST_F(CanvasScriptTest, TheRectHelpersAnswerMissingObjectsAndCallsWithoutTheirComponentRaise)
{
    UI::Canvas* canvas = MakeCanvas("canvas");
    GameObject* element = MakeUIObject("element", canvas->GetGameObject());
    element->Activate();
    // The expected hits fit a rect centred on the origin: a width of 100 reaches from -50 to 50,
    // so x = 0 is inside and x = 60 is outside.
    RectOf(element)->SetSizeDelta(Vector2f(100, 50));
    Script::RectTransform* rect = ScriptOf<Script::RectTransform>(RectOf(element));

    EXPECT_FALSE(Script::RectTransformUtility::RectangleContainsScreenPoint(nullptr, Script::Vector2{0, 0}));
    EXPECT_TRUE(Script::RectTransformUtility::RectangleContainsScreenPoint(rect, Script::Vector2{0, 0}));
    EXPECT_FALSE(Script::RectTransformUtility::RectangleContainsScreenPoint(rect, Script::Vector2{60, 0}));
    // Null arguments do not raise here: the rect helper answers with a zero rect and the point
    // helper returns the point it was given.
    const Script::Rect none = Script::RectTransformUtility::PixelAdjustRect(nullptr, nullptr);
    EXPECT_EQ(none.width, 0.0f);
    const Script::Vector2 point = Script::RectTransformUtility::PixelAdjustPoint(Script::Vector2{1.4f, 2.6f}, nullptr, nullptr);
    EXPECT_EQ(point.x, 1.4f) << "unchanged without a canvas";

    // A wrapper whose object is gone holds no native pointer.
    Script::CanvasRenderer* script = ScriptOf<Script::CanvasRenderer>(nullptr);
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { script->Clear(); }), "System.NullReferenceException");
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { (void)script->GetColor(); }), "System.NullReferenceException");
    // A canvas call on the wrapper of a canvas group, as a script could only make it through the call itself.
    ScriptRuntime::InternalCall<float(ScriptRuntime::Object*)> scaleFactor("NuvroEngine.Canvas::get_scaleFactor()");
    // This wrapper does have a native object, but a canvas group instead of a canvas.
    Script::CanvasGroup* group = ScriptOf<Script::CanvasGroup>(Add<UI::CanvasGroup>(canvas->GetGameObject()));
    // A component of another type is treated like a missing one: the call raises and does not read
    // the group as a canvas.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { (void)scaleFactor(group); }), "System.NullReferenceException");
}

// Covers the group's raycast answer, which follows its blocking flag, and the SetMaterial form
// that takes a texture.
TEST_F(CanvasScriptTest, TheGroupsRaycastTestIsItsBlockingAndTheTextureSetterOpensOneSlot)
{
    UI::Canvas* canvas = MakeCanvas("canvas");
    UI::CanvasGroup* group = Add<UI::CanvasGroup>(canvas->GetGameObject());
    Script::CanvasGroup* groupScript = ScriptOf<Script::CanvasGroup>(group);
    EXPECT_TRUE(groupScript->IsRaycastLocationValid(Script::Vector2{5, 5}, nullptr));

    UI::CanvasRenderer* renderer = MakeRenderer("element", canvas->GetGameObject());
    Script::CanvasRenderer* script = ScriptOf<Script::CanvasRenderer>(renderer);
    Script::Material* material = MakeMaterial("material");
    // With no slots the call opens exactly one, 0 to 1; with three slots it fills slot 0 and
    // leaves the count at 3.
    const struct
    {
        int32_t before;
        int32_t after;
    } cases[] = {{0, 1}, {3, 3}};
    for (const auto& c : cases)
    {
        // Slots left from the previous round would change the result, so every round sets its own
        // starting count.
        script->set_materialCount(c.before);
        // The typed null selects the overload with a texture, not the one with a slot index.
        script->SetMaterial(material, static_cast<Script::Texture*>(nullptr));
        EXPECT_EQ(c.after, script->materialCount()) << c.before;
        EXPECT_EQ(static_cast<ScriptRuntime::Object*>(script->GetMaterial(0).Get()), static_cast<ScriptRuntime::Object*>(material)) << c.before;
    }
    // Without a subscriber the canvas update now does nothing.
    Script::Canvas::UpdateCanvasesNow();
}

// Follows a screen point from the ray it makes to the place where that ray meets the rect's plane,
// then moves the plane so that it is missed.
TEST_F(CanvasScriptTest, ScreenPointsMeetTheRectsPlaneOrNot)
{
    // Without a camera the point becomes the ray's x and y. The start lies at z = -100 and the
    // direction is +z.
    const Script::Ray ray = Script::RectTransformUtility::ScreenPointToRay(nullptr, Script::Vector2{10, 20});
    EXPECT_EQ(10.0f, ray.m_Origin.x);
    EXPECT_EQ(20.0f, ray.m_Origin.y);
    EXPECT_EQ(-100.0f, ray.m_Origin.z);
    EXPECT_EQ(1.0f, ray.m_Direction.z);

    // SetUp registers the UI calls only; placing a point on the rect's plane also needs the
    // transform calls.
    RegisterTransformInternalCalls();
    UI::Canvas* canvas = MakeCanvas("canvas");
    GameObject* element = MakeUIObject("element", canvas->GetGameObject());
    element->Activate();
    RectOf(element)->SetSizeDelta(Vector2f(100, 50));
    Script::RectTransform* rect = ScriptOf<Script::RectTransform>(RectOf(element));
    // Starts at 7, 7, a value that neither outcome gives, so that a call that leaves the output
    // untouched is noticed.
    Script::Vector2 local{7, 7};
    EXPECT_TRUE(Script::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Script::Vector2{10, 20}, nullptr, &local));
    // The local x is measured from the element's own position, so that position is taken off the
    // screen x of 10.
    EXPECT_FLOAT_EQ(10.0f - RectOf(element)->GetPosition().x, local.x);

    // Turned to face away, with its plane behind the ray's start.
    RectOf(element)->SetPosition(Vector3f(0, 0, -200));
    // The plane is now at z = -200, while the ray starts at z = -100 and runs towards +z, so they
    // never meet. The output must be overwritten with zero, not left at 7, 7.
    local = Script::Vector2{7, 7};
    EXPECT_FALSE(Script::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Script::Vector2{10, 20}, nullptr, &local));
    EXPECT_EQ(0.0f, local.x);
    EXPECT_EQ(0.0f, local.y);
    Script::Vector3 world{};
    // Unlike RectangleContainsScreenPoint, which answers false for a null rect, this call raises.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { Script::RectTransformUtility::ScreenPointToWorldPointInRectangle(nullptr, Script::Vector2{0, 0}, nullptr, &world); }),
              "System.NullReferenceException");
}
} // namespace

namespace
{
template<typename T>
using ScriptList = System::Collections::Generic::List<T>;

// Builds a list with a chosen capacity, so that a test can decide whether a later fill finds its
// item array long enough. The capacity is set before the items are added and should be at least
// their number, or the list grows past it.
template<typename T>
Ref<ScriptList<T>> ListOf(std::initializer_list<T> items, int32_t capacity)
{
    Ref<ScriptList<T>> list = ScriptRuntime::New<ScriptList<T>>();
    list->set_Capacity(capacity);
    for (const T& item : items)
        list->Add(item);
    return list;
}

// Derives the fields from x so that each vertex can be recognised in every channel: Vertex(3, 40)
// has position (3, 6, 0), red 40 and uv0 (0.3, 1). The other fields keep the values of the default
// vertex.
Script::UIVertex Vertex(float x, uint8_t red)
{
    Script::UIVertex vertex = Script::UIVertex::defaultVertex();
    vertex.position = Script::Vector3{x, 2 * x, 0};
    vertex.color = Script::Color32{red, 0, 0, 255};
    vertex.uv0 = Script::Vector2{x / 10, 1};
    return vertex;
}

// Splits four vertices into channel lists, checks how the lists' storage is treated, then rebuilds
// vertices from those lists through indices.
TEST_F(CanvasScriptTest, VertexStreamsSplitIntoTheirChannelsAndAreBuiltAgainByIndex)
{
    Ref<ScriptList<Script::UIVertex>> vertices = ListOf({Vertex(0, 10), Vertex(1, 20), Vertex(2, 30), Vertex(3, 40)}, 4);
    Ref<ScriptList<Script::Vector3>> positions = ListOf<Script::Vector3>({}, 0);
    Ref<ScriptList<Script::Color32>> colors = ListOf<Script::Color32>({}, 8);
    Ref<ScriptList<Script::Vector2>> uv0 = ListOf<Script::Vector2>({}, 0);
    Ref<ScriptList<Script::Vector2>> uv1 = ListOf<Script::Vector2>({}, 0);
    Ref<ScriptList<Script::Vector2>> uv2 = ListOf<Script::Vector2>({}, 0);
    Ref<ScriptList<Script::Vector2>> uv3 = ListOf<Script::Vector2>({}, 0);
    Ref<ScriptList<Script::Vector3>> normals = ListOf<Script::Vector3>({}, 0);
    Ref<ScriptList<Script::Vector4>> tangents = ListOf<Script::Vector4>({}, 0);
    // Starts with one item and room for one, so the fill has to replace both the old 9 and the
    // array that held it.
    Ref<ScriptList<int32_t>> indices = ListOf<int32_t>({9}, 1);
    const int32_t indicesVersion = indices->_version;
    // The colour list has room for 8, more than the 4 needed. The address of its array is kept to
    // show that the fill reuses it.
    ScriptRuntime::Object* oldColorItems = colors->_items.Get();

    Script::CanvasRenderer::SplitUIVertexStreams(vertices, positions, colors, uv0, uv1, uv2, uv3, normals, tangents, indices);
    ASSERT_EQ(indices->Count(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ((*indices)[i], i);
    EXPECT_EQ(indices->Capacity(), 4) << "a shorter item array is replaced by one of exactly the count";
    // The whole fill counts as one change, not one per item. Enumerators of a list compare this
    // number to notice that it was modified.
    EXPECT_EQ(indices->_version, indicesVersion + 1);
    EXPECT_EQ(colors->_items.Get(), oldColorItems) << "a long enough item array is kept";
    ASSERT_EQ(positions->Count(), 4);
    EXPECT_EQ((*positions)[3].y, 6.0f);
    EXPECT_EQ((*colors)[2].r, 30);
    EXPECT_EQ((*uv0)[1].x, 0.1f);
    // Vertex does not set normals or tangents, so these values come from the default vertex.
    EXPECT_EQ((*normals)[0].z, -1.0f);
    EXPECT_EQ((*tangents)[0].w, -1.0f);

    Ref<ScriptList<Script::UIVertex>> rebuilt = ListOf<Script::UIVertex>({}, 0);
    // The streams hold four entries, so 3 and 0 pick the last and the first vertex, and 7 lies
    // past the end.
    Script::CanvasRenderer::CreateUIVertexStream(rebuilt, positions, colors, uv0, uv1, uv2, uv3, normals, tangents, ListOf<int32_t>({3, 0, 7}, 3));
    ASSERT_EQ(rebuilt->Count(), 3);
    EXPECT_EQ((*rebuilt)[0].position.x, 3.0f);
    EXPECT_EQ((*rebuilt)[0].color.r, 40);
    EXPECT_EQ((*rebuilt)[1].uv0.y, 1.0f);
    EXPECT_EQ((*rebuilt)[2].position.x, 0.0f) << "an index past the streams reads their zero values";
    // A missing entry reads as plain zero, not as the default vertex, so even the alpha is 0.
    EXPECT_EQ((*rebuilt)[2].color.a, 0);

    // Arguments that are not lists are read as empty and left alone.
    Script::CanvasRenderer::SplitIndicesStreamsInternal(nullptr, indices.Get());
    // Null vertices count as an empty list, so the four indices from before are cleared. The call
    // after this one only has to return without raising.
    EXPECT_EQ(indices->Count(), 0);
    Script::CanvasRenderer::SplitIndicesStreamsInternal(vertices.Get(), nullptr);
}

// Uses the form without an index list: each of the eight channels must receive one entry per
// vertex.
TEST_F(CanvasScriptTest, AppendedVertexStreamsFillTheEightChannelListsAndMakeNoIndices)
{
    Ref<ScriptList<Script::UIVertex>> vertices = ListOf({Vertex(1, 20), Vertex(4, 50)}, 2);
    Ref<ScriptList<Script::Vector3>> positions = ListOf<Script::Vector3>({}, 0);
    Ref<ScriptList<Script::Color32>> colors = ListOf<Script::Color32>({}, 0);
    Ref<ScriptList<Script::Vector2>> uv0 = ListOf<Script::Vector2>({}, 0);
    Ref<ScriptList<Script::Vector2>> uv1 = ListOf<Script::Vector2>({}, 0);
    Ref<ScriptList<Script::Vector2>> uv2 = ListOf<Script::Vector2>({}, 0);
    Ref<ScriptList<Script::Vector2>> uv3 = ListOf<Script::Vector2>({}, 0);
    Ref<ScriptList<Script::Vector3>> normals = ListOf<Script::Vector3>({}, 0);
    Ref<ScriptList<Script::Vector4>> tangents = ListOf<Script::Vector4>({}, 0);

    Script::CanvasRenderer::AppendUIVertexStreams(vertices, positions, colors, uv0, uv1, uv2, uv3, normals, tangents);
    for (int32_t count : {positions->Count(), colors->Count(), uv0->Count(), uv1->Count(), uv2->Count(), uv3->Count(), normals->Count(), tangents->Count()})
        EXPECT_EQ(2, count);
    // The second vertex was made with x = 4, which gives y = 2 * 4 = 8 and u = 4 / 10 = 0.4.
    EXPECT_EQ(8.0f, (*positions)[1].y);
    EXPECT_EQ(50, (*colors)[1].r);
    EXPECT_EQ(0.4f, (*uv0)[1].x);
    EXPECT_EQ(2, vertices->Count()) << "the vertices stay as they were";
}

// Mirrors the same layout twice on the horizontal axis, once with its positioning and once with
// the pivot alone.
TEST_F(CanvasScriptTest, MirroringALayoutFlipsPivotAnchorsAndPositionOrThePivotAlone)
{
    RegisterTransformInternalCalls();
    RegisterRectTransformInternalCalls();
    UI::Canvas* canvas = MakeCanvas("canvas");
    GameObject* element = MakeUIObject("element", canvas->GetGameObject());
    element->Activate();
    Script::RectTransform* rect = ScriptOf<Script::RectTransform>(RectOf(element));
    // Mirroring turns each anchor x into 1 - x and swaps the two, so the minimum stays below the
    // maximum: 0.1 and 0.3 become 0.7 and 0.9. The position changes sign from 5 to -5. Keeping the
    // positioning leaves all of these as they were.
    const struct
    {
        bool keepPositioning;
        Script::Vector2 anchorMin, anchorMax, position;
    } cases[] = {
        {false, {0.7f, 0}, {0.9f, 1}, {-5, 7}},
        {true, {0.1f, 0}, {0.3f, 1}, {5, 7}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keepPositioning);
        // The previous round has already mirrored this rect transform, so every value is set again
        // before the call.
        rect->set_pivot(Script::Vector2{0.2f, 0.5f});
        rect->set_anchorMin(Script::Vector2{0.1f, 0});
        rect->set_anchorMax(Script::Vector2{0.3f, 1});
        rect->set_anchoredPosition(Script::Vector2{5, 7});
        Script::RectTransformUtility::MirrorLayoutOnAxis(rect, 0, c.keepPositioning, false);
        // The pivot goes from 0.2 to 1 - 0.2 = 0.8 in both cases; its y belongs to the other axis
        // and stays.
        EXPECT_FLOAT_EQ(0.8f, rect->pivot().x);
        EXPECT_FLOAT_EQ(0.5f, rect->pivot().y);
        EXPECT_FLOAT_EQ(c.anchorMin.x, rect->anchorMin().x);
        EXPECT_FLOAT_EQ(c.anchorMin.y, rect->anchorMin().y);
        EXPECT_FLOAT_EQ(c.anchorMax.x, rect->anchorMax().x);
        EXPECT_FLOAT_EQ(c.anchorMax.y, rect->anchorMax().y);
        EXPECT_FLOAT_EQ(c.position.x, rect->anchoredPosition().x);
        EXPECT_FLOAT_EQ(c.position.y, rect->anchoredPosition().y);
    }
}

// The class and message of what the call raised.
std::string CanvasErrorOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        auto* thrown = static_cast<System::Exception*>(exception.GetException());
        // The class name is read from the thrown object itself, so the text names its actual type.
        return ScriptRuntime::GetObjectClass(thrown)->FullName() + ": " + (System::String::Utf8Of(thrown->m_Message));
    }
    // Nothing was raised: the empty text cannot match an expected error.
    return "";
}

TEST_F(CanvasScriptTest, ACallTheEngineNeverRegisteredRaisesTheMissingMethodErrorNamingIt)
{
    // A runtime started again without the canvas module's calls.
    m_Wrappers.clear();
    ScriptRuntime::Shutdown();
    ScriptRuntime::InitializeDomain("Canvas script tests without calls");
    // Made directly and held by a local reference, which ends with the test body, before TearDown
    // shuts down this second runtime. It has no native object, yet the missing call must be
    // reported first, not a null reference.
    Ref<Script::CanvasGroup> group(static_cast<Script::CanvasGroup*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<Script::CanvasGroup>())));
    EXPECT_EQ("System.MissingMethodException: NuvroEngine.CanvasGroup::get_alpha()", CanvasErrorOf([&] { (void)group->alpha(); }));
    // The second call guards against a failed lookup being remembered as if it had found
    // something.
    EXPECT_EQ("System.MissingMethodException: NuvroEngine.CanvasGroup::get_alpha()", CanvasErrorOf([&] { (void)group->alpha(); })) << "on every call";
}

// The list lives as long as the process and is shared by the tests below, so each one leaves it
// empty.
std::vector<int>& WillRenderCalls()
{
    static std::vector<int> calls;
    return calls;
}
void FirstWillRender() { WillRenderCalls().push_back(1); }
// Records its number before raising, so the list shows that it ran even though it failed.
void FailingWillRender()
{
    WillRenderCalls().push_back(2);
    ScriptRuntime::Raise(ScriptRuntime::CreateCorlibException("System", "InvalidOperationException", "will-render failed").Get());
}
void LastWillRender() { WillRenderCalls().push_back(3); }

// Sends the event once from the native side with a failing callback in the middle, then once from
// the script side with that callback removed.
TEST_F(CanvasScriptTest, TheCanvasUpdateRunsTheWillRenderCallbacksInOrderUntilOneFails)
{
    using Callback = Script::Canvas::WillRenderCanvases;
    Script::Canvas::add_willRenderCanvases(Callback(&FirstWillRender));
    Script::Canvas::add_willRenderCanvases(Callback(&FailingWillRender));
    Script::Canvas::add_willRenderCanvases(Callback(&LastWillRender));
    {
        LogCapture log;
        // This goes through the engine, which catches and logs the script error, so the test
        // carries on. The third callback is skipped, which leaves 1 and 2 in the list.
        UI::SendWillRenderCanvases();
        EXPECT_TRUE(log.Contains("will-render failed")) << "the engine logs what left the script side";
    }
    EXPECT_EQ((std::vector<int>{1, 2}), WillRenderCalls());

    WillRenderCalls().clear();
    // The delegate made here is a new one; it matches the added one because it wraps the same
    // function.
    Script::Canvas::remove_willRenderCanvases(Callback(&FailingWillRender));
    Script::Canvas::UpdateCanvasesNow();
    EXPECT_EQ((std::vector<int>{1, 3}), WillRenderCalls());
    // The event is static, so callbacks left in it would also run in later tests. The send that
    // follows shows that it is empty.
    Script::Canvas::ResetWillRenderCanvases();
    WillRenderCalls().clear();
    UI::SendWillRenderCanvases();
    EXPECT_TRUE(WillRenderCalls().empty());
}
} // namespace

namespace
{
// The will-render step recolours a renderer, as a graphic rebuild does.
UI::CanvasRenderer*& RecolouredRenderer()
{
    // The callback is a plain function that takes no arguments, so the test hands it the renderer
    // through this static pointer.
    static UI::CanvasRenderer* renderer = nullptr;
    return renderer;
}
// Needs the renderer pointer to be set before any send, as it is used without a check.
void RecolourOnWillRender()
{
    WillRenderCalls().push_back(7);
    RecolouredRenderer()->SetColor(ColorRGBAf(0, 0, 1, 1));
}

// Shows by colour and by number of builds that a forced update runs the callbacks first and builds
// afterwards, while a plain send only runs the callbacks.
TEST_F(CanvasScriptTest, AForcedCanvasUpdateRebuildsTheBatchesAfterTheWillRenderCallbacks)
{
    UI::Canvas* canvas = MakeCanvas("canvas");
    RecolouredRenderer() = MakeRenderer("renderer", canvas->GetGameObject());
    // One ordinary frame first, so that the initial build is already in the count taken below.
    RunCanvasFrame();
    const size_t built = m_Builder.CallsFor(canvas).size();
    WillRenderCalls().clear();
    Script::Canvas::add_willRenderCanvases(Script::Canvas::WillRenderCanvases(&RecolourOnWillRender));

    Script::Canvas::UpdateCanvasesNow();
    EXPECT_EQ((std::vector<int>{7}), WillRenderCalls());
    EXPECT_EQ(built, m_Builder.CallsFor(canvas).size()) << "the will-render send alone builds no batches";

    // Red is set just before the update and the callback turns it blue. A build made ahead of the
    // callbacks would therefore show red.
    RecolouredRenderer()->SetColor(ColorRGBAf(1, 0, 0, 1));
    Script::Canvas::ForceUpdateCanvases();
    EXPECT_EQ((std::vector<int>{7, 7}), WillRenderCalls());
    const auto calls = m_Builder.CallsFor(canvas);
    // Stops the test on a mismatch, so the last build is only read once the new one is known to
    // exist.
    ASSERT_EQ(built + 1, calls.size()) << "the forced update builds the changed canvas at once";
    EXPECT_EQ(1.0f, calls.back()->entries[0].color.b) << "with what the callbacks changed";
    EXPECT_EQ(0.0f, calls.back()->entries[0].color.r);

    // Removes the callback before the pointer is cleared, so no later send can run it with a null
    // renderer.
    Script::Canvas::ResetWillRenderCanvases();
    WillRenderCalls().clear();
    RecolouredRenderer() = nullptr;
}
} // namespace
