/*
 * Drives a figure grid through frames and pointer moves and turns what it does into short text
 * lines that a test can compare. SetUp installs the engine fakes and the prefabs, and MakeGrid
 * wires a grid to them and hands it free functions as callbacks, which write to the fixture's log
 * through one shared pointer. PressCard, MoveTo and Release set the pointer position that the
 * faked mouse reads, and Frames lets time pass. What is on screen is read back from the grid's
 * active pages, so a page turn needs its frames before the result is checked.
 */
#pragma once
// Test support for the figure grids: the real player loop with a fake pointer, a screen
// of 100 dots per inch and a drag camera of one world unit a pixel, a grid of 3 x 3 test
// cards 100 units a page with its dots and label, the hub with its back button and
// collection panel, owned figures of three definitions, and a log of the callbacks and
// events the grid raises.

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/Hub/DragSlotController.h"
#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Game/Figures/Hub/TestCollectionCard.h"
#include "Game/Figures/Hub/TestFigureListPanel.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace Game::Collection::FigureGridTesting
{
using ScriptRuntime::Ref;

// The callbacks are free functions and cannot reach the fixture, so SetUp points this at its log.
// They use it unchecked: no grid may fill a card or raise an event before SetUp has set it or
// after TearDown has cleared it.
inline std::vector<std::string>* s_Log = nullptr;

inline std::string Name(const FigureRef& figure)
{
    return figure != nullptr ? "u" + std::to_string(figure->Value()) : "none";
}
// The card really takes the figure, besides the log line, so that Shown and the drag copy can be
// checked against it. The animate flag is ignored.
inline void PopulateCard(Ref<CollectionCard> card, FigureRef figure, bool)
{
    card->SetFigure(figure);
    s_Log->push_back("card " + Name(figure));
}
inline void PopulateStackCard(Ref<CollectionCard> card, Ref<Game::Figures::FigureDefinition> definition, int32_t count, bool)
{
    // The cast holds because MakeGrid gives the grid a TestCollectionCard as its card prefab.
    static_cast<TestCollectionCard*>(card.Get())->SetStack(definition, count);
    s_Log->push_back("stack " + std::to_string(definition->Id) + " x" + std::to_string(count));
}
inline void FigureTapped(FigureRef figure)
{
    s_Log->push_back("tapped " + Name(figure));
}
inline void StackOpened(int32_t id)
{
    s_Log->push_back("opened " + std::to_string(id));
}
inline void DragStarted(Ref<CollectionCard> copy)
{
    // The name is read from the copy, so the line also shows that the copy carries the figure of
    // its source card.
    s_Log->push_back("drag started " + Name(copy->Figure()));
}
inline void DragEnded(Ref<CollectionCard> copy)
{
    // A reference to a destroyed engine object is still not null; the engine's own conversion
    // tells whether the object is alive.
    s_Log->push_back(std::string("drag ended ") + (NuvroEngine::Object::op_Implicit(copy.Get()) ? "alive" : "gone"));
}
} // namespace Game::Collection::FigureGridTesting

namespace Game::Collection
{
class FigureGridTest : public ScriptLoopTest
{
protected:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;

    // Sixty frames a second: 30 frames are half a second, 40 are two thirds.
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr int32_t kDragLayer = 12;

    void SetUp() override
    {
        // The names go in before the base SetUp runs, so that they are in place when it starts.
        for (const char* image : {"Game.Core.dll", "Game.Toolkits.dll", "Game.Collection.dll"})
            m_MoreImages.push_back(image);
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        using ScriptRuntime::Object;
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Reads the fixture's pointer at every call, so a new position is seen at the next read
        // without setting the fake again.
        m_Fakes->Add<void(Vector3f*)>("NuvroEngine.Input::get_mousePosition_Injected(NuvroEngine.Vector3&)",
                                      [this](Vector3f* out) { *out = Vector3f(pointer.x, pointer.y, 0.0f); })
            .Static();
        m_Fakes->Add<float()>("NuvroEngine.Screen::get_dpi()", [] { return 100.0f; });
        m_Fakes->Add<void(Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::ScreenToWorldPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](Object*, const Vector3f* in, int32_t, Vector3f* out) { *out = *in; });
        // Only the grid's drag layer name has a layer; another name gives -1, so a wrong name
        // shows up in the test of the copy's layer.
        m_Fakes->Add<int32_t(Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](Object* name) {
                   return static_cast<System::String*>(name)->ToUtf8() == DragSlotController::kDragLayerName ? kDragLayer : -1;
               }).Static();
        // These hosts keep static state, so it is reset here as well as in TearDown and no test
        // starts with what another left.
        Tweening::TweenHost::Reset();
        LoadoutHubScreen::ResetStatics();
        m_Sounds = std::make_unique<Game::Core::RecordingSoundPlayer>();
        FigureGridTesting::s_Log = &m_Log;

