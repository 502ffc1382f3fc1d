// The ability arrangement screen on the real player loop with the 2D physics under its
// drop slots: filling the row from the figure, the reset to the figure's own order, the
// press that becomes a drag, a tap or nothing, drops and the replaced card, the row that
// shifts under a hovering card, the description panel, and the paid confirmation.

#include "Game/Abilities/Arrangement/AbilityDragController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Abilities/TestMadeObjects.h"
#include "Game/Battle/Tuning/TestBattleTuning.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/CurrencyCounter.h"
#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "ScriptApi/Calls/ScriptCallTypes.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Abilities::AbilityDefinition;
using Game::Abilities::AbilityDragController;
using Game::Abilities::AbilityDropSlot;
using Game::Abilities::ArrangementAbilityCard;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using GameObjectRef = Ref<NuvroEngine::GameObject>;

// Pixels per inch: a card 100 pixels from the next is an inch away.
constexpr float kDpi = 100.0f;
// This is the number the NameToLayer fake returns for kDropSlotLayer and the layer Slot() puts its
// objects on. The two must agree, or a layer lookup by that name would not lead to the slots.
constexpr int32_t kUiLayer = 5;
// The places' positions and the abilities at them; the figure lacks the last one.
constexpr int32_t kPositions[] = {0, 30, 60, 100};
// Index i pairs with kPositions[i], so ability 22 belongs to the place at position 30. None of the
// ids is 0, which lets the tests use 0 for an empty slot or a card without an ability.
constexpr int32_t kAbilityIds[] = {21, 22, 23, 24};

// Kept at file level because the drag handler is made from the plain function Hear, which has no
// fixture to write to. The pointers own nothing, so the test that uses the list empties it before
// and after.
std::vector<ScriptRuntime::Object*> s_Heard;
void Hear(Ref<ScriptRuntime::Object> card)
{
    s_Heard.push_back(card.Get());
}

