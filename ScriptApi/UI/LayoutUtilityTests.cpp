// The sizes layout reads off a rect (priority, largest answer, no opinion, preferred not
// below minimum), the layout element component's settings and dirty marks, and the two
// fitters: content size through the frame's canvas update, aspect ratio at once.

#include "ScriptApi/UI/LayoutUtility.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/AspectRatioFitter.h"
#include "ScriptApi/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UI/ContentSizeFitter.h"
#include "ScriptApi/UI/Controls/ScrollRect.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UI/LayoutElement.h"
#include "ScriptApi/UI/LayoutRebuilder.h"
#include "ScriptApi/UI/RecordingLayoutRebuildRequests.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
using NuvroEngine::GameObject;
using NuvroEngine::RectTransform;
using NuvroEngine::Vector2;
using ScriptRuntime::Ref;

// Fixture for these tests: starts a script domain with a fake UI host for each test and afterwards
// clears the static pools, queues and callbacks that would otherwise carry over to the next one.
class LayoutUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The domain comes first, because the host creates script objects in it.
        ScriptRuntime::InitializeDomain("Layout utility tests");
        host = std::make_unique<FakeUIHost>();
    }
    void TearDown() override
    {
        // Static state is cleared while the runtime is still up; the host goes next and the
        // runtime last, since the objects held by the others live in it.
        LayoutRebuilder::ResetForTests();
        ListPool<Ref<NuvroEngine::Component>>::ResetForTests();
        RectTransform::ResetReapplyDrivenProperties();
        host.reset();
        NuvroEngine::Canvas::ResetWillRenderCanvases();
        ScriptRuntime::Shutdown();
    }
    // An object with a rect of the given size at the origin, without rotation. A null parent makes
    // it a root.
    Ref<GameObject> NewRect(float width, float height, GameObject* parent = nullptr)
    {
        return host->NewRectGameObject(NuvroEngine::Rect{0, 0, width, height}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, parent);
    }
    // The cast is unchecked, so it fits only objects whose transform is a RectTransform, such as
    // those NewRect makes.
    static RectTransform* RectOf(const Ref<GameObject>& object) { return static_cast<RectTransform*>(object->transform().Get()); }
    // Writes the fields directly instead of going through the setters, so setting up an element
    // requests no layout through them. A width of -1 means no opinion; heights are left at their
    // initial -1.
    Ref<LayoutElement> AddElement(const Ref<GameObject>& object, int32_t priority, float minWidth, float preferredWidth, bool enabled = true)
    {
        Ref<LayoutElement> element = host->AddComponent<LayoutElement>(object.Get());
        element->m_LayoutPriority = priority;
        element->m_MinWidth = minWidth;
        element->m_PreferredWidth = preferredWidth;
        // The enabled state is applied last, after the settings are in place.
        host->SetEnabled(element.Get(), enabled);
        return element;
    }

    // Created after the domain starts and destroyed before it shuts down.
    std::unique_ptr<FakeUIHost> host;
};

