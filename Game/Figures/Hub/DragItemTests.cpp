// The item card grid on the real player loop with a fake pointer, a screen of 100 dots per
// inch and a drag camera of one world unit a pixel: pages of nine pooled cards, the pages
// on screen and the pool, the label and dots, the half-speed pull past either end, the
// flick of one page, the tap, the hold and the vertical pull that drag a copy out, the
// locks of the tutorial, the hidden source card, and the same list object again.

#include "Game/Figures/Hub/DragItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace DragItemTests
{
// The grid's handlers are built from plain function pointers, which carry no object, so they reach
// the running fixture through this interface. It also lets them stand above the fixture, which
// sits in an unnamed namespace further down.
class Recorder
{
public:
    virtual ~Recorder() = default;
    virtual void Record(const std::string& line) = 0;
    virtual void Populated() = 0;
    virtual void Dragged(ScriptRuntime::Ref<Game::Collection::ItemCard> copy) = 0;
    virtual int32_t Page() = 0;
};
// Set by MakeGrid and cleared in TearDown. The handlers use it without a null check, so no grid
// may raise an event outside that span.
Recorder* s_Test = nullptr;

// Each fill of a card is counted here, so a test can tell pages that were filled again from pages
// that were only moved.
void Populate(ScriptRuntime::Ref<Game::Collection::ItemCard> card, ScriptRuntime::Ref<Game::Items::ItemDefinition> item)
{
    s_Test->Populated();
    card->SetItem(item);
}
void ItemTapped(ScriptRuntime::Ref<Game::Items::ItemDefinition> item)
{
    s_Test->Record("item " + std::to_string(item->Id));
}
void CardTapped(ScriptRuntime::Ref<Game::Collection::ItemCard>)
{
    s_Test->Record("card");
}
void ScrollStarted()
{
    s_Test->Record("scroll started");
}
// The page is read while the event runs, so the logged line also shows that the current page was
// already settled when the event was raised.
void ScrollEnded()
{
    s_Test->Record("scroll ended page " + std::to_string(s_Test->Page()));
}
void DragStarting(ScriptRuntime::Ref<Game::Collection::ItemCard>)
{
    s_Test->Record("drag starting");
}
// The copy is kept for the test before its item is read. The id comes from the copy and not from
// its source, so the copy must already carry its item when this event is raised.
void DragStarted(ScriptRuntime::Ref<Game::Collection::ItemCard> copy)
{
    s_Test->Dragged(copy);
    s_Test->Record("drag started " + std::to_string(copy->get_Item()->Id));
}
// A script reference can outlive its engine object, so a plain null check would not do. The
// conversion asks whether the engine object still exists, and "alive" in the log proves that the
// event comes before the destruction.
void DragEnded(ScriptRuntime::Ref<Game::Collection::ItemCard> copy)
{
    s_Test->Record(std::string("drag ended ") + (NuvroEngine::Object::op_Implicit(copy.Get()) ? "alive" : "gone"));
}
} // namespace DragItemTests

namespace
{
using namespace Game::Collection;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class DragItemTest : public ScriptLoopTest, public DragItemTests::Recorder
{
protected:
    void Record(const std::string& line) override { m_Log.push_back(line); }
    void Populated() override { ++m_Populated; }
    void Dragged(Ref<ItemCard> copy) override { m_Copy = copy; }
    int32_t Page() override { return m_Grid->get_CurrentPage(); }

    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr int32_t kDragLayer = 12;

    // The static state of the tweens, the pool and the resource table outlives a single test, so
    // it is put into a known state here before any object is made.
    void SetUp() override
    {
        for (const char* image : {"Game.Core.dll", "Game.Toolkits.dll", "Game.Items.dll", "Game.Collection.dll"})
            m_MoreImages.push_back(image);
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        using ScriptRuntime::Object;
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The lambda reads the fixture's pointer at each call, so assigning that field is all a
        // test needs to do to move the pointer.
        m_Fakes->Add<void(Vector3f*)>("NuvroEngine.Input::get_mousePosition_Injected(NuvroEngine.Vector3&)",
                                      [this](Vector3f* out) { *out = Vector3f(pointer.x, pointer.y, 0.0f); })
            .Static();
        // Distances in inches become easy to read: 60 pixels are 0.6 inch and 21 pixels are 0.21
        // inch.
        m_Fakes->Add<float()>("NuvroEngine.Screen::get_dpi()", [] { return 100.0f; });
        m_Fakes->Add<void(Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::ScreenToWorldPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](Object*, const Vector3f* in, int32_t, Vector3f* out) { *out = *in; });
        // Only the grid's own drag layer name yields 12. A copy found on layer 12 therefore proves
        // that the grid asked for that name.
        m_Fakes->Add<int32_t(Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](Object* name) {
                   return static_cast<System::String*>(name)->ToUtf8() == DragItem::kDragLayerName ? kDragLayer : -1;
               }).Static();
        Tweening::TweenHost::Reset();
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::TestResourceTable::Install();
        m_Sounds = std::make_unique<Game::Core::RecordingSoundPlayer>();