// Each test gets a screen of four cards and four slots, a figure that owns abilities 21, 22 and 23
// but not 24, and an input faked through m_Pointer and m_Released. Tests set these two members and
// then run frames, so the screen's own Update sees the pointer as it would in play.
class AbilityDragControllerTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void RegisterMoreTestClasses() override
    {
        PlayerDataTestFixture::RegisterMoreTestClasses();
        RegisterPhysics2DClasses();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Abilities.dll");
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        PlayerDataTestFixture::SetUp();
        RegisterPhysics2DInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The fake reads m_Pointer at every call, so a test moves the pointer simply by assigning
        // it before the next frame. The cast relies on Vector3f and Vector3 having the same layout
        // of three floats.
        m_Fakes->Add<void(Vector3f*)>("NuvroEngine.Input::get_mousePosition_Injected(NuvroEngine.Vector3&)",
                                      [this](Vector3f* point) { *reinterpret_cast<Vector3*>(point) = m_Pointer; });
        // The button index is ignored: a release reported here counts for whichever button the
        // caller asks about.
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonUp(System.Int32)", [this](int32_t) { return m_Released; });
        m_Fakes->Add<float()>("NuvroEngine.Screen::get_dpi()", [] { return kDpi; });
        // Names other than the drop slots' layer resolve to -1, the engine's usual answer for an
        // unknown layer, so a misspelt layer name would not quietly match the slots.
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object* name) {
            return static_cast<System::String*>(name)->ToUtf8() == AbilityDragController::kDropSlotLayer ? kUiLayer : -1;
        }).Static();
        m_Texts.AddTable("EN", "Common", "<texts><entry key='figure_one'>Ember</entry></texts>");
        m_Texts.AddTable("EN", "Battle", "<texts/>");
        m_Texts.Install();
        // The markers start on "blank", which differs from both sprites a slot can be marked or
        // unmarked with. The names come from AbilityDropSlot's constants so that they match what
        // the slots look up.
        for (const char* name : {"blank", AbilityDropSlot::kMarkedSprite, AbilityDropSlot::kPlainSprite})
            m_Collection.Add(Sprite2D::SpriteDefinition{name, 0, {}, {8, 8}});
        Game::Core::ObjectPool::ResetStatics();

        std::vector<Ref<AbilityDefinition>> abilities;
        for (int32_t id : kAbilityIds)
        {
            abilities.push_back(m_Figures.Ability(id));
            abilities.back()->m_Kind = 1;
        }
        m_Tuning.m_Catalog = m_Figures.Catalog({abilities[0], abilities[1], abilities[2], abilities[3]});
        Ref<Game::Figures::FigureDefinition> definition = m_Figures.Definition(1);
        definition->DisplayNameKey = System::String::New("figure_one");
        // Element 2 picks the third entry of kElementGlyphs, 15. Together with the name "Ember"
        // from the text table this gives the title "Ember <sprite=15>" that the first test
        // expects.
        definition->Element = 2;
        for (size_t i = 0; i < 4; ++i)
            definition->Abilities->Add(Game::Figures::TestFigures::Entry(kAbilityIds[i], kPositions[i]));
        m_Figure = m_Figures.Owned(definition, 7);
        // The definition has four places but the figure receives three abilities. The place at
        // position 100 therefore has nothing to show, and its slot is the locked one in the tests.
        m_Figure->SetAbilities(List({abilities[0], abilities[1], abilities[2]}));
        m_Abilities = abilities;
        // The object's name is also the key under which the pool hands it out and lists its free
        // copies, so it must be kInfoPanelName. It is made inactive before the component is added,
        // so the template itself does not start up as a visible panel.
        GameObjectRef panel = Made(AbilityDragController::kInfoPanelName);
        panel->SetActive(false);
        panel->AddComponent<Game::Abilities::AbilityInfoPanel>();
        Game::Core::ObjectPool::Instance()->CreatePool(panel, 1);
        BuildScreen(4);
    }
    // The screen and figure references are dropped before the objects are destroyed, and the fakes
    // stay in place until the objects are gone, so that calls made during destruction still find
    // an answer. The base class, set up before the fakes, is torn down last.
    void TearDown() override
    {
        m_Screen = nullptr;
        m_Figure = nullptr;
        m_Abilities.clear();
        m_Made.DestroyAll();
        Game::Collection::LoadoutHubScreen::ResetStatics();
        // The pool's object is reached through Instance(), so it has to be destroyed before
        // ResetStatics() clears the pool's static state for the next test.
        if (Game::Core::ObjectPool::Instance() != nullptr)
            NuvroEngine::Object::DestroyImmediate(Game::Core::ObjectPool::Instance()->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        Tweening::TweenHost::Reset();
        m_Figures.Clear();
        m_Fakes.reset();
        PlayerDataTestFixture::TearDown();
    }

    static Ref<Game::Figures::FigureInstance::AbilityList> List(std::initializer_list<Ref<AbilityDefinition>> abilities)
    {
        Ref<Game::Figures::FigureInstance::AbilityList> list = ScriptRuntime::New<Game::Figures::FigureInstance::AbilityList>();
        for (const Ref<AbilityDefinition>& ability : abilities)
            list->Add(ability);
        return list;
    }
    GameObjectRef Made(const char* name, const GameObjectRef& parent = nullptr, Vector3 localPosition = Vector3{})
    {
        // Going through m_Made registers the object for DestroyAll() in TearDown, so tests need
        // not destroy what they make. The position is local: a slot at x 100 under the slot row
        // ends up at (100, -200) in the world.
        GameObjectRef made = m_Made.Make(name, parent);
        made->transform()->set_localPosition(localPosition);
        return made;
    }
    // A card at x on the collection row (y 0), its touch item on a child with a collider.
    Ref<ArrangementAbilityCard> Card(float x)
    {
        GameObjectRef object = Made("card", m_Row, Vector3{x, 0.0f, 0.0f});
        Ref<ArrangementAbilityCard> card = object->AddComponent<ArrangementAbilityCard>();
        GameObjectRef touch = Made("touch", object);
        // The touch item sits on a child of the card, so a copy of the card brings its own item
        // along. The reset test checks this, and a remove request can tell a slot card from its
        // collection card by it.
        card->TouchItem = touch->AddComponent<Sprite2DToolkit::UIItemComponent>();
        touch->AddComponent<NuvroEngine::BoxCollider2D>()->set_size(NuvroEngine::Vector2{80.0f, 80.0f});
        card->HitArea = card->TouchItem;
        return card;
    }
    // A slot at x on the slot row (y -200) on the drop slots' layer.
    Ref<AbilityDropSlot> Slot(float x)
    {
        GameObjectRef object = Made("slot", m_SlotRow, Vector3{x, 0.0f, 0.0f});
        object->set_layer(kUiLayer);
        object->AddComponent<Sprite2DToolkit::SlicedSpriteComponent>();
        Ref<AbilityDropSlot> slot = object->AddComponent<AbilityDropSlot>();
        Ref<NuvroEngine::BoxCollider2D> collider = object->AddComponent<NuvroEngine::BoxCollider2D>();
        // With 80 pixels of width and 100 between centres, a slot reaches 40 pixels to each side
        // and leaves a gap of 20. A pointer 20 pixels off the centre is thus still on the slot,
        // which the shift test needs.
        collider->set_size(NuvroEngine::Vector2{80.0f, 80.0f});
        slot->HitArea = collider;
        slot->MarkerSprite = Made("marker", object)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        slot->MarkerSprite->Sprite().SetSprite(&m_Collection, "blank");
        slot->LockObject = Made("lock", object)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        return slot;
    }
    void BuildScreen(int32_t cards)
    {
        GameObjectRef root = Made("arrangement");
        // The root stays inactive while it is wired. Adding the controller to an active object
        // would enable it at once, before its cards, slots and button were assigned.
        root->SetActive(false);
        m_Row = Made("collection", root);
        m_SlotRow = Made("slots", root, Vector3{0.0f, -200.0f, 0.0f});
        m_Screen = root->AddComponent<AbilityDragController>();
        m_Screen->TouchArea = root->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Screen->CollectionCards = ScriptRuntime::NewArray<Ref<ArrangementAbilityCard>>(cards);
        for (int32_t i = 0; i < cards; ++i)
            (*m_Screen->CollectionCards.Get())[i] = Card(100.0f * static_cast<float>(i));
        // There are four slots whatever number of cards is asked for, so a screen with six cards
        // has two without a slot below them.
        m_Screen->DropSlots = ScriptRuntime::NewArray<Ref<AbilityDropSlot>>(4);
        for (int32_t i = 0; i < 4; ++i)
            (*m_Screen->DropSlots.Get())[i] = Slot(100.0f * static_cast<float>(i));
        GameObjectRef confirm = Made("confirm", root);
        m_Screen->ConfirmButton = confirm->AddComponent<Game::Collection::CardWidget>();
        m_Screen->ConfirmButton->Item = confirm->AddComponent<Sprite2DToolkit::UIItemComponent>();
        // The screen is given no reference to this text; it is merely a child of the confirm
        // button. The test keeps it in m_Price to read what the screen writes there.
        m_Price = Made("price", confirm)->AddComponent<RichText::RecordingRichText>();
        m_Screen->Title = Made("title", root)->AddComponent<RichText::RecordingRichText>();
        root->SetActive(true);
        // Activation enables the screen, but Start waits for the next frame. Without this frame
        // the tests would begin before the price is written.
        Frame();
    }
    // Runs one step of the player loop and then moves the tweens, which here advance only when
    // stepped. The release flag is cleared last, so a release is seen during exactly one frame,
    // like a real button-up.
    void Frame(double seconds = 0.05)
    {
        m_Loop.Frame(seconds);
        Tweening::TweenHost::Step();
        m_Released = false;
    }
    void FramesFor(double seconds)
    {
        // Counts down in steps of 0.05, so 0.55 seconds makes 11 frames. The small limit instead
        // of 0 keeps a rounding remainder of the repeated subtraction from adding another frame.
        for (double left = seconds; left > 1e-9; left -= 0.05)
            Frame();
    }
    Ref<ArrangementAbilityCard> Collection(int32_t i) { return (*m_Screen->CollectionCards.Get())[i]; }
    Ref<AbilityDropSlot> SlotAt(int32_t i) { return (*m_Screen->DropSlots.Get())[i]; }
    // World units are used directly as screen pixels, and the depth is dropped. A part at (100,
    // -200) is therefore pointed at with the mouse at (100, -200).
    static Vector3 ScreenOf(const Ref<NuvroEngine::Component>& part)
    {
        const Vector3 p = part->transform()->position();
        return Vector3{p.x, p.y, 0.0f};
    }
    // Calls the panel's handler and then the card's, without going through the items' events. The
    // pointer must be on the card first, because the press is measured from where the pointer
    // stands at that moment.
    void Press(const Ref<ArrangementAbilityCard>& card)
    {
        m_Pointer = ScreenOf(card);
        m_Screen->OnPointerDown();
        m_Screen->OnCardPressed(card);
    }
    // Reports the release both ways the screen can learn of it: through its handler now, and
    // through the mouse button during the next Frame(), which then resets the flag.
    void Release()
    {
        m_Released = true;
        m_Screen->OnPointerUp();
    }
    // Held until the drag starts, carried to the slot and let go there.
    void DragTo(const Ref<ArrangementAbilityCard>& card, const Ref<AbilityDropSlot>& slot)
    {
        Press(card);
        FramesFor(0.55);
        // A failed ASSERT leaves only this helper, not the calling test, which would carry on with
        // the card not dropped.
        ASSERT_TRUE(m_Screen->Dragging);
        m_Pointer = ScreenOf(slot);
        // This frame lets the screen notice the slot under the moved pointer before the release.
        // The frame after the release lets deferred destruction finish, so the dragged copy no
        // longer counts among the row's children.
        Frame();
        Release();
        Frame();
    }
    // The ability ids of the slots' cards, 0 for an empty slot.
    std::vector<int32_t> SlotIds()
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < 4; ++i)
            ids.push_back(SlotAt(i)->Card() != nullptr ? SlotAt(i)->Card()->Definition()->Id() : 0);
        return ids;
    }
    std::vector<bool> CollectionInteractable()
    {
        std::vector<bool> shown;
        for (int32_t i = 0; i < m_Screen->CollectionCards->Length(); ++i)
            shown.push_back(Collection(i)->Interactable());
        return shown;
    }
    std::vector<std::string> Sounds()
    {
        std::vector<std::string> names;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            names.push_back(request.name);
        // Reading empties the record. A bare call to Sounds() therefore discards what earlier
        // steps played, and the next call returns only what came after.
        m_Sounds.m_Requests.clear();
        return names;
    }

    // Held by pointer because it must be created after the base class's SetUp and released before
    // its TearDown, which a plain member could not do.
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Vector3 m_Pointer{};
    bool m_Released = false;
    Game::Battle::TestBattleTuning m_Tuning;
    Game::Core::TestLocalizationHost m_Texts;
    Game::Core::RecordingSoundPlayer m_Sounds;
    Game::Figures::TestFigures m_Figures;
    // The markers' sprites keep a pointer to this collection, so it has to outlive them. It does:
    // TearDown destroys the objects before the fixture's members go.
    Sprite2D::SpriteCollection m_Collection{"Slots", {"slots"}};
    std::vector<Ref<AbilityDefinition>> m_Abilities;
    Ref<Game::Figures::FigureStats> m_Figure;
    Ref<AbilityDragController> m_Screen;
    Ref<RichText::RecordingRichText> m_Price;
    GameObjectRef m_Row;
    GameObjectRef m_SlotRow;
    Game::Abilities::TestMadeObjects m_Made;
};

