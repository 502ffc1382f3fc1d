// The accessory inventory over the real grid and 2D physics: the list of one binding (the
// owned accessories the inventory shows, in their order), the cards' equipped state
// following equip changes at once, the drops on drop slots and elsewhere, and the appear
// animation skipped for cards filled after the panel has been shown a while.

#include "Game/Collection/AccessoryInventoryPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Collection/AccessoryDetailPanel.h"
#include "Game/Collection/AccessoryGridTestSupport.h"
#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"

namespace Game::Collection
{
namespace
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Puts a real panel over the grid fixture, with 2D physics registered so that a drop finds true
// colliders. A test binds the player data itself, then compares the grid's list, the cards' states
// and the sounds played.
class AccessoryInventoryPanelTest : public AccessoryGridTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        AccessoryGridTest::RegisterMoreTestClasses();
        RegisterPhysics2DClasses();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        AccessoryGridTest::SetUp();
        RegisterPhysics2DInternalCalls();
        // The grid is left without Init, because the panel's SetPlayerData makes that call with
        // its own fill callback.
        MakeGrid(false);
        // A camera separate from DragCamera, so that a test can shift this one alone.
        m_Grid->DropCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        // Goes on the card prefab before any binding, so the cards made from it carry an animator
        // whose Play calls can be read.
        Ref<NuvroEngine::Animator> animator = m_CardPrefab->gameObject()->AddComponent<NuvroEngine::Animator>();
        m_CardPrefab->CardAnimator = animator;
        Ref<NuvroEngine::GameObject> panelObject = MakeObject("Inventory");
        // Kept inactive until Grid is assigned: OnEnable returns early without a grid and would
        // never hook the drop handler.
        panelObject->SetActive(false);
        m_Panel = panelObject->AddComponent<AccessoryInventoryPanel>();
        m_Panel->Grid = m_Grid;
        panelObject->SetActive(true);
    }
    void TearDown() override
    {
        m_Panel = nullptr;
        AccessoryGridTest::TearDown();
    }
    // A 100 x 100 collider on the drop layer, with a drop slot when asked.
    void Target(float x, bool slot)
    {
        // The box is centred on x, so a target at 300 takes drops from 250 to 350. The layer
        // matters too, since the panel searches a single one.
        Ref<NuvroEngine::GameObject> target = MakeObject(slot ? "slot" : "plain");
        target->set_layer(12);
        target->transform()->set_position(Vector3{x, 0.0f, 0.0f});
        target->AddComponent<NuvroEngine::BoxCollider2D>()->set_size(NuvroEngine::Vector2{100.0f, 100.0f});
        if (slot)
            target->AddComponent<AccessoryDropSlot>();
    }
    std::vector<int32_t> Listed() const
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < m_Grid->get_Items()->Count(); ++i)
            ids.push_back((*m_Grid->get_Items())[i]->Id);
        return ids;
    }
    // Reads the first page only, stopping at the shorter of the list and the page, so that it
    // never asks for a slot without an item.
    std::vector<int32_t> States() const
    {
        std::vector<int32_t> states;
        for (int32_t slot = 0; slot < m_Grid->get_Items()->Count() && slot < m_Grid->CardsPerPage; ++slot)
            states.push_back(Card(0, slot)->get_State());
        return states;
    }
    // Pulls the first card out at the grid's origin and lets go of it at x.
    void DragFirstCardTo(float x)
    {
        // Forty frames are two thirds of a second of holding still, enough for the grid to turn
        // the press into a drag. The move then takes a frame for the copy to follow before the
        // release, and a last frame lets the copy go. A failed assertion leaves this helper only,
        // not the calling test.
        PressCard(Card(0, 0), 0.0f, 0.0f);
        Frames(40);
        ASSERT_TRUE(m_Grid->get_IsDragging());
        MoveTo(x, 0.0f);
        m_Grid->OnRelease();
        Frames(1);
    }

    Ref<AccessoryInventoryPanel> m_Panel;
};

TEST_F(AccessoryInventoryPanelTest, OneBindingListsTheShownOwnedAccessoriesAndTheCardsFollowEquipChanges)
{
    Accessory(5)->ShownInInventory = false;
    // Accessory 5 is both equipped and hidden, which shows that being equipped doesn't bring a
    // hidden accessory into the list. Only 1 is both listed and equipped, hence a single 1 in the
    // second slot.
    OwnAndEquip({3, 1, kHeldItemId, 5, 2, 6}, {5, 1});
    m_Panel->SetPlayerData(m_Data);
    EXPECT_EQ((std::vector<int32_t>{3, 1, 2, 6}), Listed()) << "owned order; neither the held item nor the hidden accessory, equipped as it is";
    EXPECT_EQ((std::vector<int32_t>{0, 1, 0, 0}), States());
    EXPECT_TRUE(Card(0, 1)->EquippedMark->gameObject()->activeSelf());

    // No frame runs between these calls and the check, so the cards must be refilled from within
    // the change itself.
    m_Data->EquipItem(3);
    m_Data->UnequipItem(1);
    EXPECT_EQ((std::vector<int32_t>{1, 0, 0, 0}), States()) << "equip changes show at once";

    m_Data->AddLoadoutItem(4);
    m_Panel->SetPlayerData(m_Data);
    EXPECT_EQ((std::vector<int32_t>{3, 1, 2, 6}), Listed()) << "the same player data again rebuilds nothing";

    // The grid keeps its list and cards when unbound, which is why the states can still be read.
    // Accessory 2 is now equipped in the data while its card still says free.
    m_Panel->SetPlayerData(nullptr);
    m_Data->EquipItem(2);
    EXPECT_EQ((std::vector<int32_t>{1, 0, 0, 0}), States()) << "unbound, equip changes no longer reach the cards";

    m_Panel->SetPlayerData(m_Data);
    EXPECT_EQ((std::vector<int32_t>{3, 1, 2, 6, 4}), Listed()) << "a new binding lists what was acquired since";
    EXPECT_EQ((std::vector<int32_t>{1, 0, 1, 0, 0}), States());
    // Gives the pages released by the second Init a frame to go away before the rest are counted.
    Frames(1);
    EXPECT_EQ(2, m_Grid->PagePool->Count() + m_Grid->ActivePages->Count()) << "each binding's Init released the pages before it";
}