        // The prefabs stay inactive, so the components added to them do not wake up as if they
        // were cards, pages or dots in use.
        Ref<NuvroEngine::GameObject> cardPrefab = MakeObject("ItemCard", false);
        cardPrefab->AddComponent<ItemCard>();
        cardPrefab->AddComponent<Sprite2DToolkit::UIItemComponent>();
        Game::Core::TestResourceTable::AddObject(DragItem::kItemCardPath, cardPrefab);
        m_PagePrefab = MakeObject("Page", false)->AddComponent<CardPage>();
        m_DotPrefab = MakeObject("Dot", false)->AddComponent<Sprite2DToolkit::ToggleButtonComponent>();
        // Item n has the id 100 + n, so an id in a log gives the list index at once: 104 is index
        // 4. Thirty items cover the longest list used below.
        for (int i = 0; i < 30; ++i)
        {
            Ref<Game::Items::ItemDefinition> item = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::ItemDefinition>();
            item->Id = 100 + i;
            m_Items.push_back(item);
        }
    }
    // The fixture lets go of its own references before the objects are destroyed, and the shared
    // state is reset again so that nothing reaches the next test.
    void TearDown() override
    {
        DragItemTests::s_Test = nullptr;
        m_Copy = nullptr;
        m_Grid = nullptr;
        m_Label = nullptr;
        for (Ref<NuvroEngine::GameObject>& object : m_Objects)
            NuvroEngine::Object::DestroyImmediate(object.Get());
        m_Objects.clear();
        m_Items.clear();
        m_PagePrefab = nullptr;
        m_DotPrefab = nullptr;
        if (Game::Core::ObjectPool::Instance() != nullptr)
            NuvroEngine::Object::DestroyImmediate(Game::Core::ObjectPool::Instance()->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        // A test may end straight after OnRelease, as the one for the hidden source does. One more
        // frame gives the removal of the dragged copy its turn before the tweens are reset.
        m_Loop.Frame(kFrame);
        Tweening::TweenHost::Reset();
        Sprite2DToolkit::Sprite2DHost::Reset();
        m_Sounds.reset();
        ScriptLoopTest::TearDown();
        m_Fakes.reset();
    }
    // Objects made here are destroyed in TearDown. Pass false to add components and set their
    // fields first: they wake only when the object is made active.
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
        // The grid object stays inactive until the last line of this method, so that its awake
        // finds the content root, the prefabs, the spacing and the callbacks already in place.
        Ref<NuvroEngine::GameObject> gridObject = MakeObject("Grid", false);
        gridObject->set_layer(7);
        Ref<NuvroEngine::GameObject> content = MakeObject("Content");
        content->transform()->SetParent(gridObject->transform(), false);
        // The dots follow the same order on a smaller scale: inactive until DotPrefab is set, then
        // switched on before the grid needs them.
        Ref<NuvroEngine::GameObject> dots = MakeObject("Dots", false);
        Ref<Sprite2DToolkit::ToggleGroupComponent> group = dots->AddComponent<Sprite2DToolkit::ToggleGroupComponent>();
        Ref<PageIndicator> indicator = dots->AddComponent<PageIndicator>();
        indicator->DotPrefab = m_DotPrefab;
        dots->SetActive(true);
        gridObject->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Label = MakeObject("Label")->AddComponent<RichText::RecordingRichText>();
        m_Grid = gridObject->AddComponent<DragItem>();
        m_Grid->ContentRoot = content->transform();
        m_Grid->PageIndicator = indicator;
        m_Grid->PageToggleGroup = group;
        m_Grid->PageLabel = m_Label;
        m_Grid->PagePrefab = m_PagePrefab;
        m_Grid->CardSpacingX = 10.0f;
        // A negative step makes the rows run downwards: a card in row 1 stands at y -10.
        m_Grid->CardSpacingY = -10.0f;
        m_Grid->DragCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        DragItemTests::s_Test = this;
        using ItemHandler = ScriptRuntime::Event<DragItem::ItemRef>::Handler;
        using CardHandler = ScriptRuntime::Event<DragItem::ItemCardRef>::Handler;
        using PlainHandler = ScriptRuntime::Event<>::Handler;
        m_Grid->SetPopulateItemCard(DragItem::PopulateItemCardCallback(&DragItemTests::Populate));
        m_Grid->add_ItemTapped(ItemHandler(&DragItemTests::ItemTapped));
        m_Grid->add_CardTapped(CardHandler(&DragItemTests::CardTapped));
        m_Grid->add_ScrollStarted(PlainHandler(&DragItemTests::ScrollStarted));
        m_Grid->add_ScrollEnded(PlainHandler(&DragItemTests::ScrollEnded));
        m_Grid->add_DragStarting(CardHandler(&DragItemTests::DragStarting));
        m_Grid->add_DragStarted(CardHandler(&DragItemTests::DragStarted));
        m_Grid->add_DragEnded(CardHandler(&DragItemTests::DragEnded));
        gridObject->SetActive(true);
    }
    // Each call returns a new list object holding the first items. The new object matters, because
    // the grid starts again for another list but only refills for the same one.
    Ref<DragItem::ItemList> List(int count)
    {
        Ref<DragItem::ItemList> list = ScriptRuntime::New<DragItem::ItemList>();
        for (int i = 0; i < count; ++i)
            list->Add(m_Items[static_cast<size_t>(i)]);
        return list;
    }
    // One frame is 1/60 second, so 30 frames are half a second. The tweens do not advance with the
    // loop by themselves here and are stepped once after each frame.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Loop.Frame(kFrame);
            Tweening::TweenHost::Step();
        }
    }
    // The frame lets the grid see the new position. Assigning the pointer directly skips that
    // frame, which the tap tests use to release at a place the grid has not yet followed.
    void MoveTo(float x, float y)
    {
        pointer = {x, y, 0};
        Frames(1);
    }
    // The page is an index into the pages on screen and not a page number. After a finished turn
    // to page 1, its first card is Card(0, 0). The cast holds because the pooled cards come from
    // the ItemCard prefab.
    Ref<ItemCard> Card(int32_t page, int32_t slot) const
    {
        return Ref<ItemCard>(static_cast<ItemCard*>((*(*m_Grid->ActivePages)[page]->Cards)[slot].Get()));
    }
    // A press on a card as the toolkit delivers it: the card's press first, then the grid's.
    void PressCard(const Ref<ItemCard>& card, float x, float y)
    {
        pointer = {x, y, 0};
        m_Grid->OnCardDown(card->GetComponent<Sprite2DToolkit::UIItemComponent>()->Item());
        m_Grid->OnPress();
    }
    // Without OnCardDown the grid hears of a press but of no card under it, which leaves the
    // scroll to be tested by itself.
    void PressEmpty(float x, float y)
    {
        pointer = {x, y, 0};
        m_Grid->OnPress();
    }
    // A page keeps all its nine cards, and those without an item are switched off. The card's own
    // flag is read, so the state of its parents does not affect the count.
    int ActiveCards(int32_t page) const
    {
        int active = 0;
        for (int32_t i = 0; i < (*m_Grid->ActivePages)[page]->Cards->Count(); ++i)
            active += (*(*m_Grid->ActivePages)[page]->Cards)[i]->gameObject()->activeSelf() ? 1 : 0;
        return active;
    }
    std::string Label() const { return m_Label->text() != nullptr ? m_Label->text()->ToUtf8() : std::string(); }

    Vector3 pointer{0, 0, 0};
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<Game::Core::RecordingSoundPlayer> m_Sounds;
    std::vector<Ref<NuvroEngine::GameObject>> m_Objects;
    std::vector<Ref<Game::Items::ItemDefinition>> m_Items;
    Ref<CardPage> m_PagePrefab;
    Ref<Sprite2DToolkit::ToggleButtonComponent> m_DotPrefab;
    Ref<RichText::RecordingRichText> m_Label;
    Ref<DragItem> m_Grid;
    // Still set after the grid has dropped its own DragCopy, so a test can look at the copy after
    // the release.
    DragItem::ItemCardRef m_Copy;
    std::vector<std::string> m_Log;
    // Only ever counts up, so tests take a reading first and compare against it.
    int m_Populated = 0;
};