TEST_F(AbilityDragControllerTest, TheRowShowsTheFiguresOwnedAbilitiesAndLocksThePlacesItLacks)
{
    EXPECT_EQ("500", System::String::Utf8Of(m_Price->text())) << "the price is written at start";
    EXPECT_FALSE(m_Screen->ConfirmEnabled());
    // The figure holds its abilities in an order of its own: the cards show that order.
    m_Figure->SetAbilities(List({m_Abilities[1], m_Abilities[0], m_Abilities[2]}));
    // The order comes from the figure and the positions from the places. Card 0 shows ability 22
    // at position 0, although the definition lists 22 at position 30.
    m_Screen->SetFigure(m_Figure);
    EXPECT_EQ("Ember <sprite=15>", System::String::Utf8Of(m_Screen->Title->text()));
    const int32_t shown[] = {22, 21, 23, 0};
    for (int32_t i = 0; i < 4; ++i)
    {
        Ref<AbilityDefinition> ability = Collection(i)->Definition();
        EXPECT_EQ(shown[i], ability != nullptr ? ability->Id() : 0) << i;
        EXPECT_EQ(kPositions[i], Collection(i)->Position()) << i;
        EXPECT_EQ(kPositions[i], Collection(i)->PreviousPosition()) << i;
        EXPECT_EQ(i == 3, SlotAt(i)->Locked()) << i;
    }
    // A change of the figure fills the row again.
    m_Figure->SetAbilities(List({m_Abilities[0], m_Abilities[1], m_Abilities[2]}));
    // SetFigure is not called again here, so the new order can only have arrived through the
    // figure's change event.
    EXPECT_EQ(21, Collection(0)->Definition()->Id());
    m_Screen->SetFigure(nullptr);
    EXPECT_EQ(nullptr, Collection(0)->Definition().Get());
    m_Figure->SetAbilities(List({m_Abilities[1], m_Abilities[0], m_Abilities[2]}));
    EXPECT_EQ(nullptr, Collection(0)->Definition().Get()) << "the old figure is no longer followed";
}

