// The way into the shop: a pending timed event's effect by its reward mode (once for a
// reward box that does not repeat, never without the player's record or in a run-tally
// shop), the discount notice and its close, the day moved on and the greeting played
// unless the visit follows an opening, run-tally missions reported, and a dialogue that
// ends with its pop-up.

#include "Game/Figures/Shop/ShopSceneTestSupport.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/Shop/ShopNotice.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"

namespace
{
using namespace Game::Figures::Shop;
using ScriptRuntime::Ref;

// The shelves made by the base have not started when a test body begins, so a test fills the
// context and the player's records first and then runs frames. Tests that need several visits call
// NewVisit for each.
class ShopArrivalTest : public ShopSceneTest
{
protected:
    void SetUp() override
    {
        ShopSceneTest::SetUp();
        // The counter must stand before the first frame, because Start writes the balance to the
        // screen's label.
        BuildCounter();
        m_Services.districtLines[DistrictLineSet::Greeting] = "Hello";
        m_Services.tossLines = {"Whoops", "Careful"};
        m_Services.tutorialTossLines = {"Again"};
        // One row with one slot holding one box, so a shelf count above 1 would mean that a reward
        // box was added.
        Stock("Arrival", {{{FigureEntry(1)}}});
        Player()->Coins = 250;
    }
    void TearDown() override
    {
        // ResetShopStatics does not cover the object pool, which the dialogue test fills through
        // its pop-up, so it is reset here.
        Game::Core::ObjectPool::ResetStatics();
        ShopSceneTest::TearDown();
    }
    // Adds only the definition. The player's record comes from StartTimedEvent, which lets a test
    // leave it out.
    Ref<Game::Missions::TimedEventDefinition> Event(int32_t id, int32_t mode, int32_t value = 0, bool repeatable = false)
    {
        Ref<Game::Missions::TimedEventDefinition> event = ScriptRuntime::New<Game::Missions::TimedEventDefinition>();
        event->Id = id;
        event->RewardMode = mode;
        event->RewardValue = value;
        event->Repeatable = repeatable;
        m_Missions.timedEvents.push_back(event);
        return event;
    }
    // A new visit: the shelves made again over the same scene (the earlier ones destroyed
    // before their start ran again).
    Ref<BlindBoxShelves> NewVisit()
    {
        // Read before the destroy, since both are held by the component that goes. The shop
        // context is static and outlives it, so values set before the call reach the new visit.
        GameObjectRef root = m_Shelves->shelfRoot;
        Ref<ShelfLayoutHolder> layout = m_Shelves->defaultLayout;
        // The destroyed object stays listed in m_Made; the base's TearDown checks each object
        // before destroying it.
        NuvroEngine::Object::DestroyImmediate(m_Shelves->gameObject().Get());
        m_Shelves = Made("Shelves")->AddComponent<BlindBoxShelves>();
        m_Shelves->shelfRoot = root;
        m_Shelves->defaultLayout = layout;
        m_Shelves->boxPrefab = m_BoxPrefab;
        m_Shelves->itemBoxPrefab = m_ItemBoxPrefab;
        m_Shelves->accessoryBoxPrefab = m_AccessoryBoxPrefab;
        return m_Shelves;
    }
    bool Greeted() const
    {
        // Both name and group must match, so another sound, or the same line played in a different
        // group, does not count as a greeting.
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            if (request.name == "Hello" && request.group == Game::Core::SoundGroup::VoiceGroup)
                return true;
        return false;
    }