TEST_F(DragItemTest, AwakeMakesTwoPagesOfPooledCardsLinkedToTheGridsButton)
{
    MakeGrid();
    EXPECT_EQ(9, m_Grid->CardsPerPage);
    EXPECT_EQ("- / -", Label());
    // The two pages are counted over the pool and the screen together, so the test does not depend
    // on whether awake already shows one. The next line takes a page from whichever list has it.
    ASSERT_EQ(2, m_Grid->PagePool->Count() + m_Grid->ActivePages->Count());
    Ref<CardPage> page = m_Grid->ActivePages->Count() > 0 ? (*m_Grid->ActivePages)[0] : (*m_Grid->PagePool)[0];
    ASSERT_EQ(9, page->Cards->Count());
    EXPECT_EQ(7, page->gameObject()->layer()) << "the grid's layer";
    EXPECT_EQ(m_Grid->ContentRoot.Get(), page->transform()->parent().Get());
    Ref<NuvroEngine::NovaBehaviour> card = (*page->Cards)[4];
    EXPECT_EQ(page->transform().Get(), card->transform()->parent().Get());
    EXPECT_EQ(&m_Grid->GridButton->Item(), card->GetComponent<Sprite2DToolkit::UIItemComponent>()->Item().ParentItem());
}

TEST_F(DragItemTest, ListsFillOnePageAtATimeWithTheLabelAndDots)
{
    MakeGrid();
    // The last page is (count - 1) / 9, and 0 for an empty list: 9 items end on page 0, 10 on page
    // 1 and 19 on page 2. The final case shrinks the list from three pages to one, so pages and
    // dots left over would show up.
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
        {19, 2, 9, "1 / 3"},
        {4, 0, 4, "1 / 1"},
    };
    for (const auto& c : cases)
    {
        m_Grid->SetItems(List(c.count));
        EXPECT_EQ(c.lastPage, m_Grid->LastPage) << c.count;
        EXPECT_EQ(100.0f * static_cast<float>(c.lastPage), m_Grid->MaxScroll) << c.count;
        ASSERT_EQ(1, m_Grid->ActivePages->Count()) << c.count << ": only the page on screen";
        EXPECT_EQ(c.activeOnFirst, ActiveCards(0)) << c.count;
        EXPECT_EQ(c.label, Label()) << c.count;
        EXPECT_EQ(c.lastPage + 1, m_Grid->PageIndicator->get_PageCount()) << c.count;
        EXPECT_EQ(0, m_Grid->PageToggleGroup->SelectedIndex()) << c.count;
    }
    // Ten items put a single one, index 9 with the id 109, on the second page. Thirty frames are
    // enough for the turn to end, after which only that page is left on screen.
    m_Grid->SetItems(List(10));
    m_Grid->GoToPage(1);
    Frames(30);
    ASSERT_TRUE(m_Grid->IsAtPage());
    ASSERT_EQ(1, m_Grid->ActivePages->Count());
    EXPECT_EQ(1, ActiveCards(0)) << "the second page shows one card at slot 0";
    EXPECT_EQ(109, Card(0, 0)->get_Item()->Id);
    EXPECT_EQ("2 / 2", Label());
    EXPECT_EQ(1, m_Grid->PageToggleGroup->SelectedIndex());
    // Slot 0 lies at the page's origin whichever page is shown, since the offsets count from the
    // page and not from the whole list.
    const Vector3 fifth = Card(0, 0)->transform()->localPosition();
    EXPECT_FLOAT_EQ(0.0f, fifth.x);
    EXPECT_FLOAT_EQ(0.0f, fifth.y);
}