TEST_F(AbilityDragControllerTest, MoreCardsThanPlacesFillOnlyThePlacesAndLeaveTheRestAsTheyAre)
{
    NuvroEngine::Object::DestroyImmediate(m_Screen->gameObject().Get());
    BuildScreen(6);
    // Gives the last card an ability by hand, so that the test can tell a card that was left alone
    // from one that was cleared.
    Collection(5)->SetAbility(m_Figure, m_Abilities[3]);
    // Three places remain for six cards. Cards 0 to 2 are filled, card 3 keeps its empty state
    // with position 0, and card 5 keeps ability 24.
    m_Figure->Definition->Abilities->RemoveAt(3);
    m_Screen->SetFigure(m_Figure);
    EXPECT_EQ(23, Collection(2)->Definition()->Id());
    EXPECT_EQ(nullptr, Collection(3)->Definition().Get()) << "a card beyond the places is not filled";
    EXPECT_EQ(0, Collection(3)->Position());
    EXPECT_EQ(24, Collection(5)->Definition()->Id()) << "and not cleared";
}

TEST_F(AbilityDragControllerTest, TheResetPlacesTheFiguresOwnOrderWhichCannotBeBought)
{
    m_Screen->SetFigure(m_Figure);
    m_Screen->ResetToCurrent();
    EXPECT_EQ((std::vector<int32_t>{21, 22, 23, 0}), SlotIds());
    for (int32_t i = 0; i < 3; ++i)
    {
        Ref<ArrangementAbilityCard> copy = SlotAt(i)->Card();
        EXPECT_TRUE(copy->IsSlotCard);
        EXPECT_NE(Collection(i).Get(), copy.Get());
        EXPECT_EQ(kPositions[i], copy->Position());
        EXPECT_EQ(kPositions[i], copy->PreviousPosition());
        EXPECT_EQ(1, SlotAt(i)->Marked());
        EXPECT_NE(Collection(i)->TouchItem.Get(), copy->TouchItem.Get()) << "the copy has its own touch item";
        const Vector3 at = copy->transform()->position();
        EXPECT_FLOAT_EQ(100.0f * static_cast<float>(i), at.x);
        // The slot row lies at y -200 and a copy sits 1 above its slot, which gives -199. Its
        // depth of -2 puts it in front of the slot.
        EXPECT_FLOAT_EQ(-199.0f, at.y);
        EXPECT_FLOAT_EQ(-2.0f, at.z);
    }
    EXPECT_EQ((std::vector<bool>{false, false, false, true}), CollectionInteractable());
    EXPECT_FALSE(m_Screen->ConfirmEnabled()) << "the collection's own order";

    m_Screen->ResetToCurrent();
    Frame();
    EXPECT_EQ((std::vector<int32_t>{21, 22, 23, 0}), SlotIds()) << "a second reset replaces the copies";
    // Copies are children of the slot row beside the four slots, hence the subtraction. The frame
    // before the count is needed because the replaced copies are destroyed at the end of a frame.
    EXPECT_EQ(3, static_cast<int>(m_SlotRow->transform()->childCount()) - 4) << "the old copies are gone";
}

