// The figure grid on the real player loop with a fake pointer, a screen of 100 dots per
// inch and a drag camera of one world unit a pixel: the pages of an empty and a longer
// list, the grouping into stacks, the equal and the remembered list, the card in another
// state than 0, the drag-out of a copy and its end, the stack tap with the hub's back
// button, and the page of an item.

#include "Game/Figures/Hub/DragSlotController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Services/RecordingSoundPlayer.h"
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

namespace DragSlotControllerTests
{
using Game::Collection::CollectionCard;
using Game::Collection::FigureRef;
using Game::Collection::TestCollectionCard;
using ScriptRuntime::Ref;

std::vector<std::string>* s_Log = nullptr;

std::string Name(const FigureRef& figure)
{
    return figure != nullptr ? "u" + std::to_string(figure->Value()) : "none";
}
void PopulateCard(Ref<CollectionCard> card, FigureRef figure, bool)
{
    card->SetFigure(figure);
    s_Log->push_back("card " + Name(figure));
}
void PopulateStackCard(Ref<CollectionCard> card, Ref<Game::Figures::FigureDefinition> definition, int32_t count, bool)
{
    static_cast<TestCollectionCard*>(card.Get())->SetStack(definition, count);
    s_Log->push_back("stack " + std::to_string(definition->Id) + " x" + std::to_string(count));
}
void FigureTapped(FigureRef figure)
{
    s_Log->push_back("tapped " + Name(figure));
}
void StackOpened(int32_t id)
{
    s_Log->push_back("opened " + std::to_string(id));
}
void DragStarted(Ref<CollectionCard> copy)
{
    s_Log->push_back("drag started " + Name(copy->Figure()));
}
void DragEnded(Ref<CollectionCard> copy)
{
    s_Log->push_back(std::string("drag ended ") + (NuvroEngine::Object::op_Implicit(copy.Get()) ? "alive" : "gone"));
}
} // namespace DragSlotControllerTests

namespace
{
using namespace Game::Collection;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class DragSlotControllerTest : public ScriptLoopTest
{
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr int32_t kDragLayer = 12;

    void SetUp() override
    {
        for (const char* image : {"Game.Core.dll", "Game.Toolkits.dll", "Game.Collection.dll"})
            m_MoreImages.push_back(image);
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        using ScriptRuntime::Object;
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<void(Vector3f*)>("NuvroEngine.Input::get_mousePosition_Injected(NuvroEngine.Vector3&)",
                                      [this](Vector3f* out) { *out = Vector3f(pointer.x, pointer.y, 0.0f); })
            .Static();
        m_Fakes->Add<float()>("NuvroEngine.Screen::get_dpi()", [] { return 100.0f; });
        m_Fakes->Add<void(Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::ScreenToWorldPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](Object*, const Vector3f* in, int32_t, Vector3f* out) { *out = *in; });
        m_Fakes->Add<int32_t(Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](Object* name) {
                   return static_cast<System::String*>(name)->ToUtf8() == DragSlotController::kDragLayerName ? kDragLayer : -1;
               }).Static();
        Tweening::TweenHost::Reset();
        LoadoutHubScreen::ResetStatics();
        m_Sounds = std::make_unique<Game::Core::RecordingSoundPlayer>();
        DragSlotControllerTests::s_Log = &m_Log;

