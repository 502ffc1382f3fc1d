// The hub's list of owned figures over the real figure list, tab group and 2D physics: the
// tabs' lists and orders, stacks opened and closed, the sort buttons, drops on the team
// area, and nothing at all before player data is bound.

#include "Game/Collection/FigureCollectionPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Collection/CollectionTestSupport.h"
#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"

namespace
{
using namespace Game::Collection;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;
using GameObjectRef = Ref<NuvroEngine::GameObject>;

constexpr double kFrame = 1.0 / 60.0;
// The faked layer lookup returns this for the drop zone's name, and the test colliders are put on
// it.
constexpr int32_t kDropLayer = 9;
// One page of eight slots, enough for the largest test's eight figures, so CardAt needs to look at
// the first page only.
constexpr int kCards = 8;

// Wires a panel to a working list, five tabs, a category bar and two sort buttons, with no player
// data bound. A test adds figures with Own, calls Bind, then selects tabs or clicks and compares
// Shown with the expected order.
class FigureCollectionPanelTest : public CollectionWidgetTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CollectionWidgetTest::RegisterMoreTestClasses();
        RegisterPhysics2DClasses();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        AddText(FigureCard::kLevelPrefixKey, "Lv");
        CollectionWidgetTest::SetUp();
        RegisterPhysics2DInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Any other layer name gives -1, the answer for a layer the project lacks.
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object* name) {
            return static_cast<System::String*>(name)->ToUtf8() == FigureCollectionPanel::kDropZoneLayer ? kDropLayer : -1;
        }).Static();

        // Stays inactive while its references are filled in, because OnEnable hooks only the parts
        // it finds set.
        m_Panel = &AddInactiveWidget<FigureCollectionPanel>("panel");
        GameObjectRef list = MakeObject("figure list");
        list->SetActive(false);
        list->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_List = list->AddComponent<DragSlotController>();
        m_List->Rows = 1;
        m_List->Columns = kCards;
        m_List->ContentRoot = list->transform();
        m_List->PageToggleGroup = MakeObject("page dots")->AddComponent<Sprite2DToolkit::ToggleGroupComponent>();
        GameObjectRef page = MakeObject("page");
        page->SetActive(false);
        m_List->PagePrefab = page->AddComponent<CardPage>();
        Ref<FigureCard> prefab = Card(0);
        prefab->gameObject()->AddComponent<Sprite2DToolkit::UIItemComponent>();
        prefab->gameObject()->SetActive(false);
        m_List->CardPrefab = prefab;
        list->SetActive(true);
        m_Panel->m_FigureList = m_List;

        GameObjectRef tabs = MakeObject("tabs");
        m_Tabs = tabs->AddComponent<Sprite2DToolkit::ToggleGroupComponent>();
        m_Tabs->m_Toggles = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::ToggleButtonComponent>>(5);
        for (int32_t i = 0; i < 5; ++i)
        {
            GameObjectRef tab = MakeObject("tab");
            (*m_Tabs->m_Toggles)[i] = tab->AddComponent<Sprite2DToolkit::ToggleButtonComponent>();
            tab->AddComponent<Sprite2DToolkit::UIItemComponent>();
        }
        m_Panel->m_Tabs = m_Tabs;
        // The same item components that sit on toggles 0 and 1, since OnTabButtonClicked compares
        // the clicked item with the selected toggle's item by address.
        m_Panel->m_AllTabButton = TabItem(0);
        m_Panel->m_CategoryTabButton = TabItem(1);
        m_Panel->m_CategoryBar = MakeObject("category bar")->AddComponent<Game::Map::CategoryFilterBar>();
        m_Panel->m_LevelSortButton = MakeObject("level sort")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Panel->m_NewSortButton = MakeObject("new sort")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        // Selected before the panel is active, so this first selection reaches no handler.
        m_Tabs->Select(0);
        Activate();

        // The collection numbers 20, 10 and 30 put Ember before Bolt before Flint, unlike the ids,
        // so a list in id order would fail. Bolt and Flint share category 2.
        m_Bolt = Definition(1, 20, 2);
        m_Ember = Definition(2, 10, 3);
        m_Flint = Definition(3, 30, 2);
    }
    void TearDown() override
    {
        m_List = nullptr;
        m_Tabs = nullptr;
        m_Bolt = m_Ember = m_Flint = nullptr;
        CollectionWidgetTest::TearDown();
        // The faked calls are kept until the base class has finished its teardown.
        m_Fakes.reset();
    }
    void Frame() { m_Loop.Frame(kFrame); }
    Ref<Sprite2DToolkit::UIItemComponent> TabItem(int32_t index) { return (*m_Tabs->m_Toggles)[index]->GetComponent<Sprite2DToolkit::UIItemComponent>(); }
    // A card with every part the card draws.
    Ref<FigureCard> Card(int index)
    {
        GameObjectRef object = MakeObject(("card" + std::to_string(index)).c_str());
        object->SetActive(false);
        Ref<FigureCard> card = object->AddComponent<FigureCard>();
        card->m_PictureComponent = MakeObject("picture")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        card->m_PictureComponent->Sprite().SetSprite(&m_Sprites, 0);
        card->m_EquippedIconComponent = MakeObject("equipped")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        card->m_EquippedIconComponent->Sprite().SetSprite(&m_Sprites, 0);
        card->m_XpBarComponent = MakeObject("xp")->AddComponent<Sprite2DToolkit::BarComponent>();
        card->m_LevelTextComponent = MakeObject("level")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        card->m_CountTextComponent = MakeObject("count")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        // Bare objects without sprite or text: tinting passes over them, but the card finds each
        // part present.
        for (FigureCard::GameObjectRef* part : {&card->m_TeamMark, &card->m_XpBarBackground, &card->m_XpBarObject, &card->m_LevelTextObject, &card->m_Overlay,
                                                &card->m_FavouriteStar, &card->m_EquippedIconObject, &card->m_EquippedIconFrame, &card->m_NewBadge, &card->m_CountBadge})
            *part = MakeObject("part");
        card->m_BarLength = 40.0f;
        object->SetActive(true);
        return card;
    }
    Ref<FigureDefinition> Definition(int32_t id, int32_t sortOrder, int32_t category)
    {
        Ref<FigureDefinition> definition = m_Figures.Definition(id, 1);
        definition->CollectionNumber = sortOrder;
        definition->Element = category;
        definition->TeamEligible = true;
        return definition;
    }
    // Appends to the player's owned list, so the order of calls is the owned order. Lists are
    // built on a refresh, so a figure added after Bind shows up with the next one.
    Ref<FigureInstance> Own(const Ref<FigureDefinition>& definition, int32_t uid, int32_t level = 1, bool seen = true)
    {
        Ref<FigureInstance> figure = m_Figures.Owned(definition, uid, level);
        figure->SetIsSeen(seen);
        PlayerData::Instance()->CollectionB()->Add(figure);
        return figure;
    }
    // As the hub opens the page: the data bound, then the panel's first frame.
    void Bind()
    {
        m_Panel->SetPlayerData(PlayerData::Instance());
        Frame();
    }
    // What the cards show in order: "u<uid>" for a figure, "s<definition>" for a stack.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> shown;
        for (int32_t e = 0; e < kCards; ++e)
        {
            // Slots without a figure hold inactive cards and are skipped. In a grouped list a
            // definition owned once appears as "u5", not as a stack, so both kinds can stand side
            // by side.
            FigureCard* card = CardAt(e);
            if (!card->gameObject()->activeSelf())
                continue;
            shown.push_back(card->IsStack() ? "s" + std::to_string(card->Definition()->Id) : "u" + std::to_string(card->Instance()->Value()));
        }
        return shown;
    }
    using Shows = std::vector<std::string>;
    // The card in the slot of the page shown.
    FigureCard* CardAt(int32_t slot) { return static_cast<FigureCard*>((*(*m_List->ActivePages)[0]->Cards)[slot].Get()); }

    FigureCollectionPanel* m_Panel = nullptr;
    Ref<DragSlotController> m_List;
    Ref<Sprite2DToolkit::ToggleGroupComponent> m_Tabs;
    Ref<FigureDefinition> m_Bolt, m_Ember, m_Flint;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
};