// The cases pin the limits from both sides: 0.3 seconds is too short for a hold and 0.55 is
// enough, while 0.25 inches is too far for a tap (0.2) and too near for a drag, which 0.6 inches
// starts. Just the last case opens the description, so no earlier case leaves a panel behind for
// the next check.
TEST_F(AbilityDragControllerTest, APressDragsAfterItsHoldOrAFarMoveAndOtherwiseIsATapOrNothing)
{
    m_Screen->SetFigure(m_Figure);
    struct Case
    {
        const char* name;
        float moveInches;
        double heldSeconds;
        bool drags;
        bool showsInfo;
    } cases[] = {
        {"held still for the hold time", 0.0f, 0.55, true, false},
        {"a swipe past the distance at once", 0.6f, 0.05, true, false},
        {"a move between the tap and the drag distance", 0.25f, 0.3, false, false},
        {"a short tap", 0.1f, 0.1, false, true},
    };
    for (const Case& c : cases)
    {
        Press(Collection(1));
        // At 100 pixels per inch, 0.6 inches is 60 pixels along the collection row. The pointer
        // stays at y 0, far above the slots, whose top edge is at -160, so a drag released here
        // hits no slot.
        m_Pointer.x += c.moveInches * kDpi;
        FramesFor(c.heldSeconds);
        EXPECT_EQ(c.drags, m_Screen->Dragging) << c.name;
        Release();
        Frame();
        EXPECT_EQ(c.showsInfo, m_Screen->InfoPanel != nullptr) << c.name;
        EXPECT_FALSE(m_Screen->Dragging) << c.name;
        EXPECT_EQ(nullptr, m_Screen->PressedCard.Get()) << c.name;
        EXPECT_TRUE(Collection(1)->Interactable()) << "dropped nowhere, the card is back, " << c.name;
        EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0}), SlotIds()) << c.name;
    }
}
} // namespace

TEST_F(AbilityDragControllerTest, ADropPlacesACopyAndOnAnOccupiedSlotGivesTheReplacedAbilityBack)
{
    m_Screen->SetFigure(m_Figure);
    DragTo(Collection(0), SlotAt(1));
    EXPECT_EQ((std::vector<int32_t>{0, 21, 0, 0}), SlotIds());
    Ref<ArrangementAbilityCard> placed = SlotAt(1)->Card();
    // The copy remembers where it came from and where it lies: card 0 stands for position 0, and
    // slot 1 has position 30.
    EXPECT_EQ(0, placed->PreviousPosition());
    EXPECT_EQ(30, placed->Position());
    EXPECT_TRUE(placed->IsSlotCard);
    EXPECT_EQ(1, SlotAt(1)->Marked());
    EXPECT_EQ((std::vector<bool>{false, true, true, true}), CollectionInteractable());
    EXPECT_EQ((std::vector<std::string>{AbilityDragController::kPickUpSound, AbilityDragController::kDropSound}), Sounds());
    EXPECT_FALSE(m_Screen->ConfirmEnabled()) << "open slots are empty";
    EXPECT_EQ(nullptr, m_Screen->DraggedCard.Get());
    EXPECT_EQ(1, static_cast<int>(m_SlotRow->transform()->childCount()) - 4) << "the dragged copy is gone, the placed one stays";

    DragTo(Collection(1), SlotAt(1));
    EXPECT_EQ((std::vector<int32_t>{0, 22, 0, 0}), SlotIds());
    EXPECT_EQ((std::vector<bool>{true, false, true, true}), CollectionInteractable()) << "the replaced ability is available again";
    EXPECT_EQ(30, SlotAt(1)->Card()->PreviousPosition());
    // The Ref still holds the script object after the engine object is destroyed, so comparing it
    // with null would not show the destruction. The engine's own conversion to bool does.
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(placed.Get())) << "the replaced card is destroyed";

    // A slot card carried to another slot moves there; dropped nowhere it is taken out.
    DragTo(SlotAt(1)->Card(), SlotAt(0));
    EXPECT_EQ((std::vector<int32_t>{22, 0, 0, 0}), SlotIds());
    EXPECT_EQ(0, SlotAt(1)->Marked());
    EXPECT_EQ(30, SlotAt(0)->Card()->PreviousPosition());
    EXPECT_EQ(0, SlotAt(0)->Card()->Position());
    Press(SlotAt(0)->Card());
    FramesFor(0.55);
    // This point lies above both rows, so no slot is hovered at the release and the carried slot
    // card is taken out instead of moved.
    m_Pointer = Vector3{150.0f, 300.0f, 0.0f};
    Frame();
    EXPECT_EQ(nullptr, m_Screen->HoveredSlot.Get());
    Release();
    Frame();
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0}), SlotIds());
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), CollectionInteractable());
}