TEST_F(DragItemTest, CardsArePlacedByColumnAndRowAndPagesByScroll)
{
    MakeGrid();
    m_Grid->SetItems(List(20));
    // With three columns, slot 5 falls in column 5 % 3 = 2 and row 5 / 3 = 1, which gives x = 2 *
    // 10 and y = 1 * -10.
    const Vector3 sixth = Card(0, 5)->transform()->localPosition();
    EXPECT_FLOAT_EQ(20.0f, sixth.x) << "column 2";
    EXPECT_FLOAT_EQ(-10.0f, sixth.y) << "row 1";
    // A page stands at its number times 100 less the scroll: page 1 at 100 - 150 = -50 and page 2
    // at 200 - 150 = 50.
    m_Grid->SetScroll(150.0f);
    ASSERT_EQ(2, m_Grid->ActivePages->Count()) << "half way between two pages";
    EXPECT_EQ(1, m_Grid->FirstVisiblePage);
    EXPECT_EQ(2, m_Grid->LastVisiblePage);
    EXPECT_FLOAT_EQ(-50.0f, (*m_Grid->ActivePages)[0]->transform()->localPosition().x);
    EXPECT_FLOAT_EQ(50.0f, (*m_Grid->ActivePages)[1]->transform()->localPosition().x);
    EXPECT_EQ(2, ActiveCards(1)) << "items 18 and 19";
    // Page 2 would now stand a full page width to the side, so it goes back to the pool. The sum
    // of both lists stays at two, which shows that pages are used again.
    m_Grid->SetScroll(100.0f);
    EXPECT_EQ(1, m_Grid->ActivePages->Count()) << "one page on an exact page position";
    EXPECT_EQ(2, m_Grid->PagePool->Count() + m_Grid->ActivePages->Count()) << "no page made beyond the two";
}

