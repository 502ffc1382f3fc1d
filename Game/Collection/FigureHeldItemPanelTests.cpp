// The held-item panel over the real item grid, 2D physics and pool, with fake cameras (the
// figure camera's rays run straight into the screen), a recording drag hint and seeded
// draws: the item rules with the first failing rule's text, the selection by taps with
// the drag hint, the drop on the figure, the equip with and without the replace question,
// the refusal of a locked slot, the placement of the second effect, and where the two
// info displays sit.

#include "Game/Collection/FigureHeldItemPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/Collection/AccessoryGridTestSupport.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/Story/Tutorial/TestDragHint.h"
#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Runtime/Geometry/Ray.h"
#include "ScriptApi/Calls/CoreModule/CameraCalls.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"

namespace Game::Collection
{
namespace
{
using Game::FrontEnd::PopupWidget;
using Game::Items::TraitItem;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using GameObjectRef = Ref<NuvroEngine::GameObject>;

// The element given to the figure in SetUp. The rule cases are built around it: an allowed list of
// {2, 3} accepts the figure, {4, 1} refuses it.
constexpr int32_t kFigureElement = 3;

// Builds one complete panel on top of the accessory grid fixture: pool templates first, then the
// item grid, then the panel with its displays, drop target and model, and last the figure that
// becomes the panel's source. The tests call the panel's handlers directly and read the result
// from the figure, the inventory, the recorded sounds, the animator plays and the pooled objects.
// Camera calls are answered from m_Cameras, while the physics query runs against real colliders.
class FigureHeldItemPanelTest : public AccessoryGridTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        AccessoryGridTest::RegisterMoreTestClasses();
        RegisterPhysics2DClasses();
    }
    void SetUp() override
    {
        // The physics image and the texts are handed over before the base SetUp runs; the internal
        // calls are registered after it.
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        // Each text contains its own key, so a pop-up's text shows which key the panel looked up.
        // The rule table compares keys and not texts, so a key such as HeldItem_OnlyElement1 needs
        // no entry here.
        for (const char* key : {FigureHeldItemPanel::kReplaceKey, FigureHeldItemPanel::kNeedsAmountKey, FigureHeldItemPanel::kSlotLockedKey,
                                FigureHeldItemPanel::kGeneralRefusalKey, "HeldItem_OnlyElement4", "HeldItem_NeedsHealAbility"})
            AddText(key, std::string("text of ") + key);
        AccessoryGridTest::SetUp();
        RegisterPhysics2DInternalCalls();
        RegisterRandomInternalCalls();
        using ScriptRuntime::Object;
        m_Cameras = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The figure camera's ray from a screen point runs straight into the screen, shifted
        // so that only its ray finds the figure.
        m_Cameras->Add<CameraCalls::ScreenPointToRay_Injected::Signature>(CameraCalls::ScreenPointToRay_Injected::kScriptName,
                                                                            [](Object*, const Vector2f* screen, int32_t, ::Ray* ray) {
                                                                                // The binding declares the native ray type, but the
                                                                                // fields are filled through the script-side one, so
                                                                                // the two must have the same layout.
                                                                                auto* out = reinterpret_cast<NuvroEngine::Ray*>(ray);
                                                                                // The ray starts in front of the colliders, which
                                                                                // lie at z = 0, and runs towards them. Screen x = 20
                                                                                // gives a ray at world x = 1020.
                                                                                out->m_Origin = {screen->x + kRayShift, screen->y, -10.0f};
                                                                                out->m_Direction = {0.0f, 0.0f, 1.0f};
                                                                            });
        m_Cameras->Add<int32_t()>(CameraCalls::GetAllCamerasCount::kScriptName, [this] { return static_cast<int32_t>(m_AllCameras.size()); }).Static();
        // The caller supplies the array and this call fills it, so the array must hold at least as
        // many entries as GetAllCamerasCount reports.
        m_Cameras->Add<int32_t(Object*)>(CameraCalls::GetAllCamerasImpl::kScriptName, [this](Object* array) {
            auto* cameras = static_cast<ScriptRuntime::Array<Ref<NuvroEngine::Camera>>*>(array);
            for (size_t i = 0; i < m_AllCameras.size(); ++i)
                (*cameras)[static_cast<int32_t>(i)] = m_AllCameras[i].first;
            return static_cast<int32_t>(m_AllCameras.size());
        }).Static();
        // The mask is found by the camera's identity. A camera that is not in m_AllCameras gets 0,
        // which means it draws no layer; that is the state of the tests that leave the list empty.
        m_Cameras->Add<int32_t(Object*)>(CameraCalls::get_cullingMask::kScriptName, [this](Object* camera) {
            for (const auto& [candidate, mask] : m_AllCameras)
                if (candidate.Get() == camera)
                    return mask;
            return 0;
        });

        GameObjectRef cardPrefab = MakeObject("ItemCard");
        // The template is switched off before its components are added, so they do not come to
        // life on the template itself, and searches for active objects pass over it.
        cardPrefab->SetActive(false);
        cardPrefab->AddComponent<ItemCard>();
        cardPrefab->AddComponent<Sprite2DToolkit::UIItemComponent>();
        cardPrefab->AddComponent<NuvroEngine::Animator>();
        AddPoolTemplate(cardPrefab);
        // The object name is the last segment of kPopupPath, and the pool template has to match
        // it. The same holds for the two effects below and their paths.
        GameObjectRef popup = MakeObject("HeldItemPopup");
        popup->SetActive(false);
        Ref<PopupWidget> widget = popup->AddComponent<PopupWidget>();
        GameObjectRef message = MakeObject("message");
        message->transform()->set_parent(popup->transform());
        // A recording text component, so that TextOf can read back the message the panel wrote.
        widget->messageText = message->AddComponent<RichText::RecordingRichText>();
        AddPoolTemplate(popup);
        for (const char* name : {"HeldItemEquipGlow", "HeldItemEquipBurst"})
        {
            GameObjectRef effect = MakeObject(name);
            effect->SetActive(false);
            AddPoolTemplate(effect);
        }

        GameObjectRef gridObject = MakeObject("ItemGrid");
        gridObject->SetActive(false);
        GameObjectRef content = MakeObject("Content");
        content->transform()->SetParent(gridObject->transform(), false);
        gridObject->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_ItemGrid = gridObject->AddComponent<DragItem>();
        m_ItemGrid->ContentRoot = content->transform();
        GameObjectRef page = MakeObject("ItemPage");
        page->SetActive(false);
        m_ItemGrid->PagePrefab = page->AddComponent<CardPage>();
        // The grid and the drag share one camera, so a card's position means the same point to
        // both.
        m_ItemGrid->GridCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        m_ItemGrid->DragCamera = m_ItemGrid->GridCamera;
        gridObject->SetActive(true);

        GameObjectRef panelObject = MakeObject("HeldItemPanel");
        // The panel stays inactive until its references are assigned. Activating it earlier would
        // run Awake and OnEnable with the grid and the displays still null.
        panelObject->SetActive(false);
        m_Panel = panelObject->AddComponent<FigureHeldItemPanel>();
        m_Panel->ItemGrid = m_ItemGrid;
        m_Panel->SelectedInfo = Info("SelectedInfo");
        m_Panel->EquippedInfo = Info("EquippedInfo");
        // Only the equipped display gets an animator here, because the equip test counts the plays
        // on it.
        m_Panel->EquippedInfo->Animator = m_Panel->EquippedInfo->gameObject()->AddComponent<NuvroEngine::Animator>();
        GameObjectRef target = MakeObject("FigureArea");
        target->set_layer(12);
        // The box is 100 wide around x = 1000, so with the shifted ray it is hit from screen x =
        // -50 to 50.
        target->transform()->set_position(Vector3{kRayShift, 0.0f, 0.0f});
        Ref<NuvroEngine::BoxCollider2D> collider = target->AddComponent<NuvroEngine::BoxCollider2D>();
        collider->set_size(NuvroEngine::Vector2{100.0f, 100.0f});
        m_Panel->DropTarget = collider;
        // A second collider on the same layer, covering x = 1250 to 1350. A hit on the layer alone
        // is therefore not enough; the collider hit must be the drop target.
        GameObjectRef other = MakeObject("OtherArea");
        other->set_layer(12);
        other->transform()->set_position(Vector3{kRayShift + 300.0f, 0.0f, 0.0f});
        other->AddComponent<NuvroEngine::BoxCollider2D>()->set_size(NuvroEngine::Vector2{100.0f, 100.0f});
        GameObjectRef figureRoot = MakeObject("FigureModel");
        // The visible model is the first child of FigureModel. The effects are expected under this
        // child and not under the root, so the two must stay separate objects.
        GameObjectRef model = MakeObject("Model");
        model->transform()->SetParent(figureRoot->transform(), false);
        model->transform()->set_position(kModelAt);
        m_Panel->FigureModel = figureRoot->transform();
        m_Panel->FigureView = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        panelObject->SetActive(true);

        Ref<Game::Figures::FigureDefinition> definition = m_Figures.Definition(1);
        definition->Element = kFigureElement;
        m_Figure = m_Figures.Owned(definition, 1);
        // The slot is open by default, so a refusal comes from the item's own rules unless a test
        // locks it.
        m_Figure->HeldItemSlotUnlocked = true;
        m_Figure->CurrentAbilities = ScriptRuntime::New<Game::Figures::FigureInstance::AbilityList>();
        // One ability of kind 0 with a cast time of 0. It meets neither a required kind of 4 nor
        // the rule that asks for a positive amount.
        m_Figure->CurrentAbilities->Add(Ability(0, 0.0f));
        // The source is set after the panel is active, so this goes through the path that changes
        // the figure of a panel already on screen.
        m_Panel->SetSource(m_Data, m_Figure);
    }
    void TearDown() override
    {
        // The held items are created by hand and belong to no scene object, so they are destroyed
        // here, before the base takes the rest down.
        for (Ref<TraitItem>& item : m_HeldItems)
            NuvroEngine::Object::DestroyImmediate(item.Get());
        m_HeldItems.clear();
        m_Panel = nullptr;
        m_ItemGrid = nullptr;
        m_Figure = nullptr;
        m_AllCameras.clear();
        AccessoryGridTest::TearDown();
        // Released after the base TearDown, so the faked camera calls still answer while the scene
        // objects are being taken down.
        m_Cameras.reset();
    }
    static constexpr float kRayShift = 1000.0f;
    // Away from the world origin, so an effect placed relative to the origin instead of the model
    // gives a wrong offset.
    static constexpr Vector3 kModelAt{100.0f, 50.0f, 0.0f};