// Feeds sets of elements to the size queries. Only the highest priority that has an answer counts,
// and among equals the largest answer: priorities 1 and 0 with 80 and 120 give 80, but with both
// at priority 1 they give 120.
TEST_F(LayoutUtilityTest, TheHighestPriorityWithAnOpinionWinsThenTheLargestAnswer)
{
    struct Element
    {
        int32_t priority;
        float minWidth;
        float preferredWidth;
        // A disabled element is left out before priorities are compared, so 300 at priority 5
        // loses to 40 at priority 1.
        bool enabled;
    };
    const struct
    {
        const char* name;
        std::vector<Element> elements;
        // The expected answer after raising the preferred width to the minimum: a minimum of 100
        // with a preferred 60 gives 100.
        float preferredWidth;
        // Expected to be 0 wherever the minimums are -1, because 0 is the default when nobody has
        // an opinion.
        float minWidth;
    } cases[] = {
        {"higher priority beats a larger answer", {{1, -1, 80, true}, {0, -1, 120, true}}, 80, 0},
        {"equal priorities take the larger", {{1, -1, 80, true}, {1, -1, 120, true}}, 120, 0},
        {"no opinion is skipped", {{1, -1, -1, true}, {1, -1, 50, true}}, 50, 0},
        {"no opinion anywhere gives the default", {{1, -1, -1, true}, {1, -1, -1, true}}, 0, 0},
        {"preferred is never below the minimum", {{1, 100, 60, true}}, 100, 100},
        {"a disabled element does not count", {{5, -1, 300, false}, {1, -1, 40, true}}, 40, 0},
        {"no elements", {}, 0, 0},
    };
    for (const auto& c : cases)
    {
        // A new object for each case, so elements of earlier cases do not take part.
        Ref<GameObject> object = NewRect(10, 10);
        for (const Element& e : c.elements)
            AddElement(object, e.priority, e.minWidth, e.preferredWidth, e.enabled);
        EXPECT_EQ(c.preferredWidth, LayoutUtility::GetPreferredWidth(RectOf(object))) << c.name;
        // Axis 0 is the width, so the axis form has to agree with the named one; axis 1 below is
        // the height, which AddElement does not set.
        EXPECT_EQ(c.preferredWidth, LayoutUtility::GetPreferredSize(RectOf(object), 0)) << c.name;
        EXPECT_EQ(c.minWidth, LayoutUtility::GetMinSize(RectOf(object), 0)) << c.name;
        EXPECT_EQ(0, LayoutUtility::GetPreferredSize(RectOf(object), 1)) << c.name << ": heights are unset";
    }
    // Without a rect the query answers 0 instead of failing.
    EXPECT_EQ(0, LayoutUtility::GetPreferredWidth(nullptr));
}

// Uses the general query with a default of 5. The default is a fallback and not a lower bound, so
// a minimum of 2 replaces it.
TEST_F(LayoutUtilityTest, TheFirstOpinionReplacesTheDefaultAndNamesItsSource)
{
    Ref<GameObject> object = NewRect(10, 10);
    Ref<LayoutElement> none = AddElement(object, 3, -1, -1);
    Ref<LayoutElement> small = AddElement(object, 1, 2, -1);
    // Starts at the wrong element, so the check below passes only if the call overwrites it.
    ILayoutElement* source = none.Get();
    EXPECT_EQ(2, LayoutUtility::GetLayoutProperty(RectOf(object), &ILayoutElement::minWidth, 5, &source)) << "smaller than the default, still taken";
    EXPECT_EQ(static_cast<ILayoutElement*>(small.Get()), source);
    // The source still names the previous winner here; when no element has a flexible width, the
    // call has to reset it to null along with returning the default.
    EXPECT_EQ(5, LayoutUtility::GetLayoutProperty(RectOf(object), &ILayoutElement::flexibleWidth, 5, &source));
    EXPECT_EQ(nullptr, source);
}

// Counts layout marks with a recorder. A setter marks once when the value changes, the enable,
// disable and parent callbacks mark once each, and a disabled element marks nothing.
TEST_F(LayoutUtilityTest, ALayoutElementStartsWithoutOpinionsAndMarksOnlyRealChanges)
{
    RecordingLayoutRebuildRequests requests;
    Ref<GameObject> object = NewRect(10, 10);
    Ref<LayoutElement> element = host->AddComponent<LayoutElement>(object.Get());
    EXPECT_FALSE(element->ignoreLayout());
    for (float value : {element->minWidth(), element->minHeight(), element->preferredWidth(), element->preferredHeight(), element->flexibleWidth(), element->flexibleHeight()})
        EXPECT_EQ(-1, value);
    EXPECT_EQ(1, element->layoutPriority());

    // Both values equal the initial ones. The count of 0 also shows that adding the component
    // marked nothing.
    element->set_preferredWidth(-1);
    element->set_layoutPriority(1);
    EXPECT_EQ(0, requests.layoutMarks) << "unchanged values mark nothing";
    // Three real changes, hence three marks.
    element->set_preferredWidth(30);
    element->set_flexibleHeight(2);
    element->set_ignoreLayout(true);
    EXPECT_EQ(3, requests.layoutMarks);
    EXPECT_EQ(30, element->preferredWidth());

    // The callbacks are called by hand; one mark each brings the count from 3 to 6.
    element->OnDisable();
    element->OnEnable();
    element->OnTransformParentChanged();
    EXPECT_EQ(6, requests.layoutMarks);
    // Disabling through the host does not itself mark, since the count is still 6 after this line
    // and the setter together.
    host->SetEnabled(element.Get(), false);
    element->set_minWidth(4);
    EXPECT_EQ(6, requests.layoutMarks) << "an inactive element stores without marking";
    EXPECT_EQ(4, element->minWidth());
}