TEST_F(DragItemTest, AScrollWithinTheSameVisiblePagesOnlyMovesThem)
{
    MakeGrid();
    m_Grid->SetItems(List(20));
    // Any scroll strictly between 100 and 200 shows pages 1 and 2, so the three positions that
    // follow keep the range reached here.
    m_Grid->SetScroll(110.0f);
    const int populated = m_Populated;
    for (float scroll : {120.0f, 150.0f, 190.0f})
        m_Grid->SetScroll(scroll);
    EXPECT_EQ(populated, m_Populated) << "the same pair of pages is not filled again";
    m_Grid->SetScroll(200.0f);
    EXPECT_EQ(populated + 2, m_Populated) << "a new range fills its page (two items on page 2)";
    // The range does not change this time. Page 2 is filled once more for its two items, which
    // brings the total to four.
    m_Grid->Refresh();
    EXPECT_EQ(populated + 4, m_Populated) << "a forced refresh fills again";
}

TEST_F(DragItemTest, PullingPastEitherEndMovesAtHalfSpeedAndTheReleaseSnapsBack)
{
    MakeGrid();
    m_Grid->SetItems(List(10));
    // The move to 560 only starts the scroll and shifts nothing. From there 40 pixels to the right
    // would give -40, which is halved to -20 before the first page.
    PressEmpty(500, 300);
    MoveTo(560, 300);
    ASSERT_TRUE(m_Grid->IsScrolling);
    EXPECT_EQ((std::vector<std::string>{"scroll started"}), m_Log);
    MoveTo(600, 300);
    EXPECT_FLOAT_EQ(-20.0f, m_Grid->get_ScrollPosition()) << "40 to the right before the first page";
    // The pointer rests for half a second before the release, so this tests the snap back and not
    // a flick.
    Frames(30);
    m_Grid->OnRelease();
    Frames(30);
    EXPECT_FLOAT_EQ(0.0f, m_Grid->get_ScrollPosition());
    EXPECT_EQ(0, m_Grid->get_CurrentPage());
    EXPECT_EQ("scroll ended page 0", m_Log.back());

    m_Grid->GoToPage(1);
    Frames(30);
    // The same pull at the other end: from 440 to 400 is 40 pixels to the left, and half of that
    // on top of 100 gives 120.
    PressEmpty(500, 300);
    MoveTo(440, 300);
    MoveTo(400, 300);
    EXPECT_FLOAT_EQ(120.0f, m_Grid->get_ScrollPosition()) << "40 to the left past the last page";
    Frames(30);
    m_Grid->OnRelease();
    Frames(30);
    EXPECT_FLOAT_EQ(100.0f, m_Grid->get_ScrollPosition());
    EXPECT_EQ(1, m_Grid->get_CurrentPage());
}