    Ref<Game::Items::ItemInfoDisplay> Info(const char* name)
    {
        GameObjectRef object = MakeObject(name);
        Ref<Game::Items::ItemInfoDisplay> info = object->AddComponent<Game::Items::ItemInfoDisplay>();
        info->NameText = Text("name");
        info->DescriptionText = Text("description");
        return info;
    }
    // Ids count up from 100, so two abilities in one test never share an id. The cast time is what
    // the positive-amount rule reacts to: 0 fails it and 1.5 passes.
    Ref<Game::Abilities::AbilityDefinition> Ability(int32_t kind, float castTime)
    {
        Ref<Game::Abilities::AbilityDefinition> ability = m_Figures.Ability(100 + static_cast<int32_t>(m_Abilities++));
        ability->m_Kind = kind;
        ability->m_CastTime = castTime;
        return ability;
    }
    // With the default arguments the item has no rule at all: an empty element list allows every
    // element, and kNoAbilityKind asks for no ability.
    Ref<TraitItem> HeldItem(int32_t id, std::vector<int32_t> elements = {}, int32_t kind = FigureHeldItemPanel::kNoAbilityKind, bool needsAmount = false)
    {
        Ref<TraitItem> item = NuvroEngine::ScriptableObject::CreateInstance<TraitItem>();
        item->Id = id;
        item->StackMode = 10;
        item->NameKey = System::String::New("held_" + std::to_string(id));
        for (int32_t element : elements)
            item->AllowedElements->Add(element);
        item->RequiredAbilityKind = kind;
        item->NeedsPositiveAmount = needsAmount;
        m_HeldItems.push_back(item);
        return item;
    }
    // Reads the first active page only, and the cast is unchecked, so the slot must hold an item
    // card. The item has to be in the inventory before this is called.
    Ref<ItemCard> GridCard(int32_t slot) const
    {
        return Ref<ItemCard>(static_cast<ItemCard*>((*(*m_ItemGrid->ActivePages)[0]->Cards)[slot].Get()));
    }
    // A dragged copy of the item let go at the screen point.
    void DropAt(const Ref<Game::Items::ItemDefinition>& item, float x, float y)
    {
        Ref<ItemCard> copy = MakeObject("copy")->AddComponent<ItemCard>();
        copy->SetItem(item);
        copy->transform()->set_position(Vector3{x, y, 0.0f});
        // The handler is called directly, without a drag gesture. The copy's position is all that
        // tells the panel where the card was let go.
        m_Panel->OnItemDropped(copy);
    }
    // Screen point (0, 0) becomes a ray at x = 1000, the centre of the drop target.
    void Drop(const Ref<Game::Items::ItemDefinition>& item) { DropAt(item, 0.0f, 0.0f); }
    // Returns the first active pop-up, or null when none is up. The inactive pool template is
    // found by type too, and the activity check leaves it out.
    Ref<PopupWidget> ShownPopup()
    {
        Ref<ScriptRuntime::Array<Ref<PopupWidget>>> all = NuvroEngine::Object::FindObjectsOfType<PopupWidget>();
        for (int32_t i = 0; all != nullptr && i < all->Length(); ++i)
            if ((*all)[i]->gameObject()->activeInHierarchy())
                return (*all)[i];
        return nullptr;
    }
    void Close(const Ref<PopupWidget>& popup, bool confirm)
    {
        // The answer must be set before the pop-up is switched off: the panel's routine waits for
        // the pop-up to go and then reads the result. The two frames let that routine run on to
        // its end.
        popup->result = confirm;
        popup->gameObject()->SetActive(false);
        Frames(2);
    }
    std::vector<GameObjectRef> Shown(const char* name)
    {
        std::vector<GameObjectRef> shown;
        Ref<ScriptRuntime::Array<Ref<NuvroEngine::Transform>>> all = NuvroEngine::Object::FindObjectsOfType<NuvroEngine::Transform>();
        // rfind with position 0 matches only at the start of the name, so a spawned copy whose
        // name has a suffix still counts.
        for (int32_t i = 0; all != nullptr && i < all->Length(); ++i)
            if ((*all)[i]->gameObject()->activeInHierarchy() && System::String::Utf8Of((*all)[i]->gameObject()->name()).rfind(name, 0) == 0)
                shown.push_back((*all)[i]->gameObject());
        return shown;
    }
    // Turns the recorded state hashes back into names, in play order. Plays of states other than
    // these three are dropped from the result.
    std::vector<std::string> States(const Ref<NuvroEngine::Animator>& animator)
    {
        std::vector<std::string> names;
        for (const NuvroEngine::TestAnimatorCalls::PlayCall& play : m_Animators->Of(animator.Get()).plays)
            for (const char* state : {FigureHeldItemPanel::kSelectState, FigureHeldItemPanel::kDeselectState, FigureHeldItemPanel::kEquipState})
                if (play.stateHash == NuvroEngine::TestAnimatorCalls::Hash(state))
                    names.push_back(state);
        return names;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Cameras;
    std::vector<std::pair<Ref<NuvroEngine::Camera>, int32_t>> m_AllCameras;
    Game::Story::TestDragHint m_Hint;
    Ref<DragItem> m_ItemGrid;
    Ref<FigureHeldItemPanel> m_Panel;
    Ref<Game::Figures::FigureInstance> m_Figure;
    std::vector<Ref<TraitItem>> m_HeldItems;
    size_t m_Abilities = 0;
};

TEST_F(FigureHeldItemPanelTest, TheRulesAllowAnItemOrNameTheFirstRuleItFails)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> elements;
        int32_t kind;
        bool needsAmount;
        // Pairs of ability kind and cast time.
        std::vector<std::pair<int32_t, float>> abilities;
        // Null means that the item is allowed.
        const char* refusal;
    };
    // The rules are tried in a fixed order: element, ability kind, amount. The last case fails all
    // three and must name element 1. For {4, 1} the message comes from the first entry, 4,
    // although neither entry matches the figure's 3.
    const Case cases[] = {
        {"no rule at all", {}, 7, false, {}, nullptr},
        {"the figure's element among the allowed", {2, kFigureElement}, 7, false, {{0, 0.0f}}, nullptr},
        {"another element: the first allowed one's text", {4, 1}, 7, false, {{0, 0.0f}}, "HeldItem_OnlyElement4"},
        {"an element without a text", {9}, 7, false, {{0, 0.0f}}, FigureHeldItemPanel::kGeneralRefusalKey},
        {"the required kind present", {}, 4, false, {{0, 0.0f}, {4, 0.0f}}, nullptr},
        {"the required kind missing", {}, 4, false, {{0, 0.0f}}, "HeldItem_NeedsHealAbility"},
        {"a missing kind without a text", {}, 2, false, {{0, 0.0f}}, FigureHeldItemPanel::kGeneralRefusalKey},
        {"a positive amount missing", {}, 7, true, {{0, 0.0f}, {4, 0.0f}}, FigureHeldItemPanel::kNeedsAmountKey},
        {"a positive amount present", {}, 7, true, {{0, 0.0f}, {1, 1.5f}}, nullptr},
        {"every rule failing: the first rule's text", {1}, 4, true, {}, "HeldItem_OnlyElement1"},
    };
    int32_t id = 70;
    for (const Case& c : cases)
    {
        // Emptied for each case, since an ability left from the case before could satisfy a rule
        // that should fail.
        m_Figure->CurrentAbilities->Clear();
        for (const auto& [kind, castTime] : c.abilities)
            m_Figure->CurrentAbilities->Add(Ability(kind, castTime));
        Ref<TraitItem> item = HeldItem(id++, c.elements, c.kind, c.needsAmount);
        // The two methods must agree: an item is allowed exactly when no refusal key comes back.
        EXPECT_EQ(c.refusal == nullptr, m_Panel->IsItemAllowed(item)) << c.what;
        // EXPECT_STREQ compares the characters and accepts two null pointers as equal, which the
        // allowed cases rely on.
        EXPECT_STREQ(c.refusal, m_Panel->RefusalKey(item)) << c.what;
    }
}

