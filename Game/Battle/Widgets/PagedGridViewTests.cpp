// The paged grid on the real player loop with a fake pointer, screen (100 dots per inch)
// and interface camera (a world unit a pixel): the pages of seven entries, the pool of
// rows out of view, the half-speed drag past either end, the flick that turns one page and
// the slow drag that snaps to the nearest, the mostly vertical movement that never drags,
// SetData with an equal list, the tap that forgets its item, the page sound and the seen
// entries, and a screen that reports no dots per inch.

#include "Game/Battle/Widgets/PagedGridView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/Widgets/TestPagedGridParts.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace PagedGridViewTests
{
// Plain counters outside the fixture, because the delegates are built from free functions that
// cannot reach fixture members. SetUp zeroes them, so each test counts only its own calls.
int s_Populated = 0;
int s_Released = 0;
// Sprites receive this collection as a raw pointer from Populate, so it has to outlive them;
// TearDown frees it only after the game objects are gone.
std::unique_ptr<Sprite2D::SpriteCollection> s_Collection;
// The lobby's populate: the item's sprite is named after the entry (a script string).
void Populate(ScriptRuntime::Ref<Game::Battle::PagedGridItem> item, ScriptRuntime::Ref<ScriptRuntime::Object> entry)
{
    ++s_Populated;
    // The cast is unchecked, so each entry must be a script string, and its text must name one of
    // the definitions entry0 to entry19 that SetUp adds.
    item->sprite->Sprite().SetSprite(s_Collection.get(), static_cast<System::String*>(entry.Get())->ToUtf8());
}
void Release(ScriptRuntime::Ref<Game::Battle::PagedGridItem>)
{
    // Counts one per item rather than one per row, so releasing two rows of six adds 12.
    ++s_Released;
}
} // namespace PagedGridViewTests

namespace
{
using Game::Battle::PagedGridItem;
using Game::Battle::PagedGridRow;
using Game::Battle::PagedGridView;
using Game::Battle::TestGridItem;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Drives the grid by calling its press and release handlers directly and by changing the fake
// pointer between frames. A test calls MakeGrid, then SetEntries, then moves the pointer or the
// page, and reads the grid's public fields.
class PagedGridViewTest : public ScriptLoopTest
{
protected:
    // Twenty of these frames last a third of a second, longer than the 0.25 s snap and the 0.2 s
    // flick window, which is why the tests wait with Frames(20).
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Battle.dll");
        ScriptLoopTest::SetUp();
        RegisterQuaternionInternalCalls();
        using ScriptRuntime::Object;
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The lambdas capture the fixture and read pointer and dpi at the time of each call, so a
        // test changes the input just by assigning those members.
        m_Fakes->Add<void(Vector3f*)>("NuvroEngine.Input::get_mousePosition_Injected(NuvroEngine.Vector3&)",
                                      [this](Vector3f* out) { *out = Vector3f(pointer.x, pointer.y, 0.0f); })
            .Static();
        m_Fakes->Add<float()>("NuvroEngine.Screen::get_dpi()", [this] { return dpi; });
        // Returns the screen point unchanged, so a 40 pixel pointer move is also 40 world units of
        // scroll, and a 100 unit page is one inch wide at 100 dots per inch.
        m_Fakes->Add<void(Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::ScreenToWorldPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](Object*, const Vector3f* in, int32_t, Vector3f* out) { *out = *in; });
        PagedGridViewTests::s_Collection = std::make_unique<Sprite2D::SpriteCollection>("Grid", std::vector<std::string>{"atlas0"}, 1.0f);
        // Twenty names cover the longest list used here, 18 entries; a longer list would need more
        // definitions.
        for (int i = 0; i < 20; ++i)
        {
            Sprite2D::SpriteDefinition definition;
            definition.name = "entry" + std::to_string(i);
            definition.pixelSize = Sprite2D::Vector2{10.0f, 10.0f};
            PagedGridViewTests::s_Collection->Add(definition);
        }
        PagedGridViewTests::s_Populated = PagedGridViewTests::s_Released = 0;
        m_Sounds = std::make_unique<Game::Core::RecordingSoundPlayer>();
        m_Seen = std::make_unique<Game::Battle::TestSeenEntries>();