// Setting a fit mode only queues a rebuild; the size changes when the canvas event runs the queue.
// The content has a minimum width of 30, a preferred width of 120 and no opinion on height.
TEST_F(LayoutUtilityTest, AContentSizeFitterTakesItsContentsSizeInTheFramesUpdate)
{
    const struct
    {
        ContentSizeFitter::FitMode horizontal;
        ContentSizeFitter::FitMode vertical;
        // An unconstrained axis keeps the starting 3 or 7. A constrained height becomes 0, because
        // the element has no heights: the second case turns (3, 7) into (30, 0).
        Vector2 sizeDelta;
    } cases[] = {
        {ContentSizeFitter::FitMode::PreferredSize, ContentSizeFitter::FitMode::Unconstrained, Vector2{120, 7}},
        {ContentSizeFitter::FitMode::MinSize, ContentSizeFitter::FitMode::PreferredSize, Vector2{30, 0}},
        {ContentSizeFitter::FitMode::Unconstrained, ContentSizeFitter::FitMode::MinSize, Vector2{3, 0}},
    };
    for (const auto& c : cases)
    {
        Ref<GameObject> object = NewRect(10, 10);
        // Values that no fit would produce, so an untouched axis can be told from a fitted one.
        RectOf(object)->set_sizeDelta(Vector2{3, 7});
        AddElement(object, 1, 30, 120);
        Ref<ContentSizeFitter> fitter = host->AddComponent<ContentSizeFitter>(object.Get());
        fitter->set_horizontalFit(c.horizontal);
        fitter->set_verticalFit(c.vertical);
        // The second case constrains both axes, yet requests for the same rect share one queue
        // entry.
        EXPECT_EQ(1, CanvasUpdateRegistry::instance().LayoutQueueCount()) << "one rebuilder for the rect";
        // Raises the event that stands for the frame's update and drains the layout queue.
        NuvroEngine::Canvas::SendWillRenderCanvases();
        const Vector2 size = host->SizeDelta(RectOf(object));
        EXPECT_EQ(c.sizeDelta.x, size.x);
        EXPECT_EQ(c.sizeDelta.y, size.y);
        EXPECT_EQ(0, CanvasUpdateRegistry::instance().LayoutQueueCount());
    }
    // Checked after all the cases, so a rebuilder kept by any of them would show here.
    EXPECT_EQ(0, LayoutRebuilder::Pool().activeCount()) << "every rebuilder went back to the pool";
}