TEST_F(FigureHeldItemPanelTest, TheInventorysFigureItemsAreListedAndTheSameCardTwiceSelectsThenDeselects)
{
    Ref<TraitItem> first = HeldItem(61);
    Ref<TraitItem> second = HeldItem(62);
    // Nothing calls ReloadItems here; the panel has to react to the inventory changes itself. The
    // loadout item and the accessory are mixed in to prove that they are filtered out.
    m_Data->AddItem(first, 2);
    m_Data->AddLoadoutItem(1);
    m_Data->AddItem(Accessory(3), 1);
    m_Data->AddItem(second, 1);
    ASSERT_EQ(2, m_ItemGrid->get_Items()->Count()) << "only the figure items, the list made again on every inventory change";
    EXPECT_EQ(61, (*m_ItemGrid->get_Items())[0]->Id);
    EXPECT_EQ(62, (*m_ItemGrid->get_Items())[1]->Id);
    const Ref<ItemCard> card = GridCard(0);
    const Ref<ItemCard> other = GridCard(1);
    const Ref<NuvroEngine::Animator> animator = card->GetComponent<NuvroEngine::Animator>();

    m_Panel->OnCardTapped(card);
    EXPECT_EQ(card.Get(), m_Panel->SelectedCard.Get());
    EXPECT_EQ((std::vector<std::string>{FigureHeldItemPanel::kSelectState}), States(animator));
    EXPECT_EQ((std::vector<std::string>{FigureHeldItemPanel::kSelectSound}), SoundNames());
    EXPECT_TRUE(m_Panel->SelectedInfo->gameObject()->activeSelf());
    EXPECT_EQ(first.Get(), m_Panel->SelectedInfo->get_Item().Get());
    EXPECT_EQ((std::vector<std::string>{"show ItemCard to FigureArea"}), m_Hint.calls) << "the first taps show the drag hint";

    // Tapping another card moves the selection in one step: the first card plays its deselect
    // state without a tap of its own.
    m_Panel->OnCardTapped(other);
    EXPECT_EQ(other.Get(), m_Panel->SelectedCard.Get());
    // The animator keeps its whole record, so the select play from the first tap is still at the
    // front.
    EXPECT_EQ((std::vector<std::string>{FigureHeldItemPanel::kSelectState, FigureHeldItemPanel::kDeselectState}), States(animator));

    m_Hint.calls.clear();
    m_Panel->OnCardTapped(other);
    EXPECT_EQ(nullptr, m_Panel->SelectedCard);
    EXPECT_FALSE(m_Panel->SelectedInfo->gameObject()->activeSelf());
    EXPECT_EQ((std::vector<std::string>{"hide"}), m_Hint.calls) << "the second tap on the same card hides the hint";
    EXPECT_FALSE(m_Hint.shown);

    // Without a hint object in the scene the tap must still be handled, with no call made to the
    // hint.
    m_Hint.exists = false;
    m_Hint.calls.clear();
    m_Panel->OnCardTapped(card);
    EXPECT_TRUE(m_Hint.calls.empty()) << "no hint to show";
}