        GameObject* cameraObject = MakeGameObject("GameCamera");
        Ref<Game::Core::GameCamera> gameCamera = AddScriptOn<Game::Core::GameCamera>(cameraObject);
        cameraObject->Activate();
        m_Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        gameCamera->viewCamera = m_Camera;
    }
    void TearDown() override
    {
        // The fixture's references go first, then the objects, then one more frame runs while the
        // tween host, sprite host, sound player and seen entries still exist for anything the
        // destroyed objects do in it.
        m_Grid = nullptr;
        m_Entries.clear();
        DestroyCreatedGameObjects();
        m_Loop.Frame(kFrame);
        Tweening::TweenHost::Reset();
        Sprite2DToolkit::Sprite2DHost::Reset();
        m_Camera = nullptr;
        Game::Core::GameCamera::ResetStatics();
        m_Sounds.reset();
        m_Seen.reset();
        ScriptLoopTest::TearDown();
        PagedGridViewTests::s_Collection.reset();
        // The fakes go last, so engine calls made during the earlier steps are still answered.
        m_Fakes.reset();
    }
    // A grid of two lines of three items, 100 units a page, items 10 apart.
    void MakeGrid()
    {
        // The prefab objects are never activated here, unlike the content and the grid; they serve
        // only as sources for the rows and items.
        GameObject* itemObject = MakeGameObject("itemPrefab");
        Ref<TestGridItem> item = AddScriptOn<TestGridItem>(itemObject);
        item->sprite = AddScriptOn<Sprite2DToolkit::SpriteComponent>(itemObject);
        item->touch = AddScriptOn<Sprite2DToolkit::UIItemComponent>(itemObject);
        GameObject* rowObject = MakeGameObject("rowPrefab");
        Ref<PagedGridRow> row = AddScriptOn<PagedGridRow>(rowObject);

        GameObject* gridObject = MakeGameObject("grid");
        m_Grid = AddScriptOn<PagedGridView>(gridObject);
        m_Grid->touchItem = AddScriptOn<Sprite2DToolkit::UIItemComponent>(gridObject);
        GameObject* contentObject = MakeGameObject("content", TransformOf(gridObject));
        contentObject->Activate();
        m_Grid->content = GameObjectRefOf(contentObject)->transform();
        m_Grid->itemPrefab = item;
        m_Grid->rowPrefab = row;
        m_Grid->spacingX = 10.0f;
        m_Grid->spacingY = -10.0f;
        // The grid keeps a raw pointer to a fixture member, which outlives it because TearDown
        // destroys the grid object first.
        m_Grid->pageDots = &m_Dots;
        // Activated last, because waking the grid builds its pooled rows at once and needs the
        // prefabs, content and spacing already set.
        gridObject->Activate();
    }
    void SetEntries(int count)
    {
        // Makes new string objects on each call. A test that wants the grid to see an equal list
        // passes m_Entries again instead of calling this.
        m_Entries.clear();
        for (int i = 0; i < count; ++i)
            m_Entries.push_back(System::String::New("entry" + std::to_string(i)));
        m_Grid->SetData(PagedGridView::PopulateAction(&PagedGridViewTests::Populate), PagedGridView::ReleaseAction(&PagedGridViewTests::Release),
                        m_Entries);
    }
    static Ref<NuvroEngine::GameObject> GameObjectRefOf(GameObject* gameObject)
    {
        return Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(gameObject)));
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Loop.Frame(kFrame);
            // The tween host is stepped by hand after the loop's frame; without this call a snap
            // would never advance and the scroll would stay short of its page.
            Tweening::TweenHost::Step();
        }
    }
    void Press(float x, float y)
    {
        // Set before OnPress so the press begins at this point, not where the previous move left
        // the pointer.
        pointer = {x, y, 0};
        m_Grid->OnPress();
    }
    // Moves the pointer to the point and lets a frame read it.
    void MoveTo(float x, float y)
    {
        pointer = {x, y, 0};
        Frames(1);
    }
    int ActiveItems(const Ref<PagedGridRow>& row)
    {
        int active = 0;
        // Reads each item's own flag, so an item counts even when its row or another parent is
        // inactive.
        for (const Ref<PagedGridItem>& item : row->items)
            active += item->gameObject()->activeSelf() ? 1 : 0;
        return active;
    }

    Vector3 pointer{0, 0, 0};
    // At 100, the 0.2 inch tap limit is 20 pixels. A test may set 0 to stand for a screen that
    // reports nothing.
    float dpi = 100.0f;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<Game::Core::RecordingSoundPlayer> m_Sounds;
    std::unique_ptr<Game::Battle::TestSeenEntries> m_Seen;
    Game::Battle::TestPageDots m_Dots;
    Ref<NuvroEngine::Camera> m_Camera;
    Ref<PagedGridView> m_Grid;
    std::vector<Ref<ScriptRuntime::Object>> m_Entries;
};