        m_PagePrefab = MakeObject("Page", false)->AddComponent<CardPage>();
        Ref<NuvroEngine::GameObject> card = MakeObject("Card", false);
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
        DragSlotControllerTests::s_Log = nullptr;
        m_Grid = nullptr;
        m_Label = nullptr;
        m_Hub = nullptr;
        for (Ref<NuvroEngine::GameObject>& object : m_Objects)
            NuvroEngine::Object::DestroyImmediate(object.Get());
        m_Objects.clear();
        m_Owned.clear();
        m_PagePrefab = nullptr;
        m_CardPrefab = nullptr;
        m_DotPrefab = nullptr;
        m_Bolt = m_Ember = m_Flint = nullptr;
        m_FiguresHolder.reset();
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
        object->SetActive(active);
        m_Objects.push_back(object);
        return object;
    }
    // A grid of 3 x 3 cards, 100 units a page, cards 10 apart.
    void MakeGrid()
    {
        Ref<NuvroEngine::GameObject> gridObject = MakeObject("Grid", false);
        Ref<NuvroEngine::GameObject> content = MakeObject("Content");
        content->transform()->SetParent(gridObject->transform(), false);
        Ref<NuvroEngine::GameObject> dots = MakeObject("Dots", false);
        Ref<Sprite2DToolkit::ToggleGroupComponent> group = dots->AddComponent<Sprite2DToolkit::ToggleGroupComponent>();
        Ref<PageIndicator> indicator = dots->AddComponent<PageIndicator>();
        indicator->DotPrefab = m_DotPrefab;
        dots->SetActive(true);
        gridObject->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Label = MakeObject("Label")->AddComponent<RichText::RecordingRichText>();
        m_Grid = gridObject->AddComponent<DragSlotController>();
        m_Grid->ContentRoot = content->transform();
        m_Grid->PageIndicator = indicator;
        m_Grid->PageToggleGroup = group;
        m_Grid->PageLabel = m_Label;
        m_Grid->PagePrefab = m_PagePrefab;
        m_Grid->CardPrefab = m_CardPrefab;
        m_Grid->CardSpacingX = 10.0f;
        m_Grid->CardSpacingY = -10.0f;
        m_Grid->DragCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        namespace T = DragSlotControllerTests;
        m_Grid->SetPopulateCallbacks(DragSlotController::PopulateCardCallback(&T::PopulateCard),
                                     DragSlotController::PopulateStackCardCallback(&T::PopulateStackCard));
        m_Grid->add_FigureTapped(ScriptRuntime::Event<FigureRef>::Handler(&T::FigureTapped));
        m_Grid->add_StackOpened(ScriptRuntime::Event<int32_t>::Handler(&T::StackOpened));
        m_Grid->add_DragStarted(ScriptRuntime::Event<Ref<CollectionCard>>::Handler(&T::DragStarted));
        m_Grid->add_DragEnded(ScriptRuntime::Event<Ref<CollectionCard>>::Handler(&T::DragEnded));
        gridObject->SetActive(true);
    }
    // The hub with its back button and the collection panel.
    void MakeHub()
    {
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
            m_Owned.push_back(Figures().Owned(definition, static_cast<int32_t>(m_Owned.size()) + 1));
            list->Add(m_Owned.back());
        }
        return list;
    }
    Ref<FigureList> Bolts(int count) { return Own(std::vector<Ref<Game::Figures::FigureDefinition>>(static_cast<size_t>(count), m_Bolt)); }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Loop.Frame(kFrame);
            Tweening::TweenHost::Step();
        }
    }
    void MoveTo(float x, float y)
    {
        pointer = {x, y, 0};
        Frames(1);
    }
    Ref<TestCollectionCard> Card(int32_t page, int32_t slot) const
    {
        return Ref<TestCollectionCard>(static_cast<TestCollectionCard*>((*(*m_Grid->ActivePages)[page]->Cards)[slot].Get()));
    }
    Sprite2D::UIItem& ButtonOf(const Ref<TestCollectionCard>& card) { return card->GetComponent<Sprite2DToolkit::UIItemComponent>()->Item(); }
    // A press on a card as the toolkit delivers it: the card's press first, then the grid's.
    void PressCard(const Ref<TestCollectionCard>& card, float x, float y)
    {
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
        for (int32_t i = 0; i < (*m_Grid->ActivePages)[page]->Cards->Count(); ++i)
            active += (*(*m_Grid->ActivePages)[page]->Cards)[i]->gameObject()->activeSelf() ? 1 : 0;
        return active;
    }
    std::string Label() const { return m_Label->text() != nullptr ? m_Label->text()->ToUtf8() : std::string(); }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> shown;
        for (int32_t i = 0; i < (*m_Grid->ActivePages)[0]->Cards->Count(); ++i)
            if (Ref<TestCollectionCard> card = Card(0, i); card->gameObject()->activeSelf())
                shown.push_back(card->IsStack() ? "s" + std::to_string(card->StackDefinition()->Id) : "u" + std::to_string(card->Figure()->Value()));
        return shown;
    }
    using Lines = std::vector<std::string>;
    Game::Figures::TestFigures& Figures() { return *m_FiguresHolder; }

    Vector3 pointer{0, 0, 0};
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