// A figure is owned but never bound to the panel, so each tab change reaches Refresh and returns
// before the list is given anything.
TEST_F(FigureCollectionPanelTest, WithoutPlayerDataNoRefreshTouchesTheList)
{
    Own(m_Bolt, 1);
    m_Panel->Start();
    for (int32_t tab : {2, 3, 4, 1, 0})
        m_Tabs->Select(tab);
    m_Panel->ClearFigureFilter();
    EXPECT_EQ(0, m_List->Items->Count());
    EXPECT_EQ(Shows{}, Shown());
}

TEST_F(FigureCollectionPanelTest, AStackOpensClosesAndComesBackAfterAnotherTab)
{
    Own(m_Flint, 5);
    Own(m_Bolt, 1);
    Own(m_Ember, 2);
    Own(m_Bolt, 3);
    Bind();
    EXPECT_EQ((Shows{"u2", "s1", "u5"}), Shown()) << "grouped in sort order, the two copies one stack";
    EXPECT_EQ("2", CardAt(1)->m_CountText->Text()) << "of two";

    // Raises the list's stack event, through which the panel stores definition id 1 as its filter.
    m_List->OpenStack(1);
    EXPECT_EQ((Shows{"u1", "u3"}), Shown());
    EXPECT_EQ(1, m_Panel->FilterId);

    m_Tabs->Select(2);
    EXPECT_EQ(4u, Shown().size()) << "the new tab lists every figure one by one";
    EXPECT_EQ(CardGridMode::Figures, m_List->get_Mode());
    m_Tabs->Select(0);
    EXPECT_EQ((Shows{"u1", "u3"}), Shown()) << "the stack again: its id is kept";
    EXPECT_EQ(1, m_Panel->FilterId);

    // The all tab is still selected here, so this item is not the selected toggle's and the stack
    // stays open.
    TabItem(1)->Item().SimulateClick();
    EXPECT_EQ((Shows{"u1", "u3"}), Shown()) << "a tab button other than the selected one";
    TabItem(0)->Item().SimulateClick();
    EXPECT_EQ((Shows{"u2", "s1", "u5"}), Shown()) << "the selected tab's button closes the stack";
    EXPECT_EQ(FigureCollectionPanel::kNoFilter, m_Panel->FilterId);
    TabItem(0)->Item().SimulateClick();
    EXPECT_EQ((Shows{"u2", "s1", "u5"}), Shown()) << "a grouped list stays";

    m_Panel->m_CategoryBar->SetValue(2);
    m_Tabs->Select(1);
    // Category 2 holds the two Bolts and the single Flint; Ember is in category 3.
    EXPECT_EQ((Shows{"s1", "u5"}), Shown()) << "the category tab: the bar's category only";
    EXPECT_TRUE(m_Panel->m_CategoryBar->gameObject()->activeSelf());
    // The tab does not change here, so the new list comes through OnCategoryChanged and not
    // through a tab refresh.
    m_Panel->m_CategoryBar->SetValue(3);
    EXPECT_EQ((Shows{"u2"}), Shown());
    m_Tabs->Select(0);
    EXPECT_FALSE(m_Panel->m_CategoryBar->gameObject()->activeSelf());
}