TEST_F(AbilityDragControllerTest, TheDragStartIsAnnouncedWithTheDraggedCard)
{
    m_Screen->SetFigure(m_Figure);
    s_Heard.clear();
    m_Screen->add_DragStarted(AbilityDragController::DragHandler(&Hear));
    Press(Collection(2));
    // A move of 60 pixels is 0.6 inches, past the drag distance, so one frame starts the drag
    // without waiting for the hold time.
    m_Pointer.y += 60.0f;
    Frame();
    std::vector<ScriptRuntime::Object*>& heard = s_Heard;
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ(m_Screen->DraggedCard.Get(), heard[0]);
    EXPECT_NE(Collection(2).Get(), heard[0]) << "a copy follows the finger";
    EXPECT_FALSE(Collection(2)->Interactable()) << "the source is greyed meanwhile";
    EXPECT_FLOAT_EQ(-10.0f, m_Screen->DraggedCard->transform()->position().z) << "nearer the camera";
    EXPECT_FLOAT_EQ(0.0f, m_Screen->DraggedCard->transform()->position().y) << "where the source is";
    // The drag began with the pointer at (200, 60) and the copy at y 0, so the copy keeps 60
    // pixels below the pointer. The pointer now stands at (230, 10), which puts the copy at (230,
    // -50).
    m_Pointer = m_Pointer + Vector3{30.0f, -50.0f, 0.0f};
    Frame();
    EXPECT_FLOAT_EQ(230.0f, m_Screen->DraggedCard->transform()->position().x) << "it follows the pointer";
    EXPECT_FLOAT_EQ(-50.0f, m_Screen->DraggedCard->transform()->position().y);
    Release();
    Frame();
    // A newly made delegate on the same function removes the earlier one, so handlers are matched
    // by their target and callers need not keep the delegate they added.
    m_Screen->remove_DragStarted(AbilityDragController::DragHandler(&Hear));
    EXPECT_EQ(0u, m_Screen->DragStartedHandlerCount());
    s_Heard.clear();
}

TEST_F(AbilityDragControllerTest, AHoverOverAnOccupiedSlotShiftsTheRowTowardTheNearestFreeSlot)
{
    m_Screen->SetFigure(m_Figure);
    DragTo(Collection(1), SlotAt(1));
    DragTo(Collection(2), SlotAt(2));
    ASSERT_EQ((std::vector<int32_t>{0, 22, 23, 0}), SlotIds());

    // From the right of slot 2, held there past the delay.
    Press(Collection(0));
    FramesFor(0.55);
    // Slot 2 is occupied, slot 0 is free and slot 3 is locked. Cards 22 and 23 therefore each move
    // one slot to the left, which empties slot 2 under the pointer for the carried card 21.
    m_Pointer = ScreenOf(SlotAt(2)) + Vector3{20.0f, 0.0f, 0.0f};
    FramesFor(0.3);
    EXPECT_EQ((std::vector<int32_t>{0, 22, 23, 0}), SlotIds()) << "not before the delay";
    // Together with the 0.3 seconds before, the card has now hovered for 0.7 seconds. The shift
    // delay lies between the two, and the slots change owner as soon as the shift begins, before
    // the cards have slid over.
    FramesFor(0.4);
    EXPECT_EQ((std::vector<int32_t>{22, 23, 0, 0}), SlotIds());
    EXPECT_EQ(0, SlotAt(0)->Card()->Position());
    EXPECT_EQ(30, SlotAt(1)->Card()->Position());
    EXPECT_EQ(30, SlotAt(0)->Card()->PreviousPosition());
    FramesFor(0.2);
    EXPECT_FLOAT_EQ(1.0f, SlotAt(0)->Card()->transform()->localPosition().y) << "slid onto its new slot";
    EXPECT_EQ(1, SlotAt(0)->Marked()) << "marked once the move is done";
    Release();
    Frame();
    EXPECT_EQ((std::vector<int32_t>{22, 23, 21, 0}), SlotIds());
    EXPECT_EQ(60, SlotAt(2)->Card()->Position());

    // Every open slot holds a card and the locked one takes none: nothing shifts.
    Ref<AbilityDefinition> before = SlotAt(2)->Card()->Definition();
    Press(SlotAt(0)->Card());
    FramesFor(0.55);
    ASSERT_TRUE(m_Screen->Dragging);
    // Picking up slot 0's card leaves that slot free, yet nothing shifts while the pointer is left
    // of slot 2's centre. Right of slot 1's centre, card 23 moves left into slot 0. The side of
    // the slot the pointer is on thus matters, not just whether a slot is free.
    m_Pointer = ScreenOf(SlotAt(2)) - Vector3{20.0f, 0.0f, 0.0f};
    FramesFor(1.0);
    EXPECT_EQ((std::vector<int32_t>{0, 23, 21, 0}), SlotIds()) << "slot 0's card is the one carried";
    m_Pointer = ScreenOf(SlotAt(1)) + Vector3{20.0f, 0.0f, 0.0f};
    FramesFor(1.0);
    EXPECT_EQ((std::vector<int32_t>{23, 0, 21, 0}), SlotIds()) << "from the right of slot 1 the free slot 0 takes its card";
    Release();
    Frame();
    EXPECT_EQ(before.Get(), SlotAt(2)->Card()->Definition().Get());
}