TEST_F(DragItemTest, AFlickTurnsExactlyOnePageNeverPastTheEnds)
{
    MakeGrid();
    m_Grid->SetItems(List(30));
    // The first move of 60 pixels starts the scroll; the second is the flick measured.
    const struct
    {
        int32_t from;
        float flick;
        int32_t to;
    } cases[] = {
        {0, -60.0f, 1}, {1, -50.0f, 2}, {3, -80.0f, 3}, {3, 80.0f, 2}, {0, 80.0f, 0}, {2, -20.0f, 2}, {1, 45.0f, 1},
    };
    for (const auto& c : cases)
    {
        m_Grid->GoToPage(c.from);
        Frames(30);
        // The starting move goes the same way as the flick. For {0, -60, 1} the pointer goes from
        // 500 to 440, which starts the scroll, then to 380, where it is released.
        const float side = c.flick < 0.0f ? -1.0f : 1.0f;
        PressEmpty(500, 300);
        MoveTo(500 + side * 60.0f, 300);
        ASSERT_TRUE(m_Grid->IsScrolling);
        MoveTo(500 + side * 60.0f + c.flick, 300);
        m_Grid->OnRelease();
        Frames(30);
        EXPECT_EQ(c.to, m_Grid->get_CurrentPage()) << "from " << c.from << " by " << c.flick;
        EXPECT_TRUE(m_Grid->IsAtPage());
    }
    // The turns above have made sounds of their own, so the record is emptied first. The last case
    // ended on page 1, which makes page 2 a real change.
    m_Sounds->m_Requests.clear();
    m_Grid->GoToPage(2);
    ASSERT_EQ(1u, m_Sounds->m_Requests.size()) << "a changed page sounds";
    EXPECT_EQ(PagedCardGrid::kPageTurnSound, m_Sounds->m_Requests[0].name);
    m_Grid->GoToPage(2);
    EXPECT_EQ(1u, m_Sounds->m_Requests.size()) << "the same page does not";
}

TEST_F(DragItemTest, OnlyAMostlySidewaysMoveScrolls)
{
    MakeGrid();
    m_Grid->SetItems(List(20));
    // The limit on the slope lies between 37.4 / 60 = 0.623 and 37.6 / 60 = 0.627. The last case
    // is perfectly level but too short, as 0.4 inch does not start a scroll.
    const struct
    {
        float dx, dy;
        bool scrolls;
    } cases[] = {
        {60, 0, true}, {60, 30, true}, {60, 37.4f, true}, {60, 37.6f, false}, {-60, -40, false}, {40, 0, false},
    };
    for (const auto& c : cases)
    {
        PressEmpty(500, 300);
        MoveTo(500 + c.dx, 300 + c.dy);
        EXPECT_EQ(c.scrolls, m_Grid->IsScrolling) << c.dx << ", " << c.dy;
        m_Grid->OnRelease();
        // Half a second lets the grid come to rest, so one case does not run into the next.
        Frames(30);
    }
}