// The levels are 2, 5, 3 and 4 for serials 1 to 4, and 2 and 4 are unseen, so level order and new
// order differ and a mix-up would show.
TEST_F(FigureCollectionPanelTest, TheSortButtonsReSortTheirTabOnly)
{
    Own(m_Bolt, 1, 2, true);
    Own(m_Ember, 2, 5, false);
    Own(m_Flint, 3, 3, true);
    Own(m_Bolt, 4, 4, false);
    Bind();
    auto clickLevel = [this] { m_Panel->m_LevelSortButton->Item().SimulateClick(); };
    auto clickNew = [this] { m_Panel->m_NewSortButton->Item().SimulateClick(); };

    m_Tabs->Select(3);
    EXPECT_EQ((Shows{"u2", "u4", "u3", "u1"}), Shown()) << "highest level first";
    clickLevel();
    EXPECT_EQ((Shows{"u2", "u4", "u3", "u1"}), Shown()) << "the button hears clicks one frame after the tab shows";
    Frame();
    clickLevel();
    EXPECT_EQ((Shows{"u1", "u3", "u4", "u2"}), Shown()) << "first click: lowest first";
    // Needed after each click that worked, because its refresh takes the handler off until the
    // next frame.
    Frame();
    clickLevel();
    EXPECT_EQ((Shows{"u2", "u4", "u3", "u1"}), Shown()) << "second click: highest first";
    Frame();
    clickNew();
    EXPECT_EQ((Shows{"u2", "u4", "u3", "u1"}), Shown()) << "the new-order button is off on the level tab";

    m_Tabs->Select(2);
    const Shows newest{"u4", "u2", "u3", "u1"};
    EXPECT_EQ(newest, Shown()) << "unseen first, newest first";
    Frame();
    // Sets the toggle to true, which Refresh receives negated as false, the order the tab opened
    // with.
    clickNew();
    EXPECT_EQ(newest, Shown()) << "first click keeps the order";
    Frame();
    clickNew();
    EXPECT_EQ((Shows{"u1", "u3", "u2", "u4"}), Shown()) << "second click: seen first, oldest first";
    Frame();
    clickLevel();
    EXPECT_EQ((Shows{"u1", "u3", "u2", "u4"}), Shown()) << "the level button is off on the new tab";

    m_Tabs->Select(3);
    // Selecting the tab and binding the same data again refresh twice in one frame and so start
    // two coroutines. If both added a handler, one click would flip the direction twice and the
    // list would stay highest first.
    m_Panel->SetPlayerData(PlayerData::Instance());
    Frame();
    clickLevel();
    EXPECT_EQ((Shows{"u1", "u3", "u4", "u2"}), Shown()) << "two refreshes in a frame leave the button one handler";
}

