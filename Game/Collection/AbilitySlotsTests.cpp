// The ability slots: frames by the ability's kind and mark, slots filled in the
// definition's order with the positions the figure has not learned left empty, the pop-up
// opened, moved and closed by taps and releases, interactability, and the handlers let go
// on disabling, rebinding and destruction.

#include "Game/Collection/AbilitySlots.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Collection/InfoPopup/TestAbilityInfoPopup.h"
#include "Game/Collection/CollectionTestSupport.h"
#include "Game/Toolkits/PointerHits/TestPointerHitQuery.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using namespace Game::Collection;
using Game::Abilities::AbilityDefinition;
using Game::Abilities::AbilityInfoPopup;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using ScriptRuntime::Ref;

// Gives a test one active list of four slots over a definition with three ability entries, a
// pop-up template in the object pool and a pointer the test controls. SetUp wires the slots by
// hand; a test then binds a figure made by Figure() and reads the outcome back through Slot, Shown
// and Popup.
class AbilitySlotsTest : public CollectionWidgetTest
{
protected:
    // A slot keeps its toolkit parts as raw pointers, so the fixture owns them and keeps them
    // alive longer than the slot.
    struct SlotParts
    {
        std::unique_ptr<Sprite2D::UIItem> button;
        std::unique_ptr<Sprite2D::Sprite> frame;
        std::unique_ptr<Sprite2D::Sprite> icon;
    };

    void SetUp() override
    {
        CollectionWidgetTest::SetUp();
        // A tap needs a pop-up to open, so the template is in the pool before the list wakes.
        Ref<NuvroEngine::GameObject> prefab = MakeObject("AbilityInfoPopup");
        prefab->AddComponent<Game::Abilities::TestAbilityInfoPopup>();
        AddPoolTemplate(prefab);

        // The second number is the sprite id the slot's icon is expected to show: 3 for the
        // strike, 4 for the guard.
        m_Strike = CatalogAbility(11, 3);
        m_Guard = CatalogAbility(12, 4);
        m_Definition = m_Figures.Definition(1);
        // Entries are given as id and power, and not in order of power. By power they read 11
        // (10), 12 (50), 99 (80), so the strike belongs in slot 0 and the guard in slot 1. Slot 2
        // gets id 99, for which no ability is made here, and slot 3 lies past the entries.
        m_Definition->Abilities->Add(Game::Figures::TestFigures::Entry(12, 50));
        m_Definition->Abilities->Add(Game::Figures::TestFigures::Entry(11, 10));
        m_Definition->Abilities->Add(Game::Figures::TestFigures::Entry(99, 80));

        // The list stays inactive until its slot array is filled; Activate below wakes it with all
        // four slots in place.
        m_List = &AddInactiveWidget<AbilitySlotList>("slot list");
        m_List->m_Slots = ScriptRuntime::NewArray<Ref<AbilitySlotItem>>(kSlots);
        for (int32_t i = 0; i < kSlots; ++i)
        {
            // The reference is good only until the next emplace_back, which may move the vector's
            // elements. The pointers handed to the slot stay valid, because a move passes on the
            // unique_ptrs and leaves the objects they own where they are.
            SlotParts& parts = m_Parts.emplace_back();
            parts.button = std::make_unique<Sprite2D::UIItem>(m_UI);
            parts.frame = std::make_unique<Sprite2D::Sprite>(&m_Sprites, 0);
            parts.icon = std::make_unique<Sprite2D::Sprite>(&m_Sprites, 0);
            AbilitySlotItem& slot = AddWidget<AbilitySlotItem>("slot");
            slot.m_Button = parts.button.get();
            slot.m_Frame = parts.frame.get();
            slot.m_Icon = parts.icon.get();
            slot.m_IconObject = MakeObject("icon");
            slot.m_EmptyMarker = MakeObject("empty");
            // The slots stand 10 units apart, at x = 0, 10, 20 and 30, so a pop-up placed in world
            // space instead of relative to its slot would show a wrong local x.
            slot.transform()->set_position(NuvroEngine::Vector3{10.0f * static_cast<float>(i), 0, 0});
            (*m_List->m_Slots.Get())[i] = Ref<AbilitySlotItem>(&slot);
        }
        Activate();
        m_Loop.Frame(0.1);
    }
    void TearDown() override
    {
        // The list belongs to its game object, not to the fixture, and one test has already
        // destroyed it by now, so the pointer is only dropped.
        m_List = nullptr;
        CollectionWidgetTest::TearDown();
    }
    // A figure of the definition that has learned the given abilities, all unlocked.
    Ref<FigureInstance> Figure(std::initializer_list<Ref<AbilityDefinition>> learned)
    {
        Ref<FigureInstance> figure = m_Figures.Owned(m_Definition, 1);
        // The learned abilities are the test's, in place of the starting ones.
        figure->Abilities()->Clear();
        for (const Ref<AbilityDefinition>& ability : learned)
            figure->Abilities()->Add(ability);
        // The count covers positions in order of power, not the abilities passed in. For a figure
        // with only the guard it is 1, which is the strike's position, so a test that needs the
        // guard's mark has to raise it to 2.
        figure->UnlockedAbilityCount = static_cast<int32_t>(learned.size());
        return figure;
    }
    AbilitySlotItem& Slot(int32_t index) { return *(*m_List->m_Slots.Get())[index].Get(); }
    Sprite2D::UIItem& Button(int32_t index) { return *m_Parts[static_cast<size_t>(index)].button; }
    std::vector<AbilityDefinition*> Shown()
    {
        std::vector<AbilityDefinition*> shown;
        for (int32_t i = 0; i < kSlots; ++i)
            shown.push_back(Slot(i).Ability().Get());
        return shown;
    }
    // Null while no pop-up is open.
    AbilityInfoPopup* Popup() { return m_List->Popup().Get(); }
    // Reports one release over the given button, or over nothing for null, and runs a frame so
    // that the list can react to it. The flag is cleared afterwards, or later frames would see the
    // same release again.
    void ReleaseOver(const Sprite2D::UIItem* button)
    {
        m_Pointer.ReleaseOver(button);
        m_Loop.Frame(0.1);
        m_Pointer.m_Released = false;
    }