TEST_F(FigureHeldItemPanelTest, AFigureWithoutAnItemIsEquippedAtOnceAndOneWithAnItemIsAskedFirst)
{
    Ref<TraitItem> charm = HeldItem(61);
    Ref<TraitItem> amulet = HeldItem(62);
    m_Data->AddItem(charm, 2);
    m_Data->AddItem(amulet, 1);
    // No frame passes between the drop and the checks below, so an equip with nothing to replace
    // has to be complete when the drop handler returns.
    Drop(charm);
    EXPECT_EQ(nullptr, ShownPopup().Get()) << "nothing to replace: no question";
    EXPECT_EQ(charm.Get(), m_Figure->EquippedItem().Get());
    EXPECT_EQ(1, m_Data->CountItem(61)) << "one unit out of the inventory";
    EXPECT_EQ((std::vector<std::string>{FigureHeldItemPanel::kEquipSound}), SoundNames());
    EXPECT_EQ(charm.Get(), m_Panel->EquippedInfo->get_Item().Get());
    EXPECT_TRUE(m_Panel->EquippedInfo->gameObject()->activeSelf());
    ASSERT_EQ(1u, m_Animators->Of(m_Panel->EquippedInfo->Animator.Get()).plays.size());
    const NuvroEngine::TestAnimatorCalls::PlayCall equipped = m_Animators->Of(m_Panel->EquippedInfo->Animator.Get()).plays[0];
    EXPECT_EQ(NuvroEngine::TestAnimatorCalls::Hash(FigureHeldItemPanel::kEquipState), equipped.stateHash);
    // Layer 0 and normalized time 0 mean the state is restarted from its beginning, even if it was
    // already playing.
    EXPECT_EQ(0, equipped.layer);
    EXPECT_FLOAT_EQ(0.0f, equipped.normalizedTime);
    const std::vector<GameObjectRef> glows = Shown("HeldItemEquipGlow");
    ASSERT_EQ(1u, glows.size());
    EXPECT_EQ(m_Panel->FigureModel->GetChild(0).Get(), glows[0]->transform()->parent().Get());
    EXPECT_FLOAT_EQ(-0.01f, glows[0]->transform()->localPosition().y);
    EXPECT_EQ(1u, Shown("HeldItemEquipBurst").size());
    EXPECT_TRUE(m_Data->IsUnlocked(FigureHeldItemPanel::kDragHintKey)) << "the drag hint is done with";

    // The refusal comes first because both rounds expect the charm to be held while the question
    // is up; after a confirmed replacement the figure holds the amulet. The single amulet stays in
    // the inventory after the first answer and leaves it after the second.
    const struct
    {
        bool confirm;
        TraitItem* held;
        int32_t amulets;
    } answers[] = {{false, charm.Get(), 1}, {true, amulet.Get(), 0}};
    for (const auto& answer : answers)
    {
        m_Sounds.m_Requests.clear();
        Drop(amulet);
        Ref<PopupWidget> popup = ShownPopup();
        ASSERT_NE(nullptr, popup.Get()) << answer.confirm;
        EXPECT_EQ(std::string("text of ") + FigureHeldItemPanel::kReplaceKey, TextOf(popup->messageText));
        EXPECT_FLOAT_EQ(-300.0f, popup->transform()->localPosition().z);
        EXPECT_EQ(12, popup->gameObject()->layer());
        EXPECT_EQ(charm.Get(), m_Figure->EquippedItem().Get()) << "nothing changes while the question is up";
        Close(popup, answer.confirm);
        EXPECT_EQ(answer.held, m_Figure->EquippedItem().Get()) << answer.confirm;
        EXPECT_EQ(answer.amulets, m_Data->CountItem(62)) << answer.confirm;
        // The close sound follows either answer, and the equip sound comes after it only when the
        // player agreed.
        std::vector<std::string> sounds{FigureHeldItemPanel::kPopupOpenSound, FigureHeldItemPanel::kPopupCloseSound};
        if (answer.confirm)
            sounds.push_back(FigureHeldItemPanel::kEquipSound);
        EXPECT_EQ(sounds, SoundNames()) << answer.confirm;
    }
    // The drag hint key was unlocked by the first equip, so a tap that selects a card makes no
    // hint call now.
    m_Hint.calls.clear();
    m_Panel->OnCardTapped(GridCard(0));
    EXPECT_EQ(std::vector<std::string>{}, m_Hint.calls) << "after the first equip the hint no longer shows";
}