    // Tests that never set its flags rely on the scene counting as ready from the start.
    Game::FrontEnd::RecordingSceneLoader m_Loader;
};

TEST_F(ShopArrivalTest, APendingEventTakesEffectByItsRewardMode)
{
    // Each case gets the value 30 and a reward box entry, so the mode alone decides the outcome:
    // only mode 3 turns the 30 into a discount and only mode 2 hands out a box. 5 and 0 lie just
    // outside the handled range.
    const struct
    {
        int32_t mode;
        bool rewardBox;
        int32_t discount;
        bool finished;
    } cases[] = {{1, false, 0, true}, {2, true, 0, true}, {3, false, 30, true}, {4, false, 0, true}, {5, false, 0, false}, {0, false, 0, false}};
    int32_t id = 10;
    for (const auto& c : cases)
    {
        // Ids run from 11 to 16, one for each case, so no case meets a record that an earlier one
        // finished.
        ++id;
        Event(id, c.mode, 30)->RewardBoxes = FigureEntry(5);
        Player()->StartTimedEvent(id);
        BlindBoxShelves::Context()->PendingEventId = id;
        Ref<BlindBoxShelves> shelves = NewVisit();
        // Two frames take Start past its wait for the end of the frame and AwaitRewardBox past its
        // own.
        m_Loop.Frame(0.02);
        m_Loop.Frame(0.02);
        // Handing out the box sets the pending id to -1; the other modes leave it at the case's
        // id.
        EXPECT_EQ(c.rewardBox, BlindBoxShelves::Context()->PendingEventId == -1) << c.mode << ": the reward box handed out";
        EXPECT_EQ(c.discount, shelves->discountPercent) << c.mode;
        EXPECT_EQ(c.finished, Player()->FindTimedEvent(id)->Finished) << c.mode;
    }
}

TEST_F(ShopArrivalTest, AFinishedRewardBoxComesOnceAndAMissingRecordOrARunTallyShopChangesNothing)
{
    Event(20, 2);
    // Started and finished beforehand, with an event that does not repeat: exactly the state in
    // which mode 2 is refused.
    Player()->StartTimedEvent(20);
    Player()->FinishTimedEvent(20);
    // Defined but not started, so the first pass of the loop below finds a definition without a
    // record.
    Event(21, 3, 40);
    BlindBoxShelves::Context()->PendingEventId = 20;
    NewVisit();
    m_Loop.Frame(0.02);
    m_Loop.Frame(0.02);
    EXPECT_FALSE(m_Shelves->rewardBoxPending);
    EXPECT_EQ(20, BlindBoxShelves::Context()->PendingEventId) << "no reward box handed out";
    EXPECT_EQ(1, m_Shelves->shelfBoxes->Count()) << "only the stock's box";

    for (bool runTally : {false, true})
    {
        BlindBoxShelves::Context()->PendingEventId = 21;
        BlindBoxShelves::Context()->UseRunTally = runTally;
        // With the record now present, the run tally is the only thing left that can hold the
        // discount of 40 back.
        if (runTally)
            Player()->StartTimedEvent(21);
        Ref<BlindBoxShelves> shelves = NewVisit();
        m_Loop.Frame(0.02);
        m_Loop.Frame(0.02);
        EXPECT_EQ(0, shelves->discountPercent) << runTally;
        EXPECT_EQ(21, BlindBoxShelves::Context()->PendingEventId) << "still pending";
        // In the first pass the player has no record of event 21 to look at.
        if (runTally)
        {
            EXPECT_FALSE(Player()->FindTimedEvent(21)->Finished);
        }
    }
}

TEST_F(ShopArrivalTest, ARewardBoxIsHandedOutFreeOnceTheSceneIsReady)
{
    m_Sources.figures.push_back(m_Figures.Definition(5));
    Ref<Game::Missions::TimedEventDefinition> event = Event(30, 2);
    event->RewardBoxes = FigureEntry(5);
    Player()->StartTimedEvent(30);
    BlindBoxShelves::Context()->PendingEventId = 30;
    // These flags keep the scene from being ready, which holds both Start and AwaitRewardBox in
    // their waiting loops.
    m_Loader.SetFlags(true, false, false);
    m_Loop.Frame(0.02);
    m_Loop.Frame(0.02);
    // Start has already taken the event up; only the handing out is held back.
    EXPECT_TRUE(m_Shelves->rewardBoxPending) << "waiting for the scene";
    m_Loader.SetFlags(false, true, true);
    // One frame is enough, as AwaitRewardBox asks again in each frame.
    m_Loop.Frame(0.02);
    EXPECT_FALSE(m_Shelves->rewardBoxPending);
    EXPECT_EQ(-1, BlindBoxShelves::Context()->PendingEventId);
    EXPECT_TRUE(m_Screen->freeCheckout);
    ASSERT_EQ(1, m_Shelves->BasketBoxes()->Count());
    // Figure 5 comes from the event's reward; the stock on the shelf holds figure 1.
    EXPECT_EQ(5, (*m_Shelves->BasketBoxes().Get())[0]->entry->figureId);
}

TEST_F(ShopArrivalTest, TheDayMovesOnAndTheShopkeeperGreetsUnlessTheVisitFollowsAnOpening)
{
    for (bool returning : {false, true})
    {
        // Greeted searches all recorded requests, so the first visit's greeting would otherwise be
        // found again in the second.
        m_Sounds.m_Requests.clear();
        BlindBoxShelves::Context()->ReturningFromOpening = returning;
        // Read before the visit, since the first round has already moved the day on when the
        // second begins.
        const int32_t day = Player()->get_TimeOfDay();
        Ref<BlindBoxShelves> shelves = NewVisit();
        m_Loop.Frame(0.02);
        m_Loop.Frame(0.02);
        EXPECT_EQ(day + (returning ? 0 : BlindBoxShelves::kDayAdvance), Player()->get_TimeOfDay()) << returning;
        EXPECT_EQ(!returning, Greeted()) << returning;
        EXPECT_FALSE(BlindBoxShelves::Context()->ReturningFromOpening);
        EXPECT_EQ("250", Text(m_Screen->balanceLabel));
        // The entries keep the order of the services' lines and start at 0; the tutorial lines are
        // counted in a list of their own.
        ASSERT_EQ(2u, shelves->tossLineCounts.size());
        EXPECT_EQ("Whoops", shelves->tossLineCounts[0].first);
        EXPECT_EQ(0, shelves->tossLineCounts[1].second);
        EXPECT_EQ(1u, shelves->tutorialTossLineCounts.size());
    }
}

TEST_F(ShopArrivalTest, ARunTallyShopReportsTheMissionsItsTallyMeets)
{
    BlindBoxShelves::Context()->UseRunTally = true;
    Player()->RunTally = 12;
    // With a tally of 12, mission 70 (10) is met and 71 (20) is not. Mission 72 (5) would be met
    // too, but its requirement key is a different one.
    for (const auto& [id, count] : {std::pair{70, 10}, std::pair{71, 20}, std::pair{72, 5}})
    {
        Game::Missions::MissionShape shape;
        shape.requiredCount = count;
        m_Missions.missions[id] = shape;
        Ref<Game::Missions::MissionEntry> entry = ScriptRuntime::New<Game::Missions::MissionEntry>(id);
        // Start passes over missions that have not been started, so without this nothing would be
        // reported.
        entry->IsStarted = true;
        Player()->ActiveMissions->Add(entry);
    }
    m_Services.requirementKeys = {{70, BlindBoxShelves::kRunTallyRequirementKey}, {71, BlindBoxShelves::kRunTallyRequirementKey}, {72, "Battles"}};
    m_Loop.Frame(0.02);
    m_Loop.Frame(0.02);
    std::vector<std::string> reports;
    for (const std::string& call : m_Missions.calls)
        if (call.rfind("progress ", 0) == 0)
            reports.push_back(call);
    // The report carries the 10 the mission asks for, not the tally of 12.
    EXPECT_EQ(std::vector<std::string>{std::string("progress ") + BlindBoxShelves::kRunTallyRequirementKey + " 10"}, reports);
}

TEST_F(ShopArrivalTest, TheDiscountNoticeShowsAfterASecondAndClosesTheFrameAfterATouch)
{
    ScriptRuntime::FakeInternalCalls input;
    bool pressed = false;
    // Captured by reference, so setting pressed later changes what the waiting notice sees in its
    // next frame.
    input.Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [&](int32_t) { return pressed; }).Static();
    input.Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonUp(System.Int32)", [](int32_t) { return false; }).Static();
    // With no touches PointerChanged returns before GetTouch, which is why that call needs no fake
    // here.
    input.Add<int32_t()>("NuvroEngine.Input::get_touchCount()", [] { return 0; }).Static();
    GameObjectRef noticePrefab = Made("Notice", m_Prefabs);
    Ref<ShopNotice> prefabNotice = noticePrefab->AddComponent<ShopNotice>();
    prefabNotice->text = Made("Notice Text", noticePrefab)->AddComponent<RichText::RecordingRichText>();
    Game::Core::TestResourceTable::AddObject(BlindBoxShelves::kDiscountNoticePath, noticePrefab);
    Event(40, 3, 25);
    Player()->StartTimedEvent(40);
    BlindBoxShelves::Context()->PendingEventId = 40;
    // Nine frames of 0.1 s stay short of the delay; the three further on bring the total to 1.2 s,
    // safely past it.
    Seconds(0.9, 0.1);
    Ref<NuvroEngine::Transform> placed = m_Screen->transform()->Find(System::String::New("Notice(Clone)"));
    EXPECT_EQ(nullptr, placed.Get()) << "not before a second";
    Seconds(0.3, 0.1);
    placed = m_Screen->transform()->Find(System::String::New("Notice(Clone)"));
    ASSERT_NE(nullptr, placed.Get());
    EXPECT_TRUE(placed->gameObject()->activeSelf());
    ExpectAt({0.0f, -100.0f, 10.0f}, placed->localPosition(), "notice");
    ExpectAt({0.7f, 0.7f, 1.0f}, placed->localScale(), "notice scale");
    EXPECT_EQ("Discount 25%", Text(placed->gameObject()->GetComponent<ShopNotice>()->text));
    // Held for one frame only: that frame ends the waiting, and the next one closes the notice
    // although nothing is pressed any more.
    pressed = true;
    m_Loop.Frame(0.02);
    pressed = false;
    EXPECT_TRUE(placed->gameObject()->activeSelf()) << "closed the frame after";
    m_Loop.Frame(0.02);
    EXPECT_FALSE(placed->gameObject()->activeSelf());
}