TEST_F(AbilityDragControllerTest, ATapTakesASlotCardOutAndOpensOrClosesTheDescriptionOfACollectionCard)
{
    m_Screen->SetFigure(m_Figure);
    DragTo(Collection(0), SlotAt(1));
    Sounds();
    Press(SlotAt(1)->Card());
    Frame();
    Release();
    Frame();
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0}), SlotIds());
    EXPECT_TRUE(Collection(0)->Interactable());
    EXPECT_EQ(std::vector<std::string>{AbilityDragController::kRemoveSound}, Sounds());

    // The card's own item hands its press and release to the panel.
    m_Pointer = ScreenOf(Collection(1));
    // Unlike Press(), the click goes through the card's own item, so this also checks that the
    // press and the release are passed on to the panel. The pointer is placed on the card first
    // because the tap is judged by its travel.
    Collection(1)->TouchItem->Item().SimulateClick();
    ASSERT_NE(nullptr, m_Screen->InfoPanel.Get());
    EXPECT_EQ(m_Abilities[1].Get(), m_Screen->InfoPanel->ShownAbility().Get());
    EXPECT_EQ(m_Figure.Get(), m_Screen->InfoPanel->Figure().Get());
    EXPECT_EQ(std::vector<std::string>{AbilityDragController::kInfoSound}, Sounds());
    m_Released = true;
    Frame();
    EXPECT_NE(nullptr, m_Screen->InfoPanel.Get()) << "a release over the card the panel describes";

    Collection(1)->TouchItem->Item().SimulateClick();
    EXPECT_EQ(nullptr, m_Screen->InfoPanel.Get()) << "the same card again closes it";
    Frame();
    EXPECT_EQ(1u, Game::Core::ObjectPool::Instance()->FreeObjects(AbilityDragController::kInfoPanelName).size());

    Collection(2)->TouchItem->Item().SimulateClick();
    ASSERT_NE(nullptr, m_Screen->InfoPanel.Get());
    m_Pointer = Vector3{150.0f, 400.0f, 0.0f};
    // No card or area gets an event here; the screen learns of the release by asking for the mouse
    // button during its frame. The same release over card 1 earlier left that card's panel open.
    m_Released = true;
    Frame();
    EXPECT_EQ(nullptr, m_Screen->InfoPanel.Get()) << "a release elsewhere closes it";
}

TEST_F(AbilityDragControllerTest, AConfirmSpendsThePriceAndGivesTheFigureTheNewOrderAndWithoutTheCoinsChangesNothing)
{
    m_Screen->SetFigure(m_Figure);
    // Adding the difference sets the balance to exactly 499 whatever the player starts with, one
    // coin short of the price of 500.
    m_Data->AddCoinsQuietly(499 - m_Data->get_Coins());
    DragTo(Collection(1), SlotAt(0));
    DragTo(Collection(0), SlotAt(1));
    DragTo(Collection(2), SlotAt(2));
    EXPECT_FALSE(m_Screen->ConfirmEnabled()) << "a new order, but 499 coins";
    // Calls Confirm directly, past the disabled button, so Confirm has to check the coins itself
    // and must not rely on the button's state.
    m_Screen->Confirm();
    EXPECT_EQ((std::vector<int32_t>{22, 21, 23, 0}), SlotIds()) << "nothing changes";
    EXPECT_EQ(499, m_Data->get_Coins());
    EXPECT_EQ(21, m_Figure->Abilities()->operator[](0)->Id());

    m_Data->AddCoinsQuietly(1);
    // The button's state is worked out anew on request; with 500 coins, the three open slots
    // filled and the order 22, 21, 23 differing from 21, 22, 23, it becomes available. The locked
    // fourth slot may stay empty.
    m_Screen->UpdateConfirm();
    EXPECT_TRUE(m_Screen->ConfirmEnabled());
    Sounds();
    m_Missions.calls.clear();
    m_Screen->ConfirmButton->Item->Item().SimulateClick();
    Frame();
    EXPECT_EQ(0, m_Data->get_Coins());
    EXPECT_EQ(0, m_Store.stringWrites.empty() ? 1 : 0) << "the spend is saved";
    std::vector<int32_t> order;
    for (const Ref<AbilityDefinition>& ability : *m_Figure->Abilities().Get())
        order.push_back(ability->Id());
    // The figure gets the slots' abilities in order, three of them; the locked place adds no
    // entry. Its change event then refills the collection row, so card 0 shows 22.
    EXPECT_EQ((std::vector<int32_t>{22, 21, 23}), order);
    EXPECT_EQ(22, Collection(0)->Definition()->Id()) << "the row shows the figure's new order";
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0}), SlotIds());
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), CollectionInteractable());
    EXPECT_FALSE(m_Screen->ConfirmEnabled());
    EXPECT_EQ(std::vector<std::string>{AbilityDragController::kConfirmSound}, Sounds());
    EXPECT_EQ(std::vector<std::string>{std::string("achievement ") + AbilityDragController::kAchievementId + " 1"}, m_Missions.calls)
        << "the rearrangement counts towards its achievement, once";
}