TEST_F(FigureHeldItemPanelTest, ARefusedItemOrALockedSlotSaysWhyAndKeepsTheItemInTheInventory)
{
    const struct
    {
        const char* what;
        std::vector<int32_t> elements;
        bool slotOpen;
        const char* key;
    } cases[] = {
        {"an element the item does not allow", {4}, true, "HeldItem_OnlyElement4"},
        {"a locked held-item slot", {}, false, FigureHeldItemPanel::kSlotLockedKey},
    };
    int32_t id = 80;
    for (const auto& c : cases)
    {
        Ref<TraitItem> item = HeldItem(id, c.elements);
        m_Data->AddItem(item, 1);
        // Set in each round, so the first case fails on the item's rule alone and the second on
        // the slot alone.
        m_Figure->HeldItemSlotUnlocked = c.slotOpen;
        m_Sounds.m_Requests.clear();
        Drop(item);
        Ref<PopupWidget> popup = ShownPopup();
        ASSERT_NE(nullptr, popup.Get()) << c.what;
        EXPECT_EQ(std::string("text of ") + c.key, TextOf(popup->messageText)) << c.what;
        // Closed with a positive result on purpose: a refusal is only a message, and confirming it
        // must not equip anything.
        Close(popup, true);
        EXPECT_EQ(nullptr, m_Figure->EquippedItem()) << c.what;
        EXPECT_EQ(1, m_Data->CountItem(id)) << c.what << ": nothing left the inventory";
        EXPECT_EQ((std::vector<std::string>{FigureHeldItemPanel::kPopupOpenSound, FigureHeldItemPanel::kPopupCloseSound}), SoundNames()) << c.what;
        EXPECT_TRUE(Shown("HeldItemEquipGlow").empty()) << c.what;
        ++id;
    }
}