TEST_F(PagedGridViewTest, SevenEntriesMakeTwoPagesAndTheSecondShowsOneItem)
{
    MakeGrid();
    EXPECT_EQ(2, m_Grid->linesPerPage);
    EXPECT_EQ(3, m_Grid->columns);
    EXPECT_EQ(100.0f, m_Grid->pageWidth);
    // Adds both lists, so the check holds whether a new row waits in the pool or is already in
    // view.
    EXPECT_EQ(2u, m_Grid->rowPool.size() + m_Grid->rows.size()) << "two rows are built at wake-up";
    SetEntries(7);
    // Seven entries at six a page need two pages; the last index is 1 and the furthest scroll is 1
    // x 100.
    EXPECT_EQ(1, m_Grid->lastPage);
    EXPECT_EQ(100.0f, m_Grid->maxScroll);
    // A single recorded count also shows that the dots were told the page count just once.
    ASSERT_EQ(std::vector<int32_t>{2}, m_Dots.counts);
    ASSERT_EQ(1u, m_Grid->rows.size()) << "only the page in view holds a row";
    EXPECT_EQ(1u, m_Grid->rowPool.size());
    EXPECT_EQ(6, ActiveItems(m_Grid->rows[0]));
    const Vector3 fifth = m_Grid->rows[0]->items[4]->transform()->localPosition();
    EXPECT_FLOAT_EQ(10.0f, fifth.x) << "column 1";
    EXPECT_FLOAT_EQ(-10.0f, fifth.y) << "line 1";

    m_Grid->GoToPage(1);
    Frames(20);
    EXPECT_TRUE(m_Grid->IsAtPage());
    EXPECT_FLOAT_EQ(100.0f, m_Grid->get_Scroll());
    ASSERT_EQ(1u, m_Grid->rows.size());
    EXPECT_EQ(1, ActiveItems(m_Grid->rows[0])) << "one item shown, five hidden";
    EXPECT_EQ("entry6", m_Grid->rows[0]->items[0]->sprite->Sprite().CurrentDefinition()->name);
    // A row sits at its page's place less the scroll: 1 x 100 - 100 = 0.
    EXPECT_FLOAT_EQ(0.0f, m_Grid->rows[0]->transform()->localPosition().x);
}

TEST_F(PagedGridViewTest, OnlyPagesInViewHoldRowsAndAChangedPageSoundsAndMarksItsEntriesSeen)
{
    MakeGrid();
    SetEntries(13);
    // Thirteen entries make three pages. At 50, page 0 lies at 0 - 50 = -50 and page 1 at 100 - 50
    // = 50, so both need a row.
    m_Grid->set_Scroll(50.0f);
    EXPECT_EQ(2u, m_Grid->rows.size()) << "half way between two pages";
    EXPECT_FLOAT_EQ(-50.0f, m_Grid->rows[0]->transform()->localPosition().x);
    EXPECT_FLOAT_EQ(50.0f, m_Grid->rows[1]->transform()->localPosition().x);
    // The third page begins at entry 12, so it has one item to show.
    m_Grid->set_Scroll(200.0f);
    EXPECT_EQ(1u, m_Grid->rows.size());
    EXPECT_EQ(1, ActiveItems(m_Grid->rows[0]));
    // Back to the first page, so that the next GoToPage really changes the page and the row in
    // view holds entry0 to entry5.
    m_Grid->set_Scroll(0.0f);

    m_Seen->marks.clear();
    m_Grid->GoToPage(1);
    // The requests were not cleared, so a count of one also shows that SetData and set_Scroll play
    // nothing.
    ASSERT_EQ(1u, m_Sounds->m_Requests.size());
    EXPECT_EQ(PagedGridView::kPageSound, m_Sounds->m_Requests[0].name);
    EXPECT_EQ(Game::Core::SoundGroup::EffectsGroup, m_Sounds->m_Requests[0].group);
    // The marks belong to the page being left, since its row is still in view when GoToPage is
    // called.
    ASSERT_EQ(6u, m_Seen->marks.size()) << "the row in view";
    EXPECT_EQ("entry0", m_Seen->marks[0].first);
    EXPECT_EQ(1, m_Seen->marks[0].second);
    Frames(20);
    auto* first = static_cast<TestGridItem*>(m_Grid->rows[0]->items[0].Get());
    const int32_t refreshes = first->refreshes;
    m_Grid->GoToPage(1);
    EXPECT_EQ(1u, m_Sounds->m_Requests.size()) << "the same page again makes no sound";
    EXPECT_EQ(refreshes + 1, first->refreshes) << "but the items redraw";
}