    static constexpr int32_t kSlots = 4;
    // Declared before m_Parts, since members are destroyed in reverse order and the buttons were
    // built on this manager.
    Sprite2D::UIManager m_UI;
    std::vector<SlotParts> m_Parts;
    Game::Toolkits::TestPointerHitQuery m_Pointer;
    AbilitySlotList* m_List = nullptr;
    Ref<AbilityDefinition> m_Strike;
    Ref<AbilityDefinition> m_Guard;
    Ref<FigureDefinition> m_Definition;
};

TEST_F(AbilitySlotsTest, TheFrameTellsTheAbilitysKindAndItsMark)
{
    // One field decides the kind: a cast time, a use limit or stages. The plain ability has none
    // of them set here.
    Ref<AbilityDefinition> timed = m_Figures.Ability(1);
    timed->m_CastTime = 2.0f;
    Ref<AbilityDefinition> charged = m_Figures.Ability(2);
    charged->m_UseLimit = 3;
    Ref<AbilityDefinition> staged = m_Figures.Ability(3);
    staged->m_Stages = ScriptRuntime::New<Game::Abilities::AbilityStages>();
    staged->m_Stages->StageTime = 1.5f;
    Ref<AbilityDefinition> plain = m_Figures.Ability(4);
    struct Case
    {
        Ref<AbilityDefinition> ability;
        bool marked;
        const char* frame;
    };
    // The mark's suffix depends on the kind: a timed frame has one for both states, while a
    // charged frame has none when unmarked. No ability gives the bare empty frame even when
    // marked, but a plain ability that is marked gets the empty frame with its suffix.
    const Case cases[] = {
        {nullptr, true, "frame_empty"},       {timed, true, "frame_timed_on"},    {timed, false, "frame_timed_off"},
        {charged, true, "frame_charged_on"},  {charged, false, "frame_charged"},  {staged, true, "frame_staged_on"},
        {plain, true, "frame_empty_on"},      {plain, false, "frame_empty"},
    };
    for (const Case& c : cases)
    {
        Slot(0).Set(c.ability, c.marked);
        EXPECT_EQ(c.frame, m_Parts[0].frame->CurrentDefinition()->name);
    }
}