TEST_F(DragSlotControllerTest, AListFillsItsPagesWithTheLabelAndDots)
{
    MakeGrid();
    ASSERT_EQ(9, m_Grid->CardsPerPage);
    const struct
    {
        int count;
        int32_t lastPage;
        int activeOnFirst;
        const char* label;
    } cases[] = {
        {0, 0, 0, "1 / 1"},
        {9, 0, 9, "1 / 1"},
        {10, 1, 9, "1 / 2"},
    };
    for (const auto& c : cases)
    {
        m_Grid->SetItems(Bolts(c.count), CardGridMode::Figures, false, false);
        EXPECT_EQ(c.lastPage, m_Grid->LastPage) << c.count;
        ASSERT_EQ(1, m_Grid->ActivePages->Count()) << c.count;
        EXPECT_EQ(c.activeOnFirst, ActiveCards(0)) << c.count;
        EXPECT_EQ(c.label, Label()) << c.count;
        EXPECT_EQ(c.lastPage + 1, m_Grid->PageIndicator->get_PageCount()) << c.count;
    }
    m_Grid->GoToPage(1);
    Frames(30);
    ASSERT_TRUE(m_Grid->IsAtPage());
    EXPECT_EQ(1, ActiveCards(0)) << "the second page shows one card";
    EXPECT_TRUE(Card(0, 0)->gameObject()->activeSelf()) << "at slot 0";
    EXPECT_EQ((*m_Grid->Items)[9].Get(), Card(0, 0)->Figure().Get()) << "the tenth figure";
    EXPECT_EQ("2 / 2", Label());
}

TEST_F(DragSlotControllerTest, GroupedEachDefinitionIsOneCardAndSeveralCopiesAStack)
{
    MakeGrid();
    Ref<FigureList> owned = Own({m_Bolt, m_Ember, m_Bolt, m_Flint, m_Bolt});
    m_Log.clear();
    m_Grid->SetItems(owned, CardGridMode::Grouped, false, false);
    EXPECT_EQ((Lines{"stack 7 x3", "card u2", "card u4"}), m_Log) << "in the order of each definition's first copy";
    EXPECT_EQ((Lines{"s7", "u2", "u4"}), Shown());
    EXPECT_EQ(3, m_Grid->GroupedDefinitions->Count());

    m_Grid->SetItems(Own({m_Ember, m_Flint}), CardGridMode::Grouped, false, false);
    EXPECT_EQ((Lines{"u6", "u7"}), Shown()) << "single copies are figure cards";

    // Ten definitions of one copy each make two pages grouped, as ten figures do one by one.
    std::vector<Ref<Game::Figures::FigureDefinition>> ten;
    for (int32_t id = 20; id < 30; ++id)
        ten.push_back(Figures().Definition(id));
    Ref<FigureList> tenFigures = Own(ten);
    tenFigures->Add((*tenFigures)[0]);
    m_Grid->SetItems(tenFigures, CardGridMode::Grouped, false, false);
    EXPECT_EQ(1, m_Grid->LastPage) << "ten definitions";
    m_Grid->SetItems(Bolts(9), CardGridMode::Grouped, false, false);
    EXPECT_EQ(0, m_Grid->LastPage);
    EXPECT_EQ((Lines{"s7"}), Shown()) << "nine copies, one stack";
}

