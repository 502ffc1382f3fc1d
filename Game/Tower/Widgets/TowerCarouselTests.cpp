// The tower carousel on the real player loop: the pages built once from the towers sorted
// by their place, the tints and the automatic pick of the page, the slide-in, the drags
// (the nearest page, a flick, half speed beyond the ends, a vertical movement, a tap), the
// selection sound once per change and no work on the views at rest.

#include "Game/Tower/Widgets/TowerCarousel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Tower/TestTowerGameLink.h"
#include "Game/Tower/Widgets/TestTowerPageDots.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/Calls/CoreModule/CameraCalls.h"
#include "ScriptApi/Calls/CoreModule/InputCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Tower::CompletedTower;
using Game::Tower::TowerCarousel;
using Game::Tower::TowerDefinition;
using Game::Tower::TowerListItem;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Page width in pixels. The faked camera maps screen to world one to one, so it is also the width
// in world units: page 2 rests at offset -2000.
constexpr float kPage = 1000.0f;
// Ten of these frames cover the 0.2 second flick window, and 13 of them (0.26 seconds) outlast a
// 0.25 second snap.
constexpr float kFrame = 0.02f;

// Fixture that plays the finger by hand: a test sets m_Pointer, raises the touch area's press and
// release events and runs frames, and the carousel reads the pointer through the faked input and
// camera calls. Time passes only through Frame, so durations are counted in frames of kFrame
// seconds.
class TowerCarouselTest : public ScriptLoopTest
{
protected:
    // The order matters. The script images are listed before the base class starts up, the engine
    // calls are replaced before any object that may use them exists, and the carousel's object is
    // switched on as the last step, when its references are filled in.
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Tower.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        // Dpi and LoadTowers are plain static functions without captures and reach the running
        // test through this pointer, so it is set before they are registered.
        s_Test = this;
        Tweening::TweenHost::Reset();
        Game::Core::GameCamera::ResetStatics();
        Game::Core::TestResourceTable::Install();
        m_Texts.AddTable("EN", "Common", "<texts><entry key='north_name'>North</entry></texts>");
        m_Texts.Install();
        ScriptRuntime::AddInternalCall("NuvroEngine.Screen::get_dpi()", &Dpi);
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::LoadAll", &LoadTowers);
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The lambda reads m_Pointer afresh at each call, so changing that field is all it takes
        // to move the finger.
        m_Fakes->Add<InputCalls::get_mousePosition_Injected::Signature>(InputCalls::get_mousePosition_Injected::kScriptName,
                                                                       [this](Vector3f* position) { std::memcpy(position, &m_Pointer, sizeof(m_Pointer)); })
            .Static();
        // One world unit per screen pixel.
        m_Fakes->Add<CameraCalls::ScreenToWorldPoint_Injected::Signature>(
            CameraCalls::ScreenToWorldPoint_Injected::kScriptName,
            [](ScriptRuntime::Object*, const Vector3f* screen, int32_t, Vector3f* world) { std::memcpy(world, screen, sizeof(Vector3f)); });

        Ref<NuvroEngine::GameObject> cameraObject = MakeObject("game camera");
        // The carousel takes its page width from here: the tests expect PageWidth to equal kPage.
        cameraObject->AddComponent<Sprite2DToolkit::ToolkitCameraComponent>()->m_ReferenceWidth = static_cast<int32_t>(kPage);
        cameraObject->AddComponent<Game::Core::GameCamera>();

        // The sort orders are not in array order, so sorting shows: east (1) becomes page 0, south
        // (2) page 1 and north (3) page 2. The page numbers in the tests below rest on this.
        m_Towers = {Tower("north", 3), Tower("east", 1), Tower("south", 2)};