// The ratio is width divided by height, and no canvas update is sent: the size has to be right as
// soon as the mode is set.
TEST_F(LayoutUtilityTest, AnAspectRatioFitterSizesItsRectAtOnce)
{
    using Mode = AspectRatioFitter::AspectMode;
    const struct
    {
        Mode mode;
        float ratio;
        // The controlling side comes from the 200 x 50 rect and not from the (3, 7) size delta: at
        // ratio 2, width 200 gives height 100, and height 50 gives width 100. For the two parent
        // modes the delta is the size minus the parent's: 200 - 400 = -200, and at ratio 8 a
        // height of 400 / 8 = 50 gives 50 - 100 = -50.
        Vector2 sizeDelta;
        // The parent modes stretch the anchors over the parent, so the right anchor moves from 0.5
        // to 1.
        bool stretched;
    } cases[] = {
        {Mode::None, 2, Vector2{3, 7}, false},
        {Mode::WidthControlsHeight, 2, Vector2{3, 100}, false},
        {Mode::HeightControlsWidth, 2, Vector2{100, 7}, false},
        // Inside a 400 x 100 parent: fitting gives 200 x 100, enveloping 400 x 200.
        {Mode::FitInParent, 2, Vector2{-200, 0}, true},
        {Mode::EnvelopeParent, 2, Vector2{0, 100}, true},
        {Mode::FitInParent, 8, Vector2{0, -50}, true},
    };
    for (const auto& c : cases)
    {
        Ref<GameObject> parent = NewRect(400, 100);
        Ref<GameObject> object = NewRect(200, 50, parent.Get());
        RectOf(object)->set_sizeDelta(Vector2{3, 7});
        Ref<AspectRatioFitter> fitter = host->AddComponent<AspectRatioFitter>(object.Get());
        // The ratio is written to the field without its setter, which leaves the mode change on
        // the next line to do the sizing.
        fitter->m_AspectRatio = c.ratio;
        fitter->set_aspectMode(c.mode);
        const Vector2 size = host->SizeDelta(RectOf(object));
        EXPECT_EQ(c.sizeDelta.x, size.x) << int(c.mode) << " " << c.ratio;
        EXPECT_EQ(c.sizeDelta.y, size.y) << int(c.mode) << " " << c.ratio;
        EXPECT_EQ(c.stretched ? 1.0f : 0.5f, host->AnchorMax(RectOf(object)).x);
    }

    // An inactive fitter keeps its settings without acting.
    Ref<GameObject> object = NewRect(200, 50, NewRect(400, 100).Get());
    RectOf(object)->set_sizeDelta(Vector2{3, 7});
    Ref<AspectRatioFitter> fitter = host->AddComponent<AspectRatioFitter>(object.Get());
    host->SetEnabled(fitter.Get(), false);
    fitter->set_aspectMode(Mode::WidthControlsHeight);
    // The mode was stored, but the height is still the initial 7.
    EXPECT_EQ(7, host->SizeDelta(RectOf(object)).y);
    host->SetEnabled(fitter.Get(), true);
    // Enabling through the host did not apply the mode, so the callback is called by hand. With
    // ratio 1 the height becomes 200 / 1 = 200.
    fitter->OnEnable();
    EXPECT_EQ(200, host->SizeDelta(RectOf(object)).y) << "the default ratio is 1";
}

// Checks that the registered script classes declare the interfaces by which layout and canvas code
// find them, then calls one getter through its interface.
TEST_F(LayoutUtilityTest, TheLayoutAndCanvasRolesAreScriptInterfacesTheComponentsDeclare)
{
    auto ui = [](const char* name) { return ScriptRuntime::FindClass(ScriptRuntime::FindImage("NuvroEngine.UI.dll"), "NuvroEngine.UI", name); };
    const struct
    {
        ScriptRuntime::Class* klass;
        const char* interfaceName;
        // The false rows guard against a check that says yes to everything: a LayoutElement only
        // describes sizes and controls none, and a plain Graphic has no sizes to offer.
        bool implements;
    } cases[] = {
        {ScriptRuntime::ClassOf<LayoutElement>(), "ILayoutElement", true},
        {ScriptRuntime::ClassOf<LayoutElement>(), "ILayoutIgnorer", true},
        {ScriptRuntime::ClassOf<LayoutElement>(), "ILayoutController", false},
        {ScriptRuntime::ClassOf<ContentSizeFitter>(), "ILayoutSelfController", true},
        {ScriptRuntime::ClassOf<AspectRatioFitter>(), "ILayoutController", true},
        {ScriptRuntime::ClassOf<LayoutRebuilder>(), "ICanvasElement", true},
        {ScriptRuntime::ClassOf<ScrollRect>(), "ICanvasElement", true},
        {ScriptRuntime::ClassOf<ScrollRect>(), "ILayoutGroup", true},
        {ScriptRuntime::ClassOf<ScrollRect>(), "ILayoutElement", true},
        {ScriptRuntime::ClassOf<Graphic>(), "ICanvasElement", true},
        {ScriptRuntime::ClassOf<Graphic>(), "ILayoutElement", false},
    };
    for (const auto& c : cases)
    {
        // Stops on an unknown name; otherwise a null interface would reach the subclass check
        // below.
        ASSERT_NE(nullptr, ui(c.interfaceName)) << c.interfaceName;
        EXPECT_EQ(c.implements, ScriptRuntime::IsSubclassOf(c.klass, ui(c.interfaceName))) << c.klass->FullName() << " " << c.interfaceName;
    }

    Ref<GameObject> object = NewRect(10, 10);
    Ref<LayoutElement> element = AddElement(object, 1, -1, 45);
    // The method is looked up on the interface, not on LayoutElement, so the call has to find the
    // component's own getter to answer 45.
    const ScriptRuntime::Method* preferred = ScriptRuntime::FindMethod(ui("ILayoutElement"), "get_preferredWidth", 0);
    ASSERT_NE(nullptr, preferred);
    ScriptRuntime::Object* exception = nullptr;
    ScriptRuntime::Object* answer = ScriptRuntime::Invoke(preferred, element.Get(), nullptr, &exception);
    ASSERT_EQ(nullptr, exception);
    // A float result comes back boxed; Unbox gives the address of the value inside.
    EXPECT_EQ(45.0f, *static_cast<float*>(ScriptRuntime::Unbox(answer)));
}
float MinWidthOf(ILayoutElement* element) { return element->minWidth(); }
float FlexibleWidthOf(ILayoutElement* element) { return element->flexibleWidth(); }
// Turns the -1 of an element without an opinion into 9, which the query then takes for a real
// answer.
float MinWidthPlusTenOf(ILayoutElement* element) { return element->minWidth() + 10; }