TEST_F(DragSlotControllerTest, ItemsBeforeAwakeAreIgnoredAnEqualListKeepsThePageAndTheRememberedListIsACopy)
{
    Ref<NuvroEngine::GameObject> sleeping = MakeObject("Sleeping", false);
    Ref<DragSlotController> early = sleeping->AddComponent<DragSlotController>();
    early->SetItems(Bolts(4), CardGridMode::Grouped, false, true);
    EXPECT_EQ(0, early->Items->Count()) << "nothing before awake";
    EXPECT_EQ(0, early->RememberedItems->Count());

    MakeGrid();
    Ref<FigureList> list = Bolts(20);
    m_Grid->SetItems(list, CardGridMode::Figures, false, true);
    EXPECT_EQ(20, m_Grid->RememberedItems->Count());
    EXPECT_NE(list.Get(), m_Grid->RememberedItems.Get()) << "a copy of the list";
    m_Grid->GoToPage(1);
    Frames(30);
    m_Log.clear();
    Ref<FigureList> equal = ScriptRuntime::New<FigureList>();
    for (int32_t i = 0; i < list->Count(); ++i)
        equal->Add((*list)[i]);
    m_Grid->SetItems(equal, CardGridMode::Figures, false, false);
    EXPECT_EQ(1, m_Grid->get_CurrentPage()) << "an equal list keeps the page";
    EXPECT_FLOAT_EQ(100.0f, m_Grid->get_ScrollPosition());
    EXPECT_EQ(9u, m_Log.size()) << "and fills its cards again";

    list->RemoveAt(0);
    m_Grid->SetItems(list, CardGridMode::Figures, false, false);
    EXPECT_EQ(0, m_Grid->get_CurrentPage()) << "another list starts again";
    EXPECT_EQ(19, m_Grid->Items->Count());
    EXPECT_EQ(20, m_Grid->RememberedItems->Count()) << "not remembered";
}

TEST_F(DragSlotControllerTest, ACardInAnotherStateIsLetGoAtOnceNeverDraggedButStillTapped)
{
    MakeGrid();
    m_Grid->SetItems(Bolts(3), CardGridMode::Figures, false, false);
    Ref<TestCollectionCard> marked = Card(0, 1);
    marked->State = 2;
    PressCard(marked, 300, 300);
    Frames(40);
    MoveTo(300, 380);
    EXPECT_FALSE(m_Grid->IsDragging) << "neither a hold nor a pull drags it";
    m_Log.clear();
    Release(301, 300);
    EXPECT_EQ((Lines{"tapped u2"}), m_Log) << "a tap near the press";
}

TEST_F(DragSlotControllerTest, APullDragsALiveCopyOutWhoseEndIsReportedBeforeItIsDestroyed)
{
    MakeGrid();
    m_Grid->SetItems(Own({m_Bolt, m_Ember, m_Bolt}), CardGridMode::Figures, false, false);
    Ref<TestCollectionCard> source = Card(0, 1);
    PressCard(source, 300, 300);
    MoveTo(300, 330);
    EXPECT_FALSE(m_Grid->IsDragging) << "0.3 inch";
    m_Log.clear();
    MoveTo(300, 350);
    ASSERT_TRUE(m_Grid->IsDragging) << "half an inch up";
    EXPECT_EQ((Lines{"drag started u2"}), m_Log) << "the copy shows the card's figure";
    Ref<CollectionCard> copy = Ref<CollectionCard>(static_cast<CollectionCard*>(m_Grid->DragCopy.Get()));
    EXPECT_NE(source.Get(), copy.Get());
    EXPECT_EQ(kDragLayer, copy->gameObject()->layer());
    Release(100, 100);
    EXPECT_EQ("drag ended alive", m_Log.back());
    EXPECT_FALSE(m_Grid->IsDragging);
    Frames(1);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(copy.Get())) << "destroyed after the event";

    m_Grid->AllowDragOut = false;
    PressCard(Card(0, 0), 300, 300);
    Frames(40);
    EXPECT_FALSE(m_Grid->IsDragging) << "drag-out switched off";
    Release(300, 300);
}