TEST_F(FigureHeldItemPanelTest, OnlyADropThatTheFigureCameraSeesOnTheFigureEquips)
{
    Ref<TraitItem> item = HeldItem(61);
    m_Data->AddItem(item, 3);
    // With the shift of 1000, x = 200 gives a ray at 1200, between the two boxes; 300 gives 1300,
    // inside the other box; 20 gives 1020, inside the target. The equipping case must stay last,
    // because the figure keeps its item and later cases would see it.
    const struct
    {
        const char* what;
        float x;
        bool equips;
    } cases[] = {
        {"beside the figure", 200.0f, false},
        {"on another collider of the layer", 300.0f, false},
        {"on the figure", 20.0f, true},
    };
    for (const auto& c : cases)
    {
        DropAt(item, c.x, 0.0f);
        EXPECT_EQ(c.equips, m_Figure->EquippedItem() != nullptr) << c.what;
    }
    EXPECT_EQ(2, m_Data->CountItem(61)) << "one equip";
}

TEST_F(FigureHeldItemPanelTest, TheSecondEffectAlwaysSitsAtTheFullReachOnOneAxisWithItsTurn)
{
    Ref<TraitItem> item = HeldItem(61);
    // Two runs of 24 seeds use up 48 units, so the stock must be at least that large.
    m_Data->AddItem(item, 100);
    std::set<std::string> branches;
    std::map<int32_t, Vector3> firstRun;
    for (int run = 0; run < 2; ++run)
        for (int32_t seed = 1; seed <= 24; ++seed)
        {
            // The slot is emptied directly, so each drop equips at once. With an item still held,
            // the replace question would come up and no burst would appear.
            m_Figure->HeldItem = nullptr;
            // Seeded right before the drop, so the panel's draws start from the same state in both
            // runs.
            NuvroEngine::Random::InitState(seed);
            Drop(item);
            const std::vector<GameObjectRef> bursts = Shown("HeldItemEquipBurst");
            ASSERT_FALSE(bursts.empty());
            const Ref<NuvroEngine::Transform> burst = bursts.back()->transform();
            const Vector3 offset = burst->position() - kModelAt;
            const Vector3 turn = burst->localEulerAngles();
            // The exact comparison works because 27, the model's coordinates and their sums are
            // whole numbers that a float holds without rounding.
            const bool sideways = std::fabs(offset.x) == 27.0f;
            ASSERT_TRUE(sideways || std::fabs(offset.y) == 27.0f) << seed << ": never on the figure";
            const float across = sideways ? offset.y : offset.x;
            // The other axis takes whole steps from -27 to 26, the range of an integer draw whose
            // upper bound of 27 is excluded.
            EXPECT_TRUE(across >= -27.0f && across <= 26.0f && across == std::floor(across)) << seed;
            EXPECT_FLOAT_EQ(0.0f, burst->position().z);
            std::string branch;
            if (sideways)
                branch = offset.x < 0.0f ? "left, turned (0, 5, 0)" : "right, turned (0, 355, 0)";
            else
                branch = offset.y < 0.0f ? "below, turned (355, 0, 0)" : "above, turned (5, 0, 0)";
            // Euler angles read back between 0 and 360, so a turn of -5 degrees appears as 355.
            // The angles are compared with a tolerance, unlike the offsets, because they may pass
            // through a rotation.
            const Vector3 expected = branch[0] == 'l' ? Vector3{0, 5, 0} : branch[0] == 'r' ? Vector3{0, 355, 0} : branch[0] == 'b' ? Vector3{355, 0, 0} : Vector3{5, 0, 0};
            EXPECT_NEAR(expected.x, turn.x, 0.01f) << seed << " " << branch;
            EXPECT_NEAR(expected.y, turn.y, 0.01f) << seed << " " << branch;
            branches.insert(branch);
            // Removed at once, so the next drop's burst is the only one that the search finds.
            NuvroEngine::Object::DestroyImmediate(bursts.back().Get());
            if (run == 0)
                firstRun[seed] = offset;
            else
                EXPECT_EQ(firstRun[seed], offset) << seed << ": the same seed, the same place";
        }
    // The seeds are fixed, so this also guards the branch checks above: a change in the order or
    // number of draws could leave a side untested.
    EXPECT_EQ(4u, branches.size()) << "every side comes up";
}