TEST_F(DragItemTest, ATapReportsTheItemThenTheCardOnlyNearWhereThePressBegan)
{
    MakeGrid();
    m_Grid->SetItems(List(12));
    PressCard(Card(0, 2), 300, 300);
    // The release is 15 across and 10 up from the press, about 18 pixels or 0.18 inch, which still
    // counts as a tap.
    pointer = {315, 310, 0};
    m_Grid->OnRelease();
    EXPECT_EQ((std::vector<std::string>{"item 102", "card"}), m_Log);
    EXPECT_EQ(nullptr, m_Grid->PressedCard);

    m_Log.clear();
    PressCard(Card(0, 2), 300, 300);
    pointer = {300, 321, 0};
    m_Grid->OnRelease();
    EXPECT_TRUE(m_Log.empty()) << "0.21 inch away: no tap";

    m_Grid->GoToPage(1);
    // Three frames are 0.05 second, so the turn is still under way. The pointer does not move
    // between press and release, which leaves the turn as the only reason for no tap.
    Frames(3);
    PressCard(Card(0, 0), 300, 300);
    m_Grid->OnRelease();
    EXPECT_TRUE(m_Log.empty()) << "while the page still turns: no tap";
}

TEST_F(DragItemTest, AHoldOrAVerticalPullDragsACopyOutAndTheReleaseEndsItAnywhere)
{
    MakeGrid();
    m_Grid->SetItems(List(12));
    Ref<ItemCard> source = Card(0, 4);
    PressCard(source, 300, 300);
    // Twenty frames are 0.33 second, and the 12 that follow make 0.53, just past the half second a
    // hold needs.
    Frames(20);
    EXPECT_FALSE(m_Grid->IsDragging) << "a third of a second";
    Frames(12);
    ASSERT_TRUE(m_Grid->IsDragging) << "half a second";
    EXPECT_EQ((std::vector<std::string>{"drag starting", "drag started 104"}), m_Log);
    ASSERT_NE(nullptr, m_Copy);
    EXPECT_NE(source.Get(), m_Copy.Get());
    EXPECT_EQ(kDragLayer, m_Copy->gameObject()->layer());
    EXPECT_FALSE(m_Grid->IsPressed);
    const Vector3 start = m_Copy->transform()->position();
    // The camera maps pixels straight to world units, so the copy must move by exactly the
    // pointer's change of 40 and -50. A copy that jumped to the pointer would fail here.
    MoveTo(340, 250);
    const Vector3 moved = m_Copy->transform()->position();
    EXPECT_FLOAT_EQ(start.x + 40.0f, moved.x) << "the copy keeps its grab offset";
    EXPECT_FLOAT_EQ(start.y - 50.0f, moved.y);

    m_Grid->OnRelease();
    EXPECT_EQ("drag ended alive", m_Log.back());
    EXPECT_FALSE(m_Grid->IsDragging);
    EXPECT_EQ(nullptr, m_Grid->DragCopy);
    Frames(1);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(m_Copy.Get())) << "destroyed after the event";

    m_Log.clear();
    PressCard(Card(0, 1), 300, 300);
    // Thirty pixels, 0.3 inch, are not enough, but 50 are. Only two frames pass in all, so the
    // hold time cannot be what starts this drag.
    MoveTo(300, 330);
    EXPECT_FALSE(m_Grid->IsDragging);
    MoveTo(300, 350);
    EXPECT_TRUE(m_Grid->IsDragging) << "half an inch up";
    m_Grid->OnRelease();
}

TEST_F(DragItemTest, AHoldWhileAPageTurnsStartsNoDrag)
{
    MakeGrid();
    m_Grid->SetItems(List(20));
    // At 30 the grid stands between pages 0 and 1, and the press comes before a single frame of
    // the turn has run.
    m_Grid->SetScroll(30.0f);
    m_Grid->GoToPage(1);
    PressCard(Card(0, 0), 300, 300);
    // The press stops the turn half way: the grid is not at a page.
    Frames(40);
    EXPECT_FALSE(m_Grid->IsAtPage());
    EXPECT_FALSE(m_Grid->IsDragging);
    m_Grid->OnRelease();
}