TEST_F(AbilityDragControllerTest, WhileOpenOnTheHubTheScreenShowsTheCoinCounterWithoutItsExtraPart)
{
    GameObjectRef hubObject = Made("hub");
    Ref<Game::Collection::LoadoutHubScreen> hub = hubObject->AddComponent<Game::Collection::LoadoutHubScreen>();
    hub->CurrencyCounter = Made("counter", hubObject)->AddComponent<Game::Figures::CurrencyCounter>();
    hub->CurrencyCounterExtra = Made("addCoins", hubObject);
    ASSERT_EQ(hub.Get(), Game::Collection::LoadoutHubScreen::get_Instance().Get());
    // SetUp enabled the screen before this hub existed. Switching it off and on runs its enabling
    // again, now with a hub whose counter it can show.
    m_Screen->gameObject()->SetActive(false);
    m_Screen->gameObject()->SetActive(true);
    EXPECT_TRUE(hub->CurrencyCounter->IsShown);
    EXPECT_FALSE(hub->CurrencyCounterExtra->activeSelf());
    // The button is switched on by hand so that the later check proves that disabling the screen
    // turns it off, rather than finding it off already.
    m_Screen->ConfirmButton->SetInteractable(true);
    m_Screen->gameObject()->SetActive(false);
    EXPECT_FALSE(hub->CurrencyCounter->IsShown);
    EXPECT_TRUE(hub->CurrencyCounterExtra->activeSelf());
    EXPECT_FALSE(m_Screen->ConfirmEnabled());

    // Disabled, the panel hears its area no more.
    m_Screen->TouchArea->Item().SimulateClick();
    EXPECT_FALSE(m_Screen->PressActive);
    m_Screen->gameObject()->SetActive(true);
    // Raises the press alone, since a full click would also release and end the press before
    // PressActive could be read.
    m_Screen->TouchArea->Item().OnPress.Raise();
    EXPECT_TRUE(m_Screen->PressActive);
    NuvroEngine::Object::DestroyImmediate(hubObject.Get());
}

TEST_F(AbilityDragControllerTest, ACloseRequestHidesThePanelAndEmptiesItOnlyWhenTheScreenAllowsIt)
{
    m_Screen->SetFigure(m_Figure);
    m_Screen->ResetToCurrent();
    m_Screen->Close();
    EXPECT_TRUE(m_Screen->gameObject()->activeSelf()) << "closing is off by default";
    EXPECT_EQ((std::vector<int32_t>{21, 22, 23, 0}), SlotIds());

    m_Screen->CloseOnRequest = true;
    m_Screen->Close();
    EXPECT_FALSE(m_Screen->gameObject()->activeSelf());
    EXPECT_EQ(nullptr, m_Screen->Figure.Get());
    // No frame runs between the close and this check, so the slots must let go of their cards at
    // once and not wait for the cards' destruction.
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0}), SlotIds());
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), CollectionInteractable());
    EXPECT_EQ(nullptr, Collection(0)->Definition().Get());
}

TEST_F(AbilityDragControllerTest, ARemoveRequestOfASlotCardsItemEmptiesItsSlot)
{
    m_Screen->SetFigure(m_Figure);
    m_Screen->ResetToCurrent();
    m_Screen->OnCardRemoveRequest(Collection(0)->TouchItem);
    EXPECT_EQ((std::vector<int32_t>{21, 22, 23, 0}), SlotIds()) << "a collection card sits in no slot";
    // The request carries the touch item, not the card, and the slot is found by whose card owns
    // that item. Slot 1 is emptied and ability 22 becomes available again, while its neighbours
    // stay where they are and nothing closes the gap.
    m_Screen->OnCardRemoveRequest(SlotAt(1)->Card()->TouchItem);
    EXPECT_EQ((std::vector<int32_t>{21, 0, 23, 0}), SlotIds());
    EXPECT_EQ((std::vector<bool>{false, true, false, true}), CollectionInteractable());
    EXPECT_EQ(0, SlotAt(1)->Marked());
}