TEST_F(DragSlotControllerTest, ATapOnAStackOfThreeOpensItAndTheBackButtonBringsTheOwnersListBack)
{
    MakeHub();
    MakeGrid();
    Ref<FigureList> owned = Own({m_Ember, m_Bolt, m_Bolt, m_Flint, m_Bolt});
    for (int i = 0; i < 8; ++i)
        owned->Add(Own({Figures().Definition(30 + i)})->operator[](0));
    m_Grid->SetItems(owned, CardGridMode::Grouped, false, true);
    m_Grid->GoToPage(1);
    Frames(30);
    m_Grid->GoToPage(0);
    Frames(30);
    ASSERT_EQ((Lines{"u1", "s7", "u4", "u6", "u7", "u8", "u9", "u10", "u11"}), Shown());
    Ref<TestCollectionCard> stack = Card(0, 1);
    PressCard(stack, 300, 300);
    Frames(40);
    EXPECT_FALSE(m_Grid->IsDragging) << "a stack is never dragged";
    m_Log.clear();
    m_Sounds->m_Requests.clear();
    Release(300, 300);
    EXPECT_EQ(CardGridMode::Figures, m_Grid->get_Mode());
    EXPECT_EQ((Lines{"u2", "u3", "u5"}), Shown());
    EXPECT_EQ(0, m_Grid->get_CurrentPage());
    EXPECT_EQ("opened 7", m_Log.back());
    ASSERT_FALSE(m_Sounds->m_Requests.empty());
    EXPECT_EQ(DragSlotController::kStackOpenSound, m_Sounds->m_Requests[0].name);
    EXPECT_TRUE(m_Hub->get_StackOpen());
    EXPECT_EQ(13, m_Grid->RememberedItems->Count()) << "the stack is not remembered";

    m_Hub->BackButton->Item().SimulateClick();
    EXPECT_FALSE(m_Hub->get_StackOpen());
    auto* panel = static_cast<TestFigureListPanel*>(m_Hub->CollectionPanel.Get());
    EXPECT_EQ(1, panel->FullListShown) << "the owner shows its list again";
    m_Hub->BackButton->Item().SimulateClick();
    EXPECT_EQ(1, panel->FullListShown) << "unhooked";

    // A tap on a single figure picks it and leaves the back button alone.
    m_Grid->HookBackButton();
    panel->gameObject()->SetActive(false);
    m_Log.clear();
    PressCard(Card(0, 2), 300, 300);
    Release(300, 300);
    EXPECT_EQ((Lines{"tapped u5"}), m_Log);
    EXPECT_FALSE(m_Hub->get_StackOpen()) << "a figure tap unhooks";
}

TEST_F(DragSlotControllerTest, TheSwitchesStopTheirOwnInteractionOnly)
{
    MakeGrid();
    m_Grid->SetItems(Bolts(20), CardGridMode::Figures, false, false);
    m_Grid->AllowTap = false;
    m_Log.clear();
    PressCard(Card(0, 0), 300, 300);
    Release(300, 300);
    EXPECT_TRUE(m_Log.empty()) << "no tap";
    m_Grid->AllowTap = true;

    m_Grid->ScrollFollowsFinger = false;
    PressCard(Card(0, 0), 500, 300);
    MoveTo(440, 300);
    MoveTo(380, 300);
    EXPECT_TRUE(m_Grid->IsScrolling);
    EXPECT_FLOAT_EQ(0.0f, m_Grid->get_ScrollPosition()) << "the content stays";
    Release(380, 300);
    Frames(30);
    EXPECT_EQ(0, m_Grid->get_CurrentPage()) << "and the release turns nothing";
    m_Grid->ScrollFollowsFinger = true;

    m_Grid->PageDotsSelectable = false;
    m_Grid->PageToggleGroup->Select(2);
    EXPECT_EQ(0, m_Grid->get_CurrentPage());
    EXPECT_EQ(0, m_Grid->PageToggleGroup->SelectedIndex()) << "the dots go back to the page";
    m_Grid->PageDotsSelectable = true;
    m_Grid->PageToggleGroup->Select(2);
    EXPECT_EQ(2, m_Grid->get_CurrentPage());
}

TEST_F(DragSlotControllerTest, ScrollToItemTurnsToItsPageAndFindPageWithItemFindsTheShownCard)
{
    MakeGrid();
    Ref<FigureList> owned = Bolts(20);
    m_Grid->SetItems(owned, CardGridMode::Figures, false, false);
    m_Grid->ScrollToItem((*owned)[13]);
    Frames(30);
    EXPECT_EQ(1, m_Grid->get_CurrentPage());
    EXPECT_EQ((*m_Grid->ActivePages)[0].Get(), m_Grid->FindPageWithItem((*owned)[13]).Get());
    EXPECT_EQ(nullptr, m_Grid->FindPageWithItem((*owned)[2]).Get()) << "its page is not on screen";
    FigureRef stranger = Figures().Owned(m_Bolt, 99);
    m_Grid->ScrollToItem(stranger);
    Frames(30);
    EXPECT_EQ(1, m_Grid->get_CurrentPage()) << "an item outside the list leaves the page";
}
} // namespace