        Ref<NuvroEngine::GameObject> holder = MakeObject("carousel");
        // Kept inactive while the component is added and wired, so that OnEnable first runs with
        // the touch areas and the dots already assigned.
        holder->SetActive(false);
        m_Content = MakeObject("content");
        m_Content->transform()->set_localPosition(kStart);
        m_AnchorTemplate = MakeObject("anchor");
        m_AnchorTemplate->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_AnchorTemplate->transform()->SetParent(m_Content->transform(), false);
        // The height differs from zero so that a test can check that each page's anchor keeps the
        // template's height while its x is set to its page.
        m_AnchorTemplate->transform()->set_localPosition({0, -20, 0});
        // The views hang under their own parent and not under the content strip. Moving the strip
        // therefore moves the anchors alone, and a view ends up over its anchor only if the
        // carousel puts it there.
        Ref<NuvroEngine::GameObject> views = MakeObject("views");
        m_ViewTemplate = MakeObject("view");
        m_ViewTemplate->transform()->SetParent(views->transform(), false);
        Ref<TowerListItem> item = m_ViewTemplate->AddComponent<TowerListItem>();
        item->ListIconSprite = m_ViewTemplate->AddComponent<Sprite2DToolkit::SpriteComponent>();
        item->ListBadgeSprite = item->ListIconSprite;
        Ref<NuvroEngine::GameObject> title = MakeObject("title");
        title->transform()->SetParent(m_ViewTemplate->transform(), false);
        item->TitleText = title->AddComponent<RichText::RecordingRichText>();