TEST_F(PagedGridViewTest, DraggingPastEitherEndMovesAtHalfSpeed)
{
    MakeGrid();
    SetEntries(7);
    Press(500, 300);
    // The move that starts the drag does not scroll: the scroll is still 0 here, and the following
    // figures count from that.
    MoveTo(600, 300);
    ASSERT_TRUE(m_Grid->IsDragging());
    // 0 - 40 = -40 would lie before the first page, so only half the move is taken, giving -20.
    MoveTo(640, 300);
    EXPECT_FLOAT_EQ(-20.0f, m_Grid->get_Scroll()) << "40 units before the first page";
    // From -20, the 40 units back end at 20, inside the range, so nothing is halved even though
    // the move began outside.
    MoveTo(600, 300);
    EXPECT_FLOAT_EQ(20.0f, m_Grid->get_Scroll()) << "a move that ends inside is taken whole";
    MoveTo(520, 300);
    EXPECT_FLOAT_EQ(100.0f, m_Grid->get_Scroll()) << "the last page's place is inside";
    // 100 + 40 would pass the end at 100, so half of the 40 is added: 120.
    MoveTo(480, 300);
    EXPECT_FLOAT_EQ(120.0f, m_Grid->get_Scroll()) << "40 units past the last page";
}

TEST_F(PagedGridViewTest, AFlickTurnsOnePageAndASlowDragSnapsToTheNearest)
{
    MakeGrid();
    // Eighteen entries make three full pages, leaving a page on either side of page 1 for the slow
    // drags.
    SetEntries(18);
    // A quick flick of 1.8 inches turns exactly one page.
    Press(500, 300);
    MoveTo(440, 300);
    // Both moves happen within two frames, about 0.03 s, well inside the flick window.
    MoveTo(320, 300);
    m_Grid->OnRelease();
    Frames(20);
    EXPECT_EQ(1, m_Grid->get_Page());
    EXPECT_FLOAT_EQ(100.0f, m_Grid->get_Scroll());

    struct Case
    {
        float distance;
        int32_t page;
    };
    // Slow drags from page 1: 2 units a frame after the drag starts, then held still.
    const Case cases[] = {{70.0f, 2}, {40.0f, 1}, {-70.0f, 0}};
    for (const Case& c : cases)
    {
        m_Grid->GoToPage(1);
        Frames(20);
        Press(500, 300);
        // A positive distance raises the scroll, which means the pointer moves left.
        const float direction = c.distance > 0 ? -1.0f : 1.0f;
        // These 50 pixels only start the drag, so the steps that follow add up to exactly the
        // case's distance.
        MoveTo(500 + direction * 50, 300);
        ASSERT_TRUE(m_Grid->IsDragging());
        for (float moved = 0; moved < std::fabs(c.distance); moved += 2)
            MoveTo(500 + direction * (50 + moved + 2), 300);
        // Holding still for longer than 0.2 s pushes the movement out of the flick window, so the
        // release can only snap.
        Frames(20);
        m_Grid->OnRelease();
        Frames(20);
        EXPECT_EQ(c.page, m_Grid->get_Page()) << c.distance;
        EXPECT_TRUE(m_Grid->IsAtPage()) << c.distance;
    }
}