        // The prefabs are inactive, so their components do not awake as if they were objects in
        // the scene.
        m_PagePrefab = MakeObject("Page", false)->AddComponent<CardPage>();
        Ref<NuvroEngine::GameObject> card = MakeObject("Card", false);
        // ButtonOf looks up this component on the cards made from the prefab, so the prefab has to
        // carry it.
        card->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_CardPrefab = card->AddComponent<TestCollectionCard>();
        m_DotPrefab = MakeObject("Dot", false)->AddComponent<Sprite2DToolkit::ToggleButtonComponent>();
        m_FiguresHolder = std::make_unique<Game::Figures::TestFigures>();
        m_Bolt = Figures().Definition(7);
        m_Ember = Figures().Definition(8);
        m_Flint = Figures().Definition(9);
    }
    void TearDown() override
    {
        // The order matters: first the references of the fixture go, then the objects, then the
        // figures they showed. The fakes go last, so that engine calls made during the base
        // TearDown are still answered.
        FigureGridTesting::s_Log = nullptr;
        m_Grid = nullptr;
        m_Label = nullptr;
        m_Hub = nullptr;
        // Destroyed immediately, not at the end of a frame, so the objects are gone before the
        // figures are released.
        for (Ref<NuvroEngine::GameObject>& object : m_Objects)
            NuvroEngine::Object::DestroyImmediate(object.Get());
        m_Objects.clear();
        m_Owned.clear();
        m_PagePrefab = nullptr;
        m_CardPrefab = nullptr;
        m_DotPrefab = nullptr;
        m_Bolt = m_Ember = m_Flint = nullptr;
        m_FiguresHolder.reset();
        // One more frame lets destructions still pending from the test finish before the hosts are
        // reset.
        m_Loop.Frame(kFrame);
        Tweening::TweenHost::Reset();
        Sprite2DToolkit::Sprite2DHost::Reset();
        LoadoutHubScreen::ResetStatics();
        m_Sounds.reset();
        ScriptLoopTest::TearDown();
        m_Fakes.reset();
    }
    Ref<NuvroEngine::GameObject> MakeObject(const char* name, bool active = true)
    {
        Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        // Set before any component is added: on an inactive object components wait for their awake
        // until it is activated, which gives the caller time to fill their fields.
        object->SetActive(active);
        m_Objects.push_back(object);
        return object;
    }
    // A grid of 3 x 3 cards, 100 units a page, cards 10 apart.
    template<typename Grid = DragSlotController>
    ScriptRuntime::Ref<Grid> MakeGrid()
    {
        // Inactive until the end of this method, so that the grid awakes with its fields,
        // callbacks and handlers in place.
        Ref<NuvroEngine::GameObject> gridObject = MakeObject("Grid", false);
        Ref<NuvroEngine::GameObject> content = MakeObject("Content");
        content->transform()->SetParent(gridObject->transform(), false);
        Ref<NuvroEngine::GameObject> dots = MakeObject("Dots", false);
        Ref<Sprite2DToolkit::ToggleGroupComponent> group = dots->AddComponent<Sprite2DToolkit::ToggleGroupComponent>();
        Ref<PageIndicator> indicator = dots->AddComponent<PageIndicator>();
        indicator->DotPrefab = m_DotPrefab;
        // The indicator awakes here, after it has its dot prefab and before the grid that uses it.
        dots->SetActive(true);
        gridObject->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Label = MakeObject("Label")->AddComponent<RichText::RecordingRichText>();
        ScriptRuntime::Ref<Grid> grid = gridObject->AddComponent<Grid>();
        // Grid has to derive from DragSlotController to be kept here; the returned reference keeps
        // the exact type for the test.
        m_Grid = grid;
        m_Grid->ContentRoot = content->transform();
        m_Grid->PageIndicator = indicator;
        m_Grid->PageToggleGroup = group;
        m_Grid->PageLabel = m_Label;
        m_Grid->PagePrefab = m_PagePrefab;
        m_Grid->CardPrefab = m_CardPrefab;
        m_Grid->CardSpacingX = 10.0f;
        // Negative, because y grows upwards and further rows go below the first.
        m_Grid->CardSpacingY = -10.0f;
        m_Grid->DragCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        namespace T = FigureGridTesting;
        m_Grid->SetPopulateCallbacks(DragSlotController::PopulateCardCallback(&T::PopulateCard),
                                     DragSlotController::PopulateStackCardCallback(&T::PopulateStackCard));
        m_Grid->add_FigureTapped(ScriptRuntime::Event<FigureRef>::Handler(&T::FigureTapped));
        m_Grid->add_StackOpened(ScriptRuntime::Event<int32_t>::Handler(&T::StackOpened));
        m_Grid->add_DragStarted(ScriptRuntime::Event<Ref<CollectionCard>>::Handler(&T::DragStarted));
        m_Grid->add_DragEnded(ScriptRuntime::Event<Ref<CollectionCard>>::Handler(&T::DragEnded));
        gridObject->SetActive(true);
        return grid;
    }
    // The hub with its back button and the collection panel.
    void MakeHub()
    {
        // Inactive while its button and panel are set, as with the grid, so that the hub awakes
        // with both.
        Ref<NuvroEngine::GameObject> hubObject = MakeObject("Hub", false);
        m_Hub = hubObject->AddComponent<LoadoutHubScreen>();
        m_Hub->BackButton = MakeObject("Back")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Hub->CollectionPanel = MakeObject("Collection")->AddComponent<TestFigureListPanel>();
        hubObject->SetActive(true);
    }
    // Owned figures u1 .. uN, each of the definitions in turn.
    Ref<FigureList> Own(const std::vector<Ref<Game::Figures::FigureDefinition>>& definitions)
    {
        Ref<FigureList> list = ScriptRuntime::New<FigureList>();
        for (const Ref<Game::Figures::FigureDefinition>& definition : definitions)
        {
            // The number is the count of figures made so far in the test plus one, so it goes on
            // from call to call: after five figures the next is u6. The fixture keeps each figure
            // until TearDown.
            m_Owned.push_back(Figures().Owned(definition, static_cast<int32_t>(m_Owned.size()) + 1));
            list->Add(m_Owned.back());
        }
        return list;
    }
    // A count of 0 gives an empty list, not null.
    Ref<FigureList> Bolts(int count) { return Own(std::vector<Ref<Game::Figures::FigureDefinition>>(static_cast<size_t>(count), m_Bolt)); }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // A loop frame and one tween step belong together, so that animated page turns advance
            // along with the grid's own updates.
            m_Loop.Frame(kFrame);
            Tweening::TweenHost::Step();
        }
    }
    void MoveTo(float x, float y)
    {
        pointer = {x, y, 0};
        // The frame lets the grid's update see the new position; PressCard and Release run none,
        // so their calls act at once and no holding time passes in them.
        Frames(1);
    }
    Ref<TestCollectionCard> Card(int32_t page, int32_t slot) const
    {
        // The page is an index into the active pages, not the grid's page number: with page 1 at
        // rest, Card(0, 0) is the card of item 9. Neither index is checked.
        return Ref<TestCollectionCard>(static_cast<TestCollectionCard*>((*(*m_Grid->ActivePages)[page]->Cards)[slot].Get()));
    }
    Sprite2D::UIItem& ButtonOf(const Ref<TestCollectionCard>& card) { return card->GetComponent<Sprite2DToolkit::UIItemComponent>()->Item(); }
    // A press on a card as the toolkit delivers it: the card's press first, then the grid's.
    void PressCard(const Ref<TestCollectionCard>& card, float x, float y)
    {
        // Set before the two calls, so that the press is taken at this position.
        pointer = {x, y, 0};
        m_Grid->OnCardDown(ButtonOf(card));
        m_Grid->OnPress();
    }
    void Release(float x, float y)
    {
        pointer = {x, y, 0};
        m_Grid->OnRelease();
    }
    int ActiveCards(int32_t page) const
    {
        int active = 0;
        // A page keeps cards it does not need and switches them off, so the count of its cards
        // says nothing about how many are shown.
        for (int32_t i = 0; i < (*m_Grid->ActivePages)[page]->Cards->Count(); ++i)
            active += (*(*m_Grid->ActivePages)[page]->Cards)[i]->gameObject()->activeSelf() ? 1 : 0;
        return active;
    }
    std::string Label() const { return m_Label->text() != nullptr ? m_Label->text()->ToUtf8() : std::string(); }
    std::vector<std::string> Shown() const
    {
        // Only the first active page is read, in slot order, with a stack as "s" and its
        // definition id and a figure as "u" and its number. Halfway through a page turn this would
        // miss the other page.
        std::vector<std::string> shown;
        for (int32_t i = 0; i < (*m_Grid->ActivePages)[0]->Cards->Count(); ++i)
            if (Ref<TestCollectionCard> card = Card(0, i); card->gameObject()->activeSelf())
                shown.push_back(card->IsStack() ? "s" + std::to_string(card->StackDefinition()->Id) : "u" + std::to_string(card->Figure()->Value()));
        return shown;
    }
    using Lines = std::vector<std::string>;
    Game::Figures::TestFigures& Figures() { return *m_FiguresHolder; }

    NuvroEngine::Vector3 pointer{0, 0, 0};
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<Game::Core::RecordingSoundPlayer> m_Sounds;
    std::unique_ptr<Game::Figures::TestFigures> m_FiguresHolder;
    std::vector<Ref<NuvroEngine::GameObject>> m_Objects;
    std::vector<FigureRef> m_Owned;
    Ref<CardPage> m_PagePrefab;
    Ref<TestCollectionCard> m_CardPrefab;
    Ref<Sprite2DToolkit::ToggleButtonComponent> m_DotPrefab;
    Ref<Game::Figures::FigureDefinition> m_Bolt, m_Ember, m_Flint;
    Ref<RichText::RecordingRichText> m_Label;
    Ref<DragSlotController> m_Grid;
    Ref<LoadoutHubScreen> m_Hub;
    std::vector<std::string> m_Log;
};
} // namespace Game::Collection