        m_Carousel = holder->AddComponent<TowerCarousel>();
        m_Carousel->ViewTemplate = m_ViewTemplate;
        m_Carousel->AnchorTemplate = m_AnchorTemplate;
        m_Carousel->Content = m_Content->transform();
        m_Carousel->InputCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        m_Carousel->TouchAreas = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::UIItemComponent>>(1);
        (*m_Carousel->TouchAreas)[0] = MakeObject("touch area")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Carousel->PageDots = &m_Dots;
        holder->SetActive(true);
    }
    // Tweens go first, so that none is stepped on a carousel that is being destroyed. The fakes
    // and s_Test go near the end, because their callbacks use the fixture without checking it.
    void TearDown() override
    {
        Tweening::TweenHost::Reset();
        m_Carousel = nullptr;
        m_Content = m_ViewTemplate = m_AnchorTemplate = nullptr;
        // Destroying a parent takes its children with it: the content goes before its anchor and
        // the views' parent before the view and title. The test skips entries that are already
        // gone.
        for (Ref<NuvroEngine::GameObject>& object : m_Objects)
            if (NuvroEngine::Object::op_Implicit(object.Get()))
                NuvroEngine::Object::DestroyImmediate(object.Get());
        m_Objects.clear();
        for (Ref<TowerDefinition>& tower : m_Towers)
            NuvroEngine::Object::DestroyImmediate(tower.Get(), true);
        m_Towers.clear();
        DestroyCreatedGameObjects();
        Game::Core::GameCamera::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        Game::Core::LocalizationService::SetHost(nullptr);
        m_Fakes.reset();
        s_Test = nullptr;
        ScriptLoopTest::TearDown();
    }

    // Creates an object and records it in m_Objects, which TearDown destroys. Objects made in
    // another way are not covered by that list.
    Ref<NuvroEngine::GameObject> MakeObject(const char* name)
    {
        Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        m_Objects.push_back(object);
        return object;
    }
    // Builds a definition whose name key comes from its id, as in north and north_name. It is not
    // recorded for clean-up here; the caller keeps it in m_Towers, which TearDown empties.
    static Ref<TowerDefinition> Tower(const char* id, int32_t sortOrder)
    {
        Ref<TowerDefinition> tower = NuvroEngine::ScriptableObject::CreateInstance<TowerDefinition>();
        tower->Id = System::String::New(id);
        tower->NameKey = System::String::New(std::string(id) + "_name");
        tower->SortOrder = sortOrder;
        return tower;
    }
    // Read at each call, so a test can change m_Dpi after SetUp, as long as it does so before the
    // carousel asks.
    static float Dpi() { return s_Test->m_Dpi; }
    // Stands in for the resource folder: notes each folder asked for, so that a test can count the
    // loads, and returns a new array of m_Towers in their unsorted order. It ignores the requested
    // type.
    static ScriptRuntime::Object* LoadTowers(ScriptRuntime::Object* path, ScriptRuntime::Object*)
    {
        s_Test->m_LoadedFolders.push_back(static_cast<System::String*>(path)->ToUtf8());
        auto loaded = ScriptRuntime::NewArray<Ref<NuvroEngine::Object>>(static_cast<int32_t>(s_Test->m_Towers.size()));
        for (size_t i = 0; i < s_Test->m_Towers.size(); ++i)
            (*loaded)[static_cast<int32_t>(i)] = s_Test->m_Towers[i];
        return loaded.DetachFloating();
    }

    // One frame of the loop, the tweens stepped after it.
    void Frame(float seconds = kFrame)
    {
        m_Loop.Frame(seconds);
        Tweening::TweenHost::Step();
    }
    void Frames(int count, float seconds = kFrame)
    {
        for (int i = 0; i < count; ++i)
            Frame(seconds);
    }
    Sprite2D::UIItem& TouchArea() { return (*m_Carousel->TouchAreas)[0]->Item(); }
    // The pointer is placed before the event is raised, so that the press begins at the given
    // point. The finger then stays down until Release.
    void Press(float x, float y = 300.0f)
    {
        m_Pointer = {x, y, 0};
        TouchArea().OnPress.Raise();
        Frame();
    }
    // Moves the finger by (dx, dy) in steps of the given pixels, one frame each.
    void Drag(float dx, float step, float dy = 0.0f)
    {
        // The step sets the number of frames, and so the speed: -100 in steps of 10 is ten frames,
        // or 0.2 seconds. With dx of 0 there are no steps, so dy is not applied either.
        const int steps = static_cast<int>(std::round(std::fabs(dx) / step));
        for (int i = 0; i < steps; ++i)
        {
            m_Pointer.x += dx / static_cast<float>(steps);
            m_Pointer.y += dy / static_cast<float>(steps);
            Frame();
        }
    }
    // Starts a drag (the first few pixels start it and move nothing).
    void PressAndStartDrag(float x = 500.0f)
    {
        // Ten pixels sideways pass the drag threshold, which is 7 pixels at the default 100 dots
        // per inch. Distances dragged after this call count in full, so a test can compare them
        // directly with the offset.
        Press(x);
        m_Pointer.x -= 10.0f;
        Frame();
    }
    void Release()
    {
        TouchArea().OnRelease.Raise();
        Frame();
    }
    // Twenty frames are 0.4 seconds, enough for a 0.25 second snap to finish.
    void Settle() { Frames(20); }
    // Counts the selection sound alone, over the whole test. Callers compare two counts to learn
    // what one action added.
    size_t Sounds() const
    {
        size_t count = 0;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            count += request.name == TowerCarousel::kSelectSound ? 1 : 0;
        return count;
    }
    // Shows the carousel and lets the strip come to rest on its page.
    void ShowAndSettle(int32_t index = -1)
    {
        m_Carousel->Show(index);
        Settle();
    }

    // Three different non-zero coordinates, so a test can tell that the offset is added to the
    // strip's x and that y and z keep their start values.
    static constexpr Vector3 kStart{5, 7, 9};
    static inline TowerCarouselTest* s_Test = nullptr;
    // In dots per inch. It turns the thresholds of 0.07 and 0.16 inch into 7 and 16 pixels.
    float m_Dpi = 100.0f;
    Vector3 m_Pointer{0, 0, 0};
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Game::Core::TestLocalizationHost m_Texts;
    Game::Core::RecordingSoundPlayer m_Sounds;
    Game::Tower::TestTowerGameLink m_Link;
    Game::Tower::TestTowerPageDots m_Dots;
    std::vector<Ref<TowerDefinition>> m_Towers;
    std::vector<std::string> m_LoadedFolders;
    std::vector<Ref<NuvroEngine::GameObject>> m_Objects;
    Ref<NuvroEngine::GameObject> m_Content, m_ViewTemplate, m_AnchorTemplate;
    Ref<TowerCarousel> m_Carousel;
};