TEST_F(FigureHeldItemPanelTest, OnEnableTheInfoDisplaysSitBesideTheirAnchorsAsTheirCamerasSeeThem)
{
    constexpr int32_t kAnchorLayer = 3;
    constexpr int32_t kInfoLayer = 4;
    // Each camera draws exactly one layer, so the panel must pick one camera for the anchor and
    // another for the display by their masks.
    m_AllCameras = {{NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>(), 1 << kAnchorLayer},
                    {NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>(), 1 << kInfoLayer}};
    // Only the display's camera is shifted. The 5 and 7 therefore appear in the result only if the
    // point is converted from the anchor's camera to the display's.
    m_ShiftedCamera = m_AllCameras[1].first.Get();
    m_CameraShift = Vector3{5.0f, 7.0f, 0.0f};
    GameObjectRef selectedAnchor = MakeObject("SelectedAnchor");
    GameObjectRef equippedAnchor = MakeObject("EquippedAnchor");
    selectedAnchor->set_layer(kAnchorLayer);
    equippedAnchor->set_layer(kAnchorLayer);
    selectedAnchor->transform()->set_position(Vector3{10.0f, 20.0f, 0.0f});
    equippedAnchor->transform()->set_position(Vector3{300.0f, 400.0f, 0.0f});
    m_Panel->SelectedInfoAnchor = selectedAnchor->transform();
    m_Panel->EquippedInfoAnchor = equippedAnchor->transform();
    for (const Ref<Game::Items::ItemInfoDisplay>& info : {m_Panel->SelectedInfo, m_Panel->EquippedInfo})
    {
        info->gameObject()->set_layer(kInfoLayer);
        // A depth that differs from the anchors' 0, to show that the placement changes x and y and
        // keeps the display's own z.
        info->transform()->set_position(Vector3{0.0f, 0.0f, 9.0f});
    }
    Ref<TraitItem> worn = HeldItem(61);
    m_Figure->HeldItemSlotUnlocked = true;
    // Set on the figure directly and not through a drop, so the panel can learn of it only by
    // reading the figure when it is enabled.
    m_Figure->SetHeldItem(worn);
    // Switching off and on runs OnDisable and then OnEnable, now with anchors and cameras in
    // place; neither was set when SetUp first enabled the panel.
    m_Panel->gameObject()->SetActive(false);
    EXPECT_FALSE(m_Panel->EquippedInfo->gameObject()->activeSelf());
    m_Panel->gameObject()->SetActive(true);
    // The anchor's point, the camera shift and the fixed offset add up: (10 + 5 + 26, 20 + 7 - 15)
    // = (41, 12). The equipped display comes to (175, 533) in the same way.
    EXPECT_EQ((Vector3{10.0f + 5.0f + 26.0f, 20.0f + 7.0f - 15.0f, 9.0f}), m_Panel->SelectedInfo->transform()->position());
    EXPECT_EQ((Vector3{300.0f + 5.0f - 130.0f, 400.0f + 7.0f + 126.0f, 9.0f}), m_Panel->EquippedInfo->transform()->position());
    EXPECT_TRUE(m_Panel->EquippedInfo->gameObject()->activeSelf()) << "the figure's own item shown";
    EXPECT_EQ(worn.Get(), m_Panel->EquippedInfo->get_Item().Get());
    // No card has been tapped, so the display for the selection stays hidden although it has been
    // placed.
    EXPECT_FALSE(m_Panel->SelectedInfo->gameObject()->activeSelf());
}
} // namespace
} // namespace Game::Collection