TEST_F(PagedGridViewTest, AMostlyVerticalMovementNeverStartsASidewaysDrag)
{
    MakeGrid();
    SetEntries(13);
    struct Case
    {
        float dx, dy;
        bool drags;
    };
    // The sideways part must be more than 1.6 times the vertical part, whatever its sign: 80 / 50
    // is exactly 1.6 and fails, 81 / 50 is 1.62 and passes. A move of 40 pixels is too short to
    // start a drag, 60 is enough.
    const Case cases[] = {{80, 50, false}, {81, 50, true}, {-80, -50, false}, {60, 0, true}, {40, 0, false}, {0, 90, false}};
    for (const Case& c : cases)
    {
        Press(500, 300);
        MoveTo(500 + c.dx, 300 + c.dy);
        EXPECT_EQ(c.drags, m_Grid->IsDragging()) << c.dx << "," << c.dy;
        // Ends the press and lets any snap finish, so the next case starts without a drag under
        // way.
        m_Grid->OnRelease();
        Frames(20);
    }
}

TEST_F(PagedGridViewTest, AnEqualListKeepsThePageAndOnlyRefills)
{
    MakeGrid();
    SetEntries(13);
    m_Grid->GoToPage(1);
    Frames(20);
    // Taken after the snap has settled, so the difference below comes from SetData alone.
    const int populated = PagedGridViewTests::s_Populated;
    m_Grid->SetData(PagedGridView::PopulateAction(&PagedGridViewTests::Populate), PagedGridView::ReleaseAction(&PagedGridViewTests::Release),
                    m_Entries);
    EXPECT_EQ(1, m_Grid->get_Page());
    EXPECT_FLOAT_EQ(100.0f, m_Grid->get_Scroll());
    EXPECT_EQ(populated + 6, PagedGridViewTests::s_Populated) << "the row in view is refilled";
    SetEntries(12);
    EXPECT_EQ(0, m_Grid->get_Page()) << "another list starts again";
    EXPECT_FLOAT_EQ(0.0f, m_Grid->get_Scroll());
    EXPECT_EQ(1, m_Grid->lastPage);

    m_Grid->gameObject()->SetActive(false);
    // The counter started at 0, so the total also shows that neither turning pages nor the new
    // lists released an item earlier.
    EXPECT_EQ(12, PagedGridViewTests::s_Released) << "every item of the two rows, in view and in the pool";
}

TEST_F(PagedGridViewTest, AReleaseWithinAFifthOfAnInchForgetsThePressedItem)
{
    MakeGrid();
    SetEntries(7);
    Ref<PagedGridItem> item = m_Grid->rows[0]->items[0];
    struct Case
    {
        float dx, dy;
        bool kept;
    };
    // Moving (10, 10) covers about 14 pixels, or 0.14 inch, and counts as a tap; (0, 30) covers
    // 0.3 inch and does not.
    const Case cases[] = {{10, 10, false}, {0, 30, true}};
    for (const Case& c : cases)
    {
        Press(500, 300);
        // Follows Press as a touch on an item would, and sets the pressed item anew in each round,
        // since the first case clears it.
        m_Grid->OnItemPressed(item->touch->Item());
        ASSERT_EQ(item.Get(), m_Grid->pressedItem.Get());
        MoveTo(500 + c.dx, 300 + c.dy);
        m_Grid->OnRelease();
        EXPECT_EQ(c.kept, m_Grid->pressedItem != nullptr) << c.dx << "," << c.dy;
    }
}

TEST_F(PagedGridViewTest, AScreenWithoutDotsPerInchMeasuresEveryMovementAsNothing)
{
    // Set before the grid is made, so every measurement in this test reads 0.
    dpi = 0.0f;
    EXPECT_EQ(0.0f, PagedGridView::Inches(250.0f));
    MakeGrid();
    SetEntries(13);
    Press(500, 300);
    MoveTo(200, 300);
    EXPECT_FALSE(m_Grid->IsDragging()) << "no drag starts";
    m_Grid->OnRelease();
    // With the minimum at 0, a measured distance of 0 is enough to start a drag, which lets the
    // test reach the release logic on such a screen.
    m_Grid->minDragInches = 0.0f;
    Press(500, 300);
    MoveTo(480, 300);
    ASSERT_TRUE(m_Grid->IsDragging());
    // Scrolling follows world units rather than inches, so the content still moves, but by so
    // little that the first page stays nearest.
    MoveTo(470, 300);
    m_Grid->OnRelease();
    Frames(20);
    EXPECT_EQ(0, m_Grid->get_Page()) << "a flick reads as none: the nearest page";
    // Guards against a division by the zero dots per inch leaking an infinite or undefined value
    // into the scroll.
    EXPECT_TRUE(std::isfinite(m_Grid->get_Scroll()));
}
} // namespace