// The thresholds are in inches. The highest index of 6 holds only until the first Show, which
// replaces it with the number of towers less one.
TEST_F(TowerCarouselTest, ANewCarouselHasItsSettings)
{
    EXPECT_FLOAT_EQ(0.07f, m_Carousel->DragThreshold);
    EXPECT_FLOAT_EQ(0.16f, m_Carousel->SwipeThreshold);
    EXPECT_EQ(6, m_Carousel->MaxIndex());
}

TEST_F(TowerCarouselTest, ThePagesAreBuiltOnceInTheTowersOrderWithNamedViewsAndAnchors)
{
    // The second Show must reuse the pages: one folder load, three entries and a single count sent
    // to the dots are expected after both.
    ShowAndSettle();
    ShowAndSettle();
    EXPECT_EQ(std::vector<std::string>{TowerDefinition::kListFolder}, m_LoadedFolders) << "the list is built on the first Show only";
    ASSERT_EQ(3, m_Carousel->Entries()->Count());
    EXPECT_EQ(2, m_Carousel->MaxIndex());
    EXPECT_FLOAT_EQ(kPage, m_Carousel->PageWidth());
    const char* order[] = {"east", "south", "north"};
    for (int32_t i = 0; i < 3; ++i)
    {
        const Ref<Game::Tower::TowerListEntry>& entry = (*m_Carousel->Entries())[i];
        EXPECT_EQ(order[i], System::String::Utf8Of(entry->Tower->Id));
        EXPECT_EQ(std::string(order[i]) + TowerCarousel::kViewNameSuffix, System::String::Utf8Of(entry->View->gameObject()->name()));
        EXPECT_EQ(std::string(order[i]) + TowerCarousel::kAnchorNameSuffix, System::String::Utf8Of(entry->Anchor->gameObject()->name()));
        const Vector3 anchor = entry->Anchor->transform()->localPosition();
        EXPECT_FLOAT_EQ(kPage * static_cast<float>(i), anchor.x) << i;
        EXPECT_FLOAT_EQ(-20.0f, anchor.y) << i;
    }
    EXPECT_EQ(m_ViewTemplate.Get(), (*m_Carousel->Entries())[0]->View->gameObject().Get()) << "page 0 uses the templates";
    EXPECT_EQ(m_AnchorTemplate.Get(), (*m_Carousel->Entries())[0]->Anchor->gameObject().Get());
    EXPECT_EQ(std::vector<int32_t>{3}, m_Dots.m_Counts);
}

TEST_F(TowerCarouselTest, ShowPicksThePageOfTheTowerFinishedLastAndTintsTheFinishedOnes)
{
    // The value shown goes to Show, page is the index expected afterwards, and sounds is how many
    // selection sounds that one call may add.
    struct Case
    {
        std::vector<CompletedTower> completed;
        int32_t shown;
        int32_t page;
        size_t sounds;
    };
    // The record with the highest number is the latest. On the tie at 4, south wins, being first
    // in both records and pages. The latest record "retired" has no page, so page 0 is picked and
    // not south's page 1. Index 7 is cut to 2. Cases that stay on page 0 make no sound, as the
    // index does not change.
    const Case cases[] = {
        {{}, -1, 0, 0},
        {{{"south", 1}, {"north", 5}, {"east", 3}}, -1, 2, 1},
        {{{"south", 4}, {"north", 4}}, -1, 1, 1},
        {{{"south", 1}, {"retired", 9}}, -1, 0, 0},
        {{}, 1, 1, 1},
        {{}, 7, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "shown " << c.shown << ", page " << c.page);
        m_Link.m_CompletedTowers = c.completed;
        // Taken anew for each case, since the return to page 0 at the end of the case before may
        // have added a sound.
        const size_t soundsBefore = Sounds();
        ShowAndSettle(c.shown);
        EXPECT_EQ(c.page, m_Carousel->get_Index());
        EXPECT_EQ(c.sounds, Sounds() - soundsBefore) << "one sound a change";
        EXPECT_FLOAT_EQ(-kPage * static_cast<float>(c.page), m_Carousel->get_Offset());
        EXPECT_EQ(c.page, m_Dots.Group().SelectedIndex());
        for (int32_t i = 0; i < m_Carousel->Entries()->Count(); ++i)
        {
            const Ref<Game::Tower::TowerListEntry>& entry = (*m_Carousel->Entries())[i];
            bool done = false;
            for (const CompletedTower& record : c.completed)
                done = done || record.towerId == System::String::Utf8Of(entry->Tower->Id);
            // Red alone tells the tints apart: 1 for white, 0 for black.
            EXPECT_FLOAT_EQ(done ? 1.0f : 0.0f, entry->Anchor->Sprite().GetColor().r) << i;
            EXPECT_EQ(done, entry->View->TitleText->gameObject()->activeSelf()) << i;
        }
        // Back to page 0 for the next case, by the dots.
        m_Carousel->SnapTo(0);
        Settle();
    }
}