TEST_F(AccessoryInventoryPanelTest, ADropEquipsOnlyOnADropSlotAndOnlyBelowSixEquipped)
{
    // Accessory 7 comes first in the owned order, so the dragged first card is always 7, and
    // equipping 1 up to six never touches it.
    OwnAndEquip({7, 1, 2, 3, 4, 5, 6}, {});
    Target(300.0f, true);
    Target(600.0f, false);
    m_Panel->SetPlayerData(m_Data);
    const struct
    {
        const char* what;
        float x;
        int32_t alreadyEquipped;
        bool shifted;
        bool equips;
    } cases[] = {
        {"outside every collider", 900.0f, 0, false, false},
        {"a collider without a drop slot", 600.0f, 0, false, false},
        {"on the drop slot", 300.0f, 0, false, true},
        {"on the drop slot with five equipped", 300.0f, 5, false, true},
        {"on the drop slot with six equipped", 300.0f, 6, false, false},
        {"at the slot as the drop camera sees it", 0.0f, 0, true, true},
    };
    // Each round starts from no equipped accessories and equips its own number, so the rows don't
    // depend on their order.
    for (const auto& c : cases)
    {
        for (int32_t id = 1; id <= kAccessories; ++id)
            m_Data->UnequipItem(id);
        for (int32_t id = 1; id <= c.alreadyEquipped; ++id)
            m_Data->EquipItem(id);
        // In the last row the copy is let go at 0, far from the slot, but the drop camera maps
        // that screen point to 300, the slot's centre. Without the passage through both cameras it
        // would miss.
        m_ShiftedCamera = c.shifted ? m_Grid->DropCamera.Get() : nullptr;
        m_CameraShift = Vector3{300.0f, 0.0f, 0.0f};
        // Cleared after the setup, so that the sound check covers the drop alone.
        m_Sounds.m_Requests.clear();
        m_Log.clear();
        DragFirstCardTo(c.x);
        EXPECT_EQ(c.equips, m_Data->IsItemEquipped(7)) << c.what;
        EXPECT_EQ(c.equips ? std::vector<std::string>{AccessoryDetailPanel::kEquipSound} : std::vector<std::string>{}, SoundNames()) << c.what;
        EXPECT_EQ(nullptr, m_Grid->DragCopy) << c.what << ": the copy is gone";
        EXPECT_EQ(7, Card(0, 0)->get_Item()->Id) << c.what << ": the grid stays as it was";
        m_Data->UnequipItem(7);
    }
}

TEST_F(AccessoryInventoryPanelTest, CardsFilledAQuarterSecondAfterThePanelShowsJumpToTheEndOfTheirAppearAnimation)
{
    OwnAndEquip({1, 2}, {});
    // Looks the card up afresh at each call and reads the Play calls recorded for its own
    // animator.
    const auto plays = [this](int32_t slot) { return m_Animators->Of(Card(0, slot)->CardAnimator.Get()).plays; };
    m_Panel->SetPlayerData(m_Data);
    EXPECT_TRUE(plays(0).empty()) << "just shown: the appear animation plays as it stands";
    Frames(10);
    m_Panel->RefreshGrid();
    EXPECT_TRUE(plays(0).empty()) << "a sixth of a second";
    // Twenty frames in all make a third of a second, past the 0.25 s limit, so this refresh is the
    // first that has to skip the animation.
    Frames(10);
    m_Panel->RefreshGrid();
    ASSERT_EQ(1u, plays(0).size());
    EXPECT_EQ(NuvroEngine::TestAnimatorCalls::Hash(AccessoryInventoryPanel::kAppearState), plays(0)[0].stateHash);
    EXPECT_EQ(0, plays(0)[0].layer);
    EXPECT_FLOAT_EQ(1.0f, plays(0)[0].normalizedTime);

    // Switching off and on runs OnEnable, which takes a new ShownTime. The count stays at one
    // because the refresh right after it falls inside the new quarter second.
    m_Panel->gameObject()->SetActive(false);
    m_Panel->gameObject()->SetActive(true);
    m_Panel->RefreshGrid();
    EXPECT_EQ(1u, plays(0).size()) << "shown again, the time starts again";
}
} // namespace
} // namespace Game::Collection