TEST_F(ShopArrivalTest, ADialogueEndsTheFrameAfterItsPopUpIsSwitchedOff)
{
    GameObjectRef popupPrefab = Made("Dialogue Popup", m_Prefabs);
    Game::Core::TestResourceTable::AddObject(BlindBoxShelves::kDialoguePopupPath, popupPrefab);
    GameObjectRef conversation = Made("Talk", m_Prefabs);
    Game::Core::TestResourceTable::AddObject(std::string(BlindBoxShelves::kDialogueFolder) + "Talk", conversation);
    m_Shelves->popupParent = Made("Popups")->transform();
    m_Loop.Frame(0.02);
    // Start has greeted during the frame above; its request is dropped so that only the dialogue's
    // sounds are compared.
    m_Sounds.m_Requests.clear();
    m_Shelves->StartCoroutine(m_Shelves->PlayDialogueNamed(System::String::New("Talk")));
    // No frame has run since StartCoroutine: the coroutine goes on at once to its first wait, by
    // which time the dialogue has been started.
    ASSERT_EQ(1u, m_Services.dialogues.size());
    GameObjectRef popup = m_Services.dialogues[0].popup;
    EXPECT_EQ(conversation.Get(), m_Services.dialogues[0].conversation.Get());
    EXPECT_EQ(m_Shelves->popupParent.Get(), popup->transform()->parent().Get());
    ExpectAt({0.0f, 0.0f, -100.0f}, popup->transform()->localPosition(), "pop-up");
    EXPECT_EQ(std::vector<std::string>{BlindBoxShelves::kPopupOpenSound}, SoundsPlayed());
    m_Loop.Frame(0.02);
    m_Loop.Frame(0.02);
    EXPECT_EQ(1u, SoundsPlayed().size()) << "playing while the pop-up is up";
    // Stands in for the dialogue player, which ends a conversation by switching the pop-up off;
    // PlayDialogue polls for that once a frame.
    popup->SetActive(false);
    m_Loop.Frame(0.02);
    EXPECT_EQ((std::vector<std::string>{BlindBoxShelves::kPopupOpenSound, BlindBoxShelves::kPopupCloseSound}), SoundsPlayed());
}
} // namespace