// South is page 1, so the strip travels from +1000 to -1000, two page widths, within one snap.
TEST_F(TowerCarouselTest, TheStripSlidesInFromTheRightWithAnOutSineSnap)
{
    m_Link.m_CompletedTowers = {{"south", 1}};
    m_Carousel->Show(-1);
    EXPECT_FLOAT_EQ(kPage, m_Carousel->get_Offset()) << "one page to the right";
    EXPECT_FLOAT_EQ(kStart.x + kPage, m_Content->transform()->localPosition().x);
    EXPECT_TRUE(m_Carousel->IsSnapping());
    Frames(6);
    // Six frames are 0.12 of 0.25 seconds, or 0.48 of the way in time. The sine of 0.48 times a
    // quarter turn is about 0.685, which puts the offset near 1000 - 2000 * 0.685 = -369.
    const float part = std::sin(6.0f * kFrame / TowerCarousel::kSnapSeconds * 3.14159265f / 2.0f);
    EXPECT_NEAR(kPage + (-kPage - kPage) * part, m_Carousel->get_Offset(), 0.5f) << "out-sine, 0.25 seconds";
    // Thirteen frames in all, 0.26 seconds; twelve would be 0.24 and leave the snap running.
    Frames(7);
    EXPECT_FALSE(m_Carousel->IsSnapping());
    EXPECT_FLOAT_EQ(-kPage, m_Carousel->get_Offset());
    const Vector3 content = m_Content->transform()->localPosition();
    EXPECT_FLOAT_EQ(kStart.x - kPage, content.x);
    EXPECT_FLOAT_EQ(kStart.y, content.y);
    EXPECT_FLOAT_EQ(kStart.z, content.z);
    for (int32_t i = 0; i < 3; ++i)
    {
        const Ref<Game::Tower::TowerListEntry>& entry = (*m_Carousel->Entries())[i];
        // Compared in world space, because view and anchor have different parents and their local
        // positions need not match.
        EXPECT_FLOAT_EQ(entry->Anchor->transform()->position().x, entry->View->transform()->position().x) << "the view follows its anchor";
        EXPECT_FLOAT_EQ(92.0f, entry->View->transform()->localPosition().y);
    }
}

// The page is the offset divided by the page width, rounded with halves to the even number: -500
// is half a page and goes to 0, -1500 is one and a half and goes to 2, while -600 rounds up to 1
// and -1400 down to 1.
TEST_F(TowerCarouselTest, ASlowDragReleasesOnTheNearestPageWithHalvesToEven)
{
    struct Case
    {
        float dragged;
        int32_t page;
    };
    // The first 10 pixels start the drag and move nothing.
    const Case cases[] = {{-400, 0}, {-600, 1}, {-500, 0}, {-1500, 2}, {-1400, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "dragged " << c.dragged);
        m_Carousel->SnapTo(0);
        ShowAndSettle(0);
        PressAndStartDrag(2000.0f);
        Drag(c.dragged, 10.0f);
        EXPECT_FLOAT_EQ(c.dragged, m_Carousel->get_Offset());
        EXPECT_FLOAT_EQ(kStart.x + c.dragged, m_Content->transform()->localPosition().x);
        Frames(15); // held still past the flick window
        Release();
        Settle();
        EXPECT_EQ(c.page, m_Carousel->get_Index());
        EXPECT_FLOAT_EQ(-kPage * static_cast<float>(c.page), m_Carousel->get_Offset());
    }
}