TEST_F(AbilitySlotsTest, SlotsFollowTheDefinitionsOrderAndLeaveUnlearnedPositionsEmpty)
{
    m_List->SetFigure(Figure({m_Strike, m_Guard}));
    EXPECT_EQ((std::vector<AbilityDefinition*>{m_Strike.Get(), m_Guard.Get(), nullptr, nullptr}), Shown())
        << "by power; an unknown id and the slot past the entries stay empty";
    EXPECT_TRUE(Slot(0).m_IconObject->activeSelf());
    EXPECT_FALSE(Slot(0).m_EmptyMarker->activeSelf());
    EXPECT_EQ(3, m_Parts[0].icon->SpriteId());

    // The guard is the second by power, so one unlocked ability would be the strike's.
    Ref<FigureInstance> guardOnly = Figure({m_Guard});
    // The guard sits at position 1, so an unlocked count of 2 reaches it although it is the only
    // ability learned.
    guardOnly->UnlockedAbilityCount = 2;
    m_List->SetFigure(guardOnly);
    EXPECT_EQ((std::vector<AbilityDefinition*>{nullptr, m_Guard.Get(), nullptr, nullptr}), Shown()) << "the strike is not learned";
    // Slot 0 showed the strike for the previous figure, so this also proves that refilling hides
    // an old icon and brings the empty marker back.
    EXPECT_FALSE(Slot(0).m_IconObject->activeSelf());
    EXPECT_TRUE(Slot(0).m_EmptyMarker->activeSelf());
    EXPECT_EQ(4, m_Parts[1].icon->SpriteId());
    EXPECT_EQ("frame_empty_on", m_Parts[1].frame->CurrentDefinition()->name) << "the learned ability is unlocked";
}

TEST_F(AbilitySlotsTest, ATapOpensThePopupOnTheSlotAndTheSameSlotClosesIt)
{
    Ref<FigureInstance> figure = Figure({m_Strike, m_Guard});
    m_List->SetFigure(figure);
    Button(1).SimulateClick();
    ASSERT_NE(nullptr, Popup());
    EXPECT_EQ(m_Guard.Get(), Popup()->Ability().Get());
    EXPECT_EQ(figure.Get(), Popup()->Figure().Get());
    EXPECT_EQ(Slot(1).transform().Get(), Popup()->transform()->parent().Get());
    // Slot 1 stands at x = 10, yet the local x is 0: the offset is relative to the slot, with only
    // z moved by 6.
    const NuvroEngine::Vector3 local = Popup()->transform()->localPosition();
    EXPECT_FLOAT_EQ(6.0f, local.z);
    EXPECT_FLOAT_EQ(0.0f, local.x);
    ASSERT_EQ(1u, m_Sounds.m_Requests.size());
    EXPECT_EQ(AbilitySlotList::kClickSound, m_Sounds.m_Requests[0].name);

    Button(0).SimulateClick();
    ASSERT_NE(nullptr, Popup());
    EXPECT_EQ(m_Strike.Get(), Popup()->Ability().Get()) << "another slot moves the pop-up";
    EXPECT_EQ(Slot(0).transform().Get(), Popup()->transform()->parent().Get());

    // The extra reference keeps the pop-up reachable after the list has let go of it, so its
    // cleared ability can still be checked.
    Ref<AbilityInfoPopup> open(Popup());
    Button(0).SimulateClick();
    EXPECT_EQ(nullptr, Popup());
    EXPECT_EQ(nullptr, open->Ability().Get()) << "a closed pop-up is cleared";
}