// Calls both script overloads of GetLayoutProperty with a caller's function, the way a script
// would, and checks the value and the component reported as its source.
TEST_F(LayoutUtilityTest, ScriptsReadALayoutPropertyThroughTheirOwnFunctionAndGetTheWinningComponent)
{
    Ref<GameObject> object = NewRect(10, 10);
    Ref<LayoutElement> none = AddElement(object, 3, -1, -1);
    Ref<LayoutElement> small = AddElement(object, 1, 2, -1);
    // The two overloads share a name and are told apart by parameter count; the fourth parameter
    // is the source.
    const ScriptRuntime::Method* withSource = ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<LayoutUtility>(), "GetLayoutProperty", 4);
    const ScriptRuntime::Method* plain = ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<LayoutUtility>(), "GetLayoutProperty", 3);
    ASSERT_NE(nullptr, withSource);
    ASSERT_NE(nullptr, plain);

    const struct
    {
        const char* name;
        LayoutUtility::PropertyFunction property;
        float defaultValue;
        float value;
        // In the last case the elements answer -1 + 10 = 9 at priority 3 and 2 + 10 = 12 at
        // priority 1, so the smaller 9 wins and its component is the source.
        LayoutElement* source;
    } cases[] = {
        {"the only opinion replaces a larger default", &MinWidthOf, 5, 2, small.Get()},
        {"no opinion keeps the default", &FlexibleWidthOf, 5, 5, nullptr},
        {"the function decides what is an opinion: the higher priority wins", &MinWidthPlusTenOf, 0, 9, none.Get()},
    };
    for (const auto& c : cases)
    {
        RectTransform* rect = RectOf(object);
        float defaultValue = c.defaultValue;
        // Not null at the start, so the case without an opinion shows that the call clears it.
        ScriptRuntime::Object* source = small.Get();
        // Objects are passed as they are, value types by address, and the source as the address of
        // the reference to write. The const_cast is needed because the array holds non-const
        // pointers.
        void* arguments[] = {rect, const_cast<LayoutUtility::PropertyFunction*>(&c.property), &defaultValue, &source};
        ScriptRuntime::Object* exception = nullptr;
        ScriptRuntime::Object* answer = ScriptRuntime::Invoke(withSource, nullptr, arguments, &exception);
        ASSERT_EQ(nullptr, exception) << c.name;
        EXPECT_EQ(c.value, *static_cast<float*>(ScriptRuntime::Unbox(answer))) << c.name;
        EXPECT_EQ(static_cast<ScriptRuntime::Object*>(c.source), source) << c.name;

        // The shorter overload takes the same first three arguments, so the array is used again.
        answer = ScriptRuntime::Invoke(plain, nullptr, arguments, &exception);
        ASSERT_EQ(nullptr, exception) << c.name;
        EXPECT_EQ(c.value, *static_cast<float*>(ScriptRuntime::Unbox(answer))) << c.name;
    }

    Ref<NuvroEngine::Component> source(small.Get());
    // A null rect gives 0 and not the passed default of 5, and the source is cleared.
    EXPECT_EQ(0, LayoutUtility::GetLayoutProperty(nullptr, LayoutUtility::PropertyFunction(&MinWidthOf), 5, &source)) << "no rect";
    EXPECT_EQ(nullptr, source.Get());
}
} // namespace
} // namespace NuvroEngine::UI