// Dragging left goes to the next page. A flick of 100 pixels is a tenth of a page and would round
// back to where it began, so a changed page shows the flick rule at work. The 12-pixel case stays
// below the 16-pixel threshold, and flicks outward from the first or last page stay there.
TEST_F(TowerCarouselTest, AQuickFlickMovesExactlyOnePage)
{
    struct Case
    {
        int32_t from;
        float flick;
        int32_t page;
    };
    const Case cases[] = {{0, -100, 1}, {1, -100, 2}, {1, 100, 0}, {2, -30, 2}, {0, 100, 0}, {1, -12, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << c.from << ", flick " << c.flick);
        ShowAndSettle(c.from);
        PressAndStartDrag(2000.0f);
        // Any flick is spread over five frames, 0.1 seconds, which lies inside the 0.2 second
        // window.
        Drag(c.flick, std::fabs(c.flick) / 5.0f);
        Release();
        Settle();
        EXPECT_EQ(c.page, m_Carousel->get_Index());
    }
}

// A finger movement of 200 pixels beyond an end shifts the strip by 100. That is a tenth of a
// page, so once the flick window has passed the release returns to the end page.
TEST_F(TowerCarouselTest, PastEitherEndTheStripMovesAtHalfSpeedAndSnapsBack)
{
    ShowAndSettle(0);
    PressAndStartDrag(500.0f);
    Drag(200.0f, 10.0f);
    EXPECT_FLOAT_EQ(100.0f, m_Carousel->get_Offset());
    Frames(15);
    Release();
    Settle();
    EXPECT_EQ(0, m_Carousel->get_Index());
    EXPECT_FLOAT_EQ(0.0f, m_Carousel->get_Offset());

    ShowAndSettle(2);
    PressAndStartDrag(2000.0f);
    Drag(-200.0f, 10.0f);
    EXPECT_FLOAT_EQ(-2.0f * kPage - 100.0f, m_Carousel->get_Offset());
    Frames(15);
    Release();
    Settle();
    EXPECT_EQ(2, m_Carousel->get_Index());
    EXPECT_FLOAT_EQ(-2.0f * kPage, m_Carousel->get_Offset());
}

// Width must be more than 1.6 times the height: 160 by 100 is exactly 1.6 and does not count, and
// 160 by 100.1 is just under. The 6-pixel case is level but shorter than the threshold of 7.
TEST_F(TowerCarouselTest, AMostlyVerticalMovementOrASmallOneNeverDrags)
{
    struct Case
    {
        float dx, dy;
    };
    // 0.07 inch is 7 pixels at 100 dots per inch.
    const Case cases[] = {{160, 100}, {100, 100}, {-160, 100.1f}, {6, 0}, {0, 300}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        ShowAndSettle(1);
        Press(2000.0f);
        Drag(c.dx, std::fabs(c.dx) > 0.0f ? std::fabs(c.dx) / 4.0f : 1.0f, c.dy);
        // Drag takes no steps when dx is 0, so the purely vertical movement is made here in one
        // frame.
        if (c.dx == 0.0f)
        {
            m_Pointer.y += c.dy;
            Frame();
        }
        EXPECT_FLOAT_EQ(-kPage, m_Carousel->get_Offset());
        Release();
        Settle();
        EXPECT_EQ(1, m_Carousel->get_Index());
    }
}

TEST_F(TowerCarouselTest, ATapSnapsToTheSamePageWithoutSoundAndPressingStopsTheSnap)
{
    ShowAndSettle(1);
    const size_t sounds = Sounds();
    Press(700.0f);
    Release();
    EXPECT_FALSE(m_Carousel->IsSnapping()) << "already on its page";
    EXPECT_EQ(1, m_Carousel->get_Index());
    EXPECT_EQ(sounds, Sounds());

    m_Carousel->SnapTo(2);
    // One frame is 0.08 of the snap's time, which brings the strip from -1000 to only about -1125.
    Frame();
    const float stoppedAt = m_Carousel->get_Offset();
    Press(700.0f);
    Frames(3);
    EXPECT_FALSE(m_Carousel->IsSnapping());
    EXPECT_FLOAT_EQ(stoppedAt, m_Carousel->get_Offset());
    // The nearest page to the stopped strip is 1, yet it goes on to page 2: a release without a
    // drag returns to the current index and does not round the offset.
    Release();
    Settle();
    EXPECT_FLOAT_EQ(-2.0f * kPage, m_Carousel->get_Offset()) << "the release snaps to the page again";
}