TEST_F(FigureCollectionPanelTest, TheFavouritesTabListsOnlyFavouritesInOwnedOrder)
{
    Own(m_Flint, 1);
    Own(m_Bolt, 2);
    Own(m_Ember, 3);
    Bind();
    m_Tabs->Select(4);
    EXPECT_EQ(Shows{}, Shown());
    EXPECT_EQ(0, m_List->Items->Count()) << "an empty list handed over";
    EXPECT_EQ(CardGridMode::Figures, m_List->get_Mode());
    (*PlayerData::Instance()->CollectionB())[2]->SetIsFavourite(true);
    (*PlayerData::Instance()->CollectionB())[0]->SetIsFavourite(true);
    // Marking a favourite refreshes nothing, so the tab is left and opened again. The third figure
    // was marked before the first, yet the list follows the owned order.
    m_Tabs->Select(0);
    m_Tabs->Select(4);
    EXPECT_EQ((Shows{"u1", "u3"}), Shown());
}

TEST_F(FigureCollectionPanelTest, ACardDroppedOnTheTeamAreaJoinsATeamOfFiveOnly)
{
    GameObjectRef zone = MakeObject("team area");
    zone->set_layer(kDropLayer);
    // Covers x from -50 to 50, while the plain area's box covers 450 to 550. A drop at 0 therefore
    // hits the zone, one at 500 only the plain collider, and one at 250 neither.
    zone->AddComponent<NuvroEngine::BoxCollider2D>()->set_size(NuvroEngine::Vector2{100.0f, 100.0f});
    zone->AddComponent<TeamDropZone>();
    GameObjectRef plain = MakeObject("other area");
    plain->set_layer(kDropLayer);
    plain->transform()->set_position(NuvroEngine::Vector3{500.0f, 0.0f, 0.0f});
    plain->AddComponent<NuvroEngine::BoxCollider2D>()->set_size(NuvroEngine::Vector2{100.0f, 100.0f});
    Ref<FigureDefinition> stranger = Definition(9, 40, 1);
    stranger->TeamEligible = false;
    Ref<PlayerData> data = PlayerData::Instance();
    // Starts the team at four, so the cases below can fill it to six and then be refused.
    for (int32_t uid = 1; uid <= 4; ++uid)
        data->AddToTeam(Own(m_Bolt, uid));
    Own(m_Ember, 5);
    Own(m_Ember, 6);
    Own(m_Flint, 7);
    Own(stranger, 8);
    Bind();

    struct Case
    {
        int32_t uid;
        float x;
        int32_t team;
        size_t sounds;
        const char* what;
    };
    // The cases build on each other: team size and sound count carry over from row to row, so
    // their order matters.
    const Case cases[] = {
        {8, 0.0f, 4, 0, "a figure no team takes"},
        {5, 500.0f, 4, 0, "a collider without the drop zone"},
        {5, 250.0f, 4, 0, "outside every collider"},
        {5, 0.0f, 5, 1, "a team of four"},
        {6, 0.0f, 6, 2, "a team of five"},
        {7, 0.0f, 6, 2, "a team of six"},
    };
    for (const Case& c : cases)
    {
        Ref<FigureCard> copy = Card(100 + c.uid);
        copy->SetInstance(data->FindFigureBySerial(c.uid));
        // The panel has no team camera here, so this position is used for the hit test
        // unconverted.
        copy->transform()->set_position(NuvroEngine::Vector3{c.x, 10.0f, 0.0f});
        // Raising the event directly stands in for a finished drag and runs OnCardDropped.
        m_List->DragEnded.Invoke(copy);
        EXPECT_EQ(c.team, data->get_CollectionA()->Count()) << c.what;
        EXPECT_EQ(c.sounds, m_Sounds.m_Requests.size()) << c.what;
    }
    EXPECT_EQ(FigureCollectionPanel::kDropSound, m_Sounds.m_Requests.back().name);
    EXPECT_EQ(0.0f, m_Sounds.m_Requests.back().delay);
    m_Tabs->Select(2);
    const FigureCard* first = CardAt(0);
    // All eight figures count as seen, so serials fall from 8 and slot 2 holds figure 6, which
    // joined the team above.
    EXPECT_EQ(8, first->Figure()->Value()) << "newest first";
    EXPECT_EQ(0, first->State());
    FigureCard* joined = CardAt(2);
    EXPECT_EQ(6, joined->Figure()->Value());
    EXPECT_EQ(1, joined->State()) << "the team mark";

    m_List->DragStarted.Invoke(Ref<CollectionCard>(joined));
    EXPECT_EQ(FigureCollectionPanel::kPickUpSound, m_Sounds.m_Requests.back().name);
    EXPECT_EQ(0.2f, m_Sounds.m_Requests.back().delay);
}

TEST_F(FigureCollectionPanelTest, TheTeamsChangesRedrawTheTeamMarks)
{
    Ref<FigureInstance> figure = Own(m_Bolt, 1);
    Bind();
    // The same card is read after each change with no tab change or frame between, so the mark can
    // only come from the team event refilling the page.
    const FigureCard* card = CardAt(0);
    EXPECT_EQ(0, card->State());
    PlayerData::Instance()->AddToTeam(figure);
    EXPECT_EQ(1, card->State());
    PlayerData::Instance()->RemoveFromTeam(figure);
    EXPECT_EQ(0, card->State());
}
} // namespace