TEST_F(AbilitySlotsTest, AnEmptySlotOrAReleaseElsewhereClosesThePopup)
{
    // Without the strike slot 0 is empty, while slot 1 holds the guard and can open the pop-up.
    m_List->SetFigure(Figure({m_Guard}));
    Button(1).SimulateClick();
    ASSERT_NE(nullptr, Popup());
    Button(0).SimulateClick();
    EXPECT_EQ(nullptr, Popup()) << "an empty slot closes it";

    Button(1).SimulateClick();
    // Slot 3 is empty, so a click on it would close the pop-up. Here only the release is reported,
    // without a click, and that alone must not close it.
    ReleaseOver(&Button(3));
    EXPECT_NE(nullptr, Popup()) << "a release over a slot's button is that slot's to decide";
    // A button on the same manager that belongs to none of the list's slots.
    Sprite2D::UIItem elsewhere(m_UI);
    ReleaseOver(&elsewhere);
    EXPECT_EQ(nullptr, Popup());
    Button(1).SimulateClick();
    ReleaseOver(nullptr);
    EXPECT_EQ(nullptr, Popup());
}

TEST_F(AbilitySlotsTest, SwitchingInteractabilityOffGreysTheSlotsAndStopsTheirButtons)
{
    m_List->SetFigure(Figure({m_Strike, m_Guard}));
    m_List->SetInteractable(false);
    // The loop covers the empty slots 2 and 3 as well, since switching applies to the whole row.
    for (const SlotParts& parts : m_Parts)
    {
        EXPECT_FALSE(parts.button->Enabled());
        EXPECT_EQ(0.5f, parts.icon->GetColor().r);
        EXPECT_EQ(0.5f, parts.frame->GetColor().g);
        EXPECT_EQ(1.0f, parts.frame->GetColor().a);
    }
    m_List->SetInteractable(true);
    for (const SlotParts& parts : m_Parts)
    {
        EXPECT_TRUE(parts.button->Enabled());
        EXPECT_EQ(1.0f, parts.icon->GetColor().b);
        EXPECT_EQ(1.0f, parts.frame->GetColor().r);
    }
}

TEST_F(AbilitySlotsTest, TheFiguresChangesRedrawTheSlotsOnlyWhileFollowingThem)
{
    for (bool follow : {true, false})
    {
        // Unbinding first clears the previous round's figure, and the flag is set before the new
        // figure is bound.
        m_List->SetFigure(nullptr);
        m_List->m_FollowChanges = follow;
        Ref<FigureInstance> figure = Figure({m_Guard});
        m_List->SetFigure(figure);
        // The strike's position starts out empty. After the notice it fills only if the list
        // follows the figure; otherwise slot 0 stays null.
        figure->Abilities()->Insert(0, m_Strike);
        figure->NotifyChanged();
        EXPECT_EQ(follow ? m_Strike.Get() : nullptr, Slot(0).Ability().Get()) << follow;
    }
}

TEST_F(AbilitySlotsTest, DisablingRebindingAndDestroyingLetGoOfEveryHandler)
{
    Ref<FigureInstance> first = Figure({m_Guard});
    Ref<FigureInstance> second = Figure({m_Guard});
    m_List->SetFigure(first);
    EXPECT_EQ(1u, first->m_Changed.Count());
    m_List->SetFigure(second);
    EXPECT_TRUE(first->m_Changed.IsEmpty());

    m_List->gameObject()->SetActive(false);
    EXPECT_TRUE(second->m_Changed.IsEmpty()) << "a disabled list does not follow the figure";
    for (const SlotParts& parts : m_Parts)
        EXPECT_TRUE(parts.button->OnClickWithItem.Empty());
    // The figure changes while nothing listens to it, so only a redraw on enabling can bring the
    // strike into slot 0.
    second->Abilities()->Insert(0, m_Strike);
    m_List->gameObject()->SetActive(true);
    // Exactly one handler: enabling again must neither miss the subscription nor double it.
    EXPECT_EQ(1u, second->m_Changed.Count());
    EXPECT_EQ(m_Strike.Get(), Slot(0).Ability().Get()) << "enabled again, it shows the figure as it is now";
    EXPECT_FALSE(m_Parts[0].button->OnClickWithItem.Empty());

    // The list is destroyed while enabled and bound. The figure and the buttons outlive it, so a
    // handler left behind would call into a destroyed object.
    NuvroEngine::Object::DestroyImmediate(m_List->gameObject().Get());
    EXPECT_TRUE(second->m_Changed.IsEmpty());
    for (const SlotParts& parts : m_Parts)
        EXPECT_TRUE(parts.button->OnClickWithItem.Empty());
}
} // namespace