// A selection in the dots is ignored in two states: while a finger is down, and after the carousel
// has been switched off and on until Show is called again.
TEST_F(TowerCarouselTest, TheDotsPickThePageWhileNoFingerIsDownAndOnlyWhileShown)
{
    ShowAndSettle(0);
    m_Dots.Group().SetSelectedIndex(2);
    Settle();
    EXPECT_EQ(2, m_Carousel->get_Index());
    EXPECT_FLOAT_EQ(-2.0f * kPage, m_Carousel->get_Offset());

    Press(700.0f);
    m_Dots.Group().SetSelectedIndex(0);
    EXPECT_EQ(2, m_Carousel->get_Index()) << "a finger is down";
    Release();
    Settle();

    m_Carousel->gameObject()->SetActive(false);
    m_Carousel->gameObject()->SetActive(true);
    m_Dots.Group().SetSelectedIndex(1);
    Settle();
    EXPECT_EQ(2, m_Carousel->get_Index()) << "not shown since it was enabled again";
}

// The view is put out of place by hand. Had the carousel gone on placing views while the strip
// rests, it would have moved this one back to its anchor within the five frames.
TEST_F(TowerCarouselTest, AtRestTheViewsAreLeftAlone)
{
    ShowAndSettle(1);
    Ref<NuvroEngine::Transform> view = (*m_Carousel->Entries())[2]->View->transform();
    view->set_localPosition({-77, 3, 0});
    Frames(5);
    EXPECT_FLOAT_EQ(-77.0f, view->localPosition().x);
    EXPECT_FLOAT_EQ(3.0f, view->localPosition().y);
}

TEST_F(TowerCarouselTest, AScreenWithoutDensityReadsAsTheFallbackDensity)
{
    m_Dpi = 0.0f;
    ShowAndSettle(0);
    // 0.07 inch at the fallback density is more than 10 pixels: a 10-pixel move does not drag.
    Press(2000.0f);
    // The fallback of 160 dots per inch makes the threshold 11.2 pixels. These 10 fall short; the
    // first step of the next drag makes it 20 and starts the drag, and the nine steps left move
    // the strip about 90 pixels, less than half a page.
    Drag(-10.0f, 10.0f);
    Drag(-100.0f, 10.0f);
    EXPECT_TRUE(std::isfinite(m_Carousel->get_Offset()));
    EXPECT_GT(0.0f, m_Carousel->get_Offset()) << "the drag started once past the threshold";
    Frames(15);
    Release();
    Settle();
    EXPECT_EQ(0, m_Carousel->get_Index());
}

TEST_F(TowerCarouselTest, WithoutTowersTheListIsEmptyAndDragsGoNowhere)
{
    for (Ref<TowerDefinition>& tower : m_Towers)
        NuvroEngine::Object::DestroyImmediate(tower.Get(), true);
    // The towers go before the first Show, which is when the list is loaded. Clearing the vector
    // also keeps TearDown from destroying them a second time.
    m_Towers.clear();
    ShowAndSettle();
    // The highest index is the count less one, here -1, while the current index stays at 0. Code
    // that uses the index on the entries must therefore allow for an empty list.
    EXPECT_EQ(-1, m_Carousel->MaxIndex());
    EXPECT_EQ(0, m_Carousel->Entries()->Count());
    EXPECT_EQ(std::vector<int32_t>{0}, m_Dots.m_Counts);
    PressAndStartDrag(500.0f);
    Drag(-100.0f, 20.0f);
    Release();
    Settle();
    EXPECT_EQ(0, m_Carousel->get_Index());
    EXPECT_FLOAT_EQ(0.0f, m_Carousel->get_Offset());
}
} // namespace