TEST_F(DragItemTest, TheLocksStopTheScrollOrTheDragButNotTheOther)
{
    MakeGrid();
    m_Grid->SetItems(List(20));
    m_Grid->set_ScrollLocked(true);
    PressCard(Card(0, 0), 300, 300);
    // A level move of 80 pixels would scroll a free grid. The 30 frames after it bring the press
    // past half a second, so the drag then comes from the hold.
    MoveTo(380, 300);
    EXPECT_FALSE(m_Grid->IsScrolling) << "locked: no scroll";
    EXPECT_NE(nullptr, m_Grid->PressedCard) << "and the press goes on";
    Frames(30);
    EXPECT_TRUE(m_Grid->IsDragging) << "holding still drags";
    m_Grid->OnRelease();
    m_Grid->set_ScrollLocked(false);

    m_Log.clear();
    m_Grid->set_DragLocked(true);
    PressCard(Card(0, 0), 300, 300);
    // Both ways to start a drag are tried under the lock: first a hold of 0.67 second, then an
    // upward pull of one inch.
    Frames(40);
    MoveTo(300, 400);
    EXPECT_FALSE(m_Grid->IsDragging);
    // The pointer goes back to where the press began, since a release an inch away would not count
    // as a tap.
    pointer = {300, 300, 0};
    m_Grid->OnRelease();
    EXPECT_EQ((std::vector<std::string>{"item 100", "card"}), m_Log) << "locked drags still tap";
}

TEST_F(DragItemTest, TheSourceCardIsHiddenExactlyWhileItsCopyIsDragged)
{
    MakeGrid();
    m_Grid->HideSourceWhileDragging = true;
    m_Grid->SetItems(List(5));
    Ref<ItemCard> source = Card(0, 3);
    PressCard(source, 300, 300);
    // Twenty-nine frames are 0.48 second, just short of the hold, and three more pass it. The card
    // must stay visible up to the moment its copy exists.
    Frames(29);
    EXPECT_TRUE(source->gameObject()->activeSelf());
    Frames(3);
    ASSERT_TRUE(m_Grid->IsDragging);
    EXPECT_FALSE(source->gameObject()->activeSelf());
    MoveTo(200, 200);
    EXPECT_FALSE(source->gameObject()->activeSelf());
    // No frame runs before the next check, so the release itself must show the source card again.
    m_Grid->OnRelease();
    EXPECT_TRUE(source->gameObject()->activeSelf());
}

TEST_F(DragItemTest, ItemsBeforeAwakeAreIgnoredAndTheSameListObjectOnlyRefills)
{
    // This object is never made active, so its grid does not wake, and the list handed to it must
    // leave its own list empty.
    Ref<NuvroEngine::GameObject> sleeping = MakeObject("Sleeping", false);
    Ref<DragItem> early = sleeping->AddComponent<DragItem>();
    early->SetItems(List(4));
    EXPECT_EQ(0, early->Items->Count()) << "nothing before awake";

    MakeGrid();
    Ref<DragItem::ItemList> list = List(20);
    m_Grid->SetItems(list);
    m_Grid->GoToPage(1);
    Frames(30);
    // The caller's list now has 19 items. The grid goes on showing 20, because a list object it
    // already knows makes it refill its cards without reading the list again.
    list->RemoveAt(0);
    const int populated = m_Populated;
    m_Grid->SetItems(list);
    EXPECT_EQ(1, m_Grid->get_CurrentPage()) << "the page is kept";
    // Page 1 holds the items 9 to 17, so one refill makes nine calls.
    EXPECT_EQ(populated + 9, m_Populated) << "and its cards filled again";
    EXPECT_EQ(20, m_Grid->Items->Count()) << "the grid's own copy of the list";

    // The contents equal what the grid already holds, but the object is new. The object alone
    // decides, and the grid goes back to page 0.
    m_Grid->SetItems(List(20));
    EXPECT_EQ(0, m_Grid->get_CurrentPage()) << "another list object starts again";
}
} // namespace
