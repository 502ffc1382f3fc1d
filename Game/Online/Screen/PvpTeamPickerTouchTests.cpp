// The picker's touches on the engine's physics with a scripted pointer: the stage camera
// looks along +z from z = -10, the screen point (100 x, 100 y) casting the ray from
// (x, y, -10). The slots' colliders stand at z = 5 (x = 10, 20, 30, y = 2); the drag plane
// is z = 0. Covered: a tap on a card opens the panel over it, the same card again closes
// it, another moves it; a drag off a card lifts the model (one plane ray per frame), a
// release over a slot places it and one over nothing pools it; a drop on an occupied slot
// takes the old figure out first; with picking off cards cannot be lifted; a figure lifted
// off a slot leaves the battle team at once; a tap on an empty slot places the selection.

#include "Game/Online/Screen/PvpTeamPicker.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/FigureTestSupport.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Dynamics/Bindings/TestScriptPhysics.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "ScriptApi/Calls/CoreModule/CameraCalls.h"
#include "ScriptApi/Calls/CoreModule/InputCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace
{
using Game::Figures::FigureInstance;
using Game::Online::FigureInfoPanel;
using Game::Online::PvpFigureCard;
using Game::Online::PvpTeamPicker;
using Game::Online::TeamSlot;
using Game::Online::TeamStage;
using NuvroEngine::GameObject;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The fixture replaces the input and camera calls with fakes that read m_Pointer and m_Lifted when
// called, so a test moves the pointer by changing those members and running a frame. Its helpers
// start a lift through the picker's own methods and let the player loop carry the drag and the
// release. The outcome is then read from the slots, the player's battle team, the pool's free
// count and the recorded sounds.
class PvpTeamPickerTouchTest : public WithScriptPhysics<Game::Figures::FigureLoopTest>
{
protected:
    void SetUp() override
    {
        // The base goes first, since m_Figures and m_Loop, used further down, come from it.
        WithScriptPhysics::SetUp();
        RegisterQuaternionInternalCalls();
        // Only this test's tweens run when the test steps the manager.
        Tweening::TweenHost::Reset();
        // The pool is static state, so models left from another test would otherwise be counted by
        // FreeModels.
        Game::Core::ObjectPool::ResetStatics();
        m_Fakes.Add<InputCalls::get_mousePosition_Injected::Signature>(InputCalls::get_mousePosition_Injected::kScriptName,
                                                                        [this](Vector3f* position) { *position = Vector3f(m_Pointer.x, m_Pointer.y, 0.0f); })
            .Static();
        // A release is reported for button 0 alone and only while m_Lifted is set, which PointerAt
        // does for a single frame.
        m_Fakes.Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonUp(System.Int32)", [this](int32_t button) { return button == 0 && m_Lifted; }).Static();
        // Screen point (2000, 200) gives a ray from (20, 2, -10) along +z: it crosses the drag
        // plane at (20, 2, 0) and goes on to SlotB's collider at z = 5. Each conversion is
        // counted, which is how a test sees how many drag steps ran.
        m_Fakes.Add<CameraCalls::ScreenPointToRay_Injected::Signature>(CameraCalls::ScreenPointToRay_Injected::kScriptName,
                                                                        [this](ScriptRuntime::Object*, const Vector2f* screen, int32_t, ::Ray* ray) {
                                                                            ++m_Rays;
                                                                            // The signature passes the engine's own ray type;
                                                                            // the cast to the script-side Ray gives access to
                                                                            // its named fields and relies on both having the
                                                                            // same layout.
                                                                            auto* out = reinterpret_cast<NuvroEngine::Ray*>(ray);
                                                                            out->m_Origin = {screen->x / 100.0f, screen->y / 100.0f, -10.0f};
                                                                            out->m_Direction = {0.0f, 0.0f, 1.0f};
                                                                        });
        // The slots stand 15 units from the ray's origin, so a probe limited by this distance
        // still reaches them.
        m_Fakes.Add<float(ScriptRuntime::Object*)>(CameraCalls::get_farClipPlane::kScriptName, [](ScriptRuntime::Object*) { return 100.0f; });
        // Card camera: world to screen is x100; overlay camera: screen to world is /10.
        m_Fakes.Add<CameraCalls::WorldToScreenPoint_Injected::Signature>(CameraCalls::WorldToScreenPoint_Injected::kScriptName,
                                                                          [](ScriptRuntime::Object*, const Vector3f* world, int32_t, Vector3f* out) {
                                                                              *out = Vector3f(world->x * 100.0f, world->y * 100.0f, 0.0f);
                                                                          });
        // The depth of 99 is a marker value: the panel is expected to stay at its own 7, so a
        // picker that copied the converted z would fail the test.
        m_Fakes.Add<CameraCalls::ScreenToWorldPoint_Injected::Signature>(CameraCalls::ScreenToWorldPoint_Injected::kScriptName,
                                                                          [](ScriptRuntime::Object*, const Vector3f* screen, int32_t, Vector3f* out) {
                                                                              *out = Vector3f(screen->x / 10.0f, screen->y / 10.0f, 99.0f);
                                                                          });
        // Both halves must hold: the object is one of the slots MakePicker registered, and the tag
        // asked for is the picker's slot tag.
        m_Fakes.Add<bool(ScriptRuntime::Object*, ScriptRuntime::Object*)>("NuvroEngine.GameObject::CompareTag(System.String)",
                                                                           [this](ScriptRuntime::Object* object, ScriptRuntime::Object* tag) {
                                                                               return m_Tagged.count(object) != 0 &&
                                                                                      static_cast<System::String*>(tag)->ToUtf8() == PvpTeamPicker::kSlotTag;
                                                                           });
        m_Fakes.Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object*) { return -1; }).Static();

        // Both definitions name the same model, so when the second one's figure is refused the
        // cause is TeamEligible and not a model that can't be found.
        m_Definition = m_Figures.Definition(7);
        m_Definition->TeamEligible = true;
        m_Definition->DisplayPrefabName = System::String::New("Figures/Model7");
        m_Refused = m_Figures.Definition(9);
        m_Refused->TeamEligible = false;
        m_Refused->DisplayPrefabName = System::String::New("Figures/Model7");
        // Three owned figures with ids 1 to 3 share the eligible definition and become m_Team[0]
        // to m_Team[2]; the ineligible one added after them is m_Team[3].
        for (int32_t id : {1, 2, 3})
            m_Team.push_back(Fighting(m_Figures.Owned(m_Definition, id, 1)));
        m_Team.push_back(Fighting(m_Figures.Owned(m_Refused, 4, 1)));
        // The team has to be complete by now, because MakePicker makes one card for each figure in
        // it.
        MakePicker();
    }
    void TearDown() override
    {
        // The fixture's references are dropped before the pool and the tween host are reset, and
        // the base, set up first, is taken down last.
        m_Picker = nullptr;
        m_Cards.clear();
        m_Objects.clear();
        // The set holds bare pointers, so it is emptied together with the objects they point at.
        m_Tagged.clear();
        Game::Core::ObjectPool::ResetStatics();
        Tweening::TweenHost::Reset();
        WithScriptPhysics::TearDown();
    }
    // Returns the figure it was given, with its health set to 10, so the call can wrap Owned
    // inside push_back.
    static Ref<FigureInstance> Fighting(Ref<FigureInstance> figure)
    {
        figure->CurrentHealth = 10;
        return figure;
    }
    // The reference kept in m_Objects holds the object until TearDown even when the picker or a
    // slot lets go of it; the bare pointers in m_Tagged depend on that.
    Ref<GameObject> Made(const std::string& name)
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(System::String::New(name));
        m_Objects.push_back(made);
        return made;
    }
    // A picker over one card per team figure, an information panel, the stage camera and
    // three slots with tagged box colliders, and a pool of three models.
    void MakePicker()
    {
        m_Player = ScriptRuntime::New<Game::Figures::PlayerData>();
        m_Picker = Made("picker")->AddComponent<PvpTeamPicker>();
        m_Picker->Owner = m_Player;
        m_Picker->PickUpClip = System::String::New("PickUp");
        m_Picker->PlaceClip = System::String::New("Place");
        m_Picker->RemoveClip = System::String::New("Remove");
        m_Picker->InfoClip = System::String::New("Info");
        m_Picker->StageCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        m_Picker->CardCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        m_Picker->OverlayCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        m_Picker->InfoPanel = Made("info")->AddComponent<FigureInfoPanel>();
        m_Picker->InfoPanel->transform()->set_position(Vector3{0, 0, 7});
        m_Picker->InfoPanel->gameObject()->SetActive(false);
        // x is raised before it is used, so the cards stand at x = 1, 2, 3 and 4, and the slots,
        // after the reset to 0, at 10, 20 and 30.
        float x = 0;
        for (const Ref<FigureInstance>& figure : m_Team)
        {
            // Owning a figure and having it in the team does not put it in the battle team, which
            // starts empty here and is filled by placing figures on slots.
            m_Player->Figures->Add(figure);
            m_Player->AddToTeam(figure);
            Ref<PvpFigureCard> card = Made("card")->AddComponent<PvpFigureCard>();
            card->Figure = figure;
            card->transform()->set_position(Vector3{x += 1, 0, 0});
            m_Picker->Cards->Add(card);
            m_Cards.push_back(card);
        }
        m_Picker->Stage = Made("stage")->AddComponent<TeamStage>();
        x = 0;
        // The loop runs over the addresses of the stage's fields, so the assignment through the
        // pointer fills SlotA, SlotB and SlotC themselves.
        for (Ref<TeamSlot>* slot : {&m_Picker->Stage->SlotA, &m_Picker->Stage->SlotB, &m_Picker->Stage->SlotC})
        {
            Ref<GameObject> slotObject = Made("slot");
            // The collider's height of 2 differs from the stand point's 0, so a test can tell a
            // model that landed on its stand point from one left where it was dropped.
            slotObject->transform()->set_position(Vector3{x += 10, 2, 5});
            slotObject->AddComponent<NuvroEngine::BoxCollider>();
            m_Tagged.insert(slotObject.Get());
            *slot = slotObject->AddComponent<TeamSlot>();
            (*slot)->StandPoint = Made("stand")->transform();
            (*slot)->StandPoint->set_position(Vector3{x, 0, 5});
            (*slot)->Marker = Made("marker")->transform();
            (*slot)->Marker->gameObject()->SetActive(false);
        }
        // The pool is asked for by the plain name Model7, while the definitions say
        // Figures/Model7. The inactive object is the pattern the three pooled models are made
        // from.
        Ref<GameObject> model = Made("Model7");
        model->SetActive(false);
        Game::Core::ObjectPool::Instance()->CreatePool(model, 3);
    }
    // The pool takes released models back at the end of a frame.
    size_t FreeModels()
    {
        // This is a full frame of the loop, so with a figure in the hand it also runs a drag step
        // and adds one to m_Rays.
        m_Loop.Frame();
        return Game::Core::ObjectPool::Instance()->FreeObjects("Model7").size();
    }
    // One frame of the player loop with the pointer over the point (x, y) of the drag
    // plane, lifted or not.
    void PointerAt(float x, float y, bool lifted = false)
    {
        // This undoes the ray fake's division by 100: (20, 2) becomes screen point (2000, 200),
        // whose ray starts at x = 20, y = 2.
        m_Pointer = Vector3{x * 100.0f, y * 100.0f, 0};
        m_Lifted = lifted;
        m_Loop.Frame();
        // Without this the next frame, including the one in FreeModels, would report a second
        // release.
        m_Lifted = false;
    }
    // The pointer is set before the call because the lift runs a drag step at once and places the
    // model by it. No frame passes here, so the figure is still in the hand on return.
    void Lift(size_t card, float x = 0, float y = 0)
    {
        m_Pointer = Vector3{x * 100.0f, y * 100.0f, 0};
        m_Picker->OnCardDraggedOff(m_Cards[card]);
    }
    // Lifts the card's figure and lets it go over the slot.
    void DropOn(size_t card, const Ref<TeamSlot>& slot)
    {
        Lift(card);
        // The slot's depth plays no part: the camera looks along z, so the same x and y are enough
        // for the ray to hit the collider.
        const Vector3 at = slot->transform()->position();
        PointerAt(at.x, at.y, true);
    }
    // Names come in the order they were requested, so a comparison checks the order and the number
    // of sounds as well as which ones were played.
    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> names;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            names.push_back(request.name);
        return names;
    }
    // Reads the marker object's own switch, which is the one MakePicker turns off at the start.
    bool MarkerShown(const Ref<TeamSlot>& slot) const { return slot->Marker->gameObject()->activeSelf(); }

    ScriptRuntime::FakeInternalCalls m_Fakes;
    Game::Core::RecordingSoundPlayer m_Sounds;
    Vector3 m_Pointer{0, 0, 0};
    bool m_Lifted = false;
    // Never reset within a test; every test gets a new fixture and so counts from 0.
    int m_Rays = 0;
    std::set<const ScriptRuntime::Object*> m_Tagged;
    Ref<Game::Figures::FigureDefinition> m_Definition;
    Ref<Game::Figures::FigureDefinition> m_Refused;
    // Figures and cards share their index: m_Cards[i] shows m_Team[i], with 0 to 2 eligible and 3
    // refused.
    std::vector<Ref<FigureInstance>> m_Team;
    std::vector<Ref<PvpFigureCard>> m_Cards;
    Ref<Game::Figures::PlayerData> m_Player;
    Ref<PvpTeamPicker> m_Picker;
    std::vector<Ref<GameObject>> m_Objects;
};

// The handler is a free function, so what it records lives outside the fixture. The test that uses
// it has to clear the list first and unhook the handler at its end.
std::vector<Ref<ScriptRuntime::Object>> s_InfoFigures;
void RecordInfoFigure(Ref<ScriptRuntime::Object> figure)
{
    s_InfoFigures.push_back(figure);
}

// Three taps give three reports: the first figure, the second one when the panel moves, and null
// when the panel closes.
TEST_F(PvpTeamPickerTouchTest, TheSameCardTwiceClosesThePanelAndAnotherCardMovesIt)
{
    s_InfoFigures.clear();
    m_Picker->add_FigureInfoChanged(&RecordInfoFigure);
    Ref<GameObject> panel = m_Picker->InfoPanel->gameObject();

    m_Picker->OnCardClicked(m_Cards[0]);
    EXPECT_TRUE(panel->activeSelf());
    // Card 0 at x = 1: (1, 32) on the card camera's screen is (100, 3200), (10, 320) in the
    // overlay's world; the panel keeps its depth.
    Vector3 at = panel->transform()->position();
    EXPECT_FLOAT_EQ(10.0f, at.x);
    EXPECT_FLOAT_EQ(320.0f, at.y);
    EXPECT_FLOAT_EQ(7.0f, at.z);
    EXPECT_EQ(m_Team[0].Get(), m_Picker->InfoPanel->Figure.Get());
    // MakePicker hid this marker, so the selection must have shown it: an empty slot is offered
    // while a card is selected.
    EXPECT_TRUE(MarkerShown(m_Picker->Stage->SlotA));

    m_Picker->OnCardClicked(m_Cards[1]);
    EXPECT_TRUE(panel->activeSelf());
    // Card 1 at x = 2 becomes 200 on the screen and 20 in the overlay's world.
    EXPECT_FLOAT_EQ(20.0f, panel->transform()->position().x);
    EXPECT_EQ(m_Cards[1].Get(), m_Picker->SelectedCard.Get());

    m_Picker->OnCardClicked(m_Cards[1]);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(nullptr, m_Picker->SelectedCard.Get());
    EXPECT_EQ(nullptr, m_Picker->LastSelectedCard.Get());
    EXPECT_FALSE(MarkerShown(m_Picker->Stage->SlotA));

    ASSERT_EQ(3u, s_InfoFigures.size());
    EXPECT_EQ(m_Team[0].Get(), s_InfoFigures[0].Get());
    EXPECT_EQ(m_Team[1].Get(), s_InfoFigures[1].Get());
    EXPECT_EQ(nullptr, s_InfoFigures[2].Get());
    EXPECT_EQ((std::vector<std::string>{"Info", "Info", "Info"}), Sounds());
    m_Picker->remove_FigureInfoChanged(&RecordInfoFigure);
}

TEST_F(PvpTeamPickerTouchTest, ALiftedFigureFollowsThePointerOnOnePlaneRayAFrameAndLandsOnTheSlotUnderTheRelease)
{
    // The panel is opened first so that the lift has something to close.
    m_Picker->OnCardClicked(m_Cards[0]);
    Lift(0, 3, 4);
    ASSERT_NE(nullptr, m_Picker->HeldModel.Get());
    Ref<GameObject> model = m_Picker->HeldModel;
    EXPECT_EQ(1, m_Rays) << "the lift runs one drag step";
    EXPECT_EQ((Vector3{3, 4, 0}), model->transform()->position());
    EXPECT_FALSE(m_Picker->InfoPanel->gameObject()->activeSelf()) << "the lift closes the panel";
    EXPECT_EQ(m_Team[0].Get(), m_Picker->HeldFigure.Get());
    // One of the three models is in the hand. The frame run by this check brings the ray count
    // from 1 to 2, and the five moves below take it to 7.
    EXPECT_EQ(2u, FreeModels());
    EXPECT_FALSE(m_Player->IsInBattleTeam(m_Team[0]));

    for (int frame = 0; frame < 5; ++frame)
        PointerAt(5.0f + static_cast<float>(frame), 1.0f);
    EXPECT_EQ(7, m_Rays) << "one plane ray in each of six frames";
    EXPECT_EQ((Vector3{9, 1, 0}), model->transform()->position());

    Ref<TeamSlot> slot = m_Picker->Stage->SlotB;
    // (20, 2) is SlotB's collider, so this frame both moves the model and lets it go there.
    PointerAt(20, 2, true);
    EXPECT_EQ(8, m_Rays) << "one ray for the release";
    EXPECT_EQ(nullptr, m_Picker->HeldModel.Get());
    EXPECT_EQ(model.Get(), slot->Model.Get());
    EXPECT_EQ(m_Team[0].Get(), slot->Figure.Get());
    EXPECT_TRUE(m_Player->IsInBattleTeam(m_Team[0]));
    // SlotA is still empty, so its marker was hidden because the placing ended, not because the
    // slot was filled.
    EXPECT_FALSE(MarkerShown(m_Picker->Stage->SlotA));

    // The model bounces onto the stand point.
    Tweening::TweenHost::Manager().Update(0.5f, 0.5f);
    // The figure was let go at (20, 2, 0) on the drag plane; half a second of tweening is enough
    // to bring it to the stand point, below the collider's centre and at the slot's depth.
    EXPECT_EQ((Vector3{20, 0, 5}), model->transform()->position());
    EXPECT_EQ((std::vector<std::string>{"Info", "PickUp", "Place"}), Sounds());

    PointerAt(0, 0, true);
    EXPECT_EQ(8, m_Rays) << "no drag step with nothing in the hand";
}

TEST_F(PvpTeamPickerTouchTest, AReleaseOverNothingPoolsTheModelAndLeavesTheTeamUnchanged)
{
    // One figure is placed beforehand, so a team left unchanged can be told from a team that was
    // emptied.
    DropOn(1, m_Picker->Stage->SlotA);
    Lift(0);
    Ref<GameObject> model = m_Picker->HeldModel;
    // The scale is changed by hand to show that a model goes back at full size, ready for the next
    // figure that takes it.
    model->transform()->set_localScale(Vector3{0.7f, 0.7f, 0.7f});
    // No collider stands at x = 50, y = 50, so the release finds no slot.
    PointerAt(50, 50, true);
    EXPECT_EQ(nullptr, m_Picker->HeldModel.Get());
    EXPECT_EQ(nullptr, m_Picker->HeldFigure.Get());
    // Of three models one stands on SlotA; the one let go is free again beside the one never used.
    EXPECT_EQ(2u, FreeModels());
    EXPECT_EQ((Vector3{1, 1, 1}), model->transform()->localScale());
    EXPECT_EQ(1, m_Player->get_BattleTeam()->Count());
    EXPECT_TRUE(m_Player->IsInBattleTeam(m_Team[1]));
    EXPECT_FALSE(m_Player->IsInBattleTeam(m_Team[0]));
}

TEST_F(PvpTeamPickerTouchTest, ADropOnAnOccupiedSlotTakesTheOldFigureOutOfTheTeamAndPoolsItsModelFirst)
{
    Ref<TeamSlot> slot = m_Picker->Stage->SlotC;
    DropOn(0, slot);
    // The old model is kept for comparison, since the second drop replaces the slot's reference to
    // it.
    Ref<GameObject> first = slot->Model;
    DropOn(1, slot);
    EXPECT_EQ(m_Team[1].Get(), slot->Figure.Get());
    EXPECT_NE(first.Get(), slot->Model.Get());
    EXPECT_FALSE(m_Player->IsInBattleTeam(m_Team[0]));
    EXPECT_TRUE(m_Player->IsInBattleTeam(m_Team[1]));
    EXPECT_EQ(1, m_Player->get_BattleTeam()->Count());
    // Both drops took a model, so two free ones mean that the replaced figure's model went back.
    EXPECT_EQ(2u, FreeModels());
    // Remove sounds before the second Place: the old figure is gone before the new one takes the
    // slot.
    EXPECT_EQ((std::vector<std::string>{"PickUp", "Place", "PickUp", "Remove", "Place"}), Sounds());
}

TEST_F(PvpTeamPickerTouchTest, CardsThatCannotBeLiftedStillOpenThePanel)
{
    const struct
    {
        const char* name;
        size_t card;
        bool picking;
    } cases[] = {
        {"picking off", 0, false},
        {"refused by the rules", 3, true},
        {"already in the team", 1, true},
    };
    // This puts figure 1 in the battle team, the state the third case needs, and leaves two models
    // free.
    DropOn(1, m_Picker->Stage->SlotA);
    const size_t freeModels = FreeModels();
    for (const auto& c : cases)
    {
        // Picking is set anew for each case, so the first one's switch-off can't be what stops the
        // later lifts.
        m_Picker->set_PickingEnabled(c.picking);
        Lift(c.card);
        EXPECT_EQ(nullptr, m_Picker->HeldModel.Get()) << c.name;
        EXPECT_EQ(freeModels, FreeModels()) << c.name;
        m_Picker->OnCardClicked(m_Cards[c.card]);
        EXPECT_TRUE(m_Picker->InfoPanel->gameObject()->activeSelf()) << c.name;
        // The second tap closes the panel again; left open, it would satisfy the next case's check
        // even if that card's tap did nothing to open it.
        m_Picker->OnCardClicked(m_Cards[c.card]);
    }
}

TEST_F(PvpTeamPickerTouchTest, AFigureLiftedOffASlotLeavesTheTeamAtOnceAndStaysOutWhenLetGoOverNothing)
{
    Ref<TeamSlot> slot = m_Picker->Stage->SlotA;
    DropOn(2, slot);
    // The bounce is finished first, so the model rests at the stand point's depth of 5 when it is
    // picked up.
    Tweening::TweenHost::Manager().Update(0.5f, 0.5f);
    ASSERT_TRUE(m_Player->IsInBattleTeam(m_Team[2]));
    Ref<GameObject> model = slot->Model;
    // Screen point (1000, 200) lies over SlotA, at x = 10, y = 2, as if the finger had pressed the
    // slot itself.
    m_Pointer = Vector3{1000, 200, 0};
    m_Picker->OnSlotPressed(slot);
    EXPECT_FALSE(m_Player->IsInBattleTeam(m_Team[2]));
    EXPECT_EQ(model.Get(), m_Picker->HeldModel.Get());
    EXPECT_EQ(nullptr, slot->Figure.Get());
    EXPECT_TRUE(MarkerShown(slot));
    // The drag plane goes through the model's depth.
    EXPECT_FLOAT_EQ(5.0f, model->transform()->position().z);

    // No slot stands at x = -40. The figure does not return to the slot it came from, so all three
    // models end up free.
    PointerAt(-40, 0, true);
    EXPECT_FALSE(m_Player->IsInBattleTeam(m_Team[2]));
    EXPECT_EQ(nullptr, slot->Model.Get());
    EXPECT_EQ(3u, FreeModels());

    m_Picker->OnSlotPressed(slot);
    EXPECT_EQ(nullptr, m_Picker->HeldModel.Get()) << "an empty slot lifts nothing";
}

TEST_F(PvpTeamPickerTouchTest, ATapOnAnEmptySlotPlacesTheSelectedCardsFigure)
{
    Ref<TeamSlot> slot = m_Picker->Stage->SlotB;
    m_Picker->OnSlotClicked(slot);
    EXPECT_EQ(nullptr, slot->Figure.Get()) << "nothing selected";

    // The card of an ineligible figure can be selected; it is the placing that refuses it, and the
    // slot stays empty.
    m_Picker->OnCardClicked(m_Cards[3]);
    m_Picker->OnSlotClicked(slot);
    EXPECT_EQ(nullptr, slot->Figure.Get()) << "refused by the rules";

    // Selecting another card replaces the refused one, and the same tap on the same slot now
    // succeeds without any drag.
    m_Picker->OnCardClicked(m_Cards[0]);
    m_Picker->OnSlotClicked(slot);
    EXPECT_EQ(m_Team[0].Get(), slot->Figure.Get());
    EXPECT_TRUE(m_Player->IsInBattleTeam(m_Team[0]));
    EXPECT_FALSE(m_Picker->InfoPanel->gameObject()->activeSelf());
    EXPECT_EQ(nullptr, m_Picker->SelectedCard.Get());
    EXPECT_FALSE(MarkerShown(m_Picker->Stage->SlotA));
}

TEST_F(PvpTeamPickerTouchTest, TheCardButtonsTapAndDragOffAndTheSlotItemsPressAndTapThroughTheirHooks)
{
    // Buttons and touch items are attached before RegisterCardHandlers and OnEnable run, so that
    // these find something to hook.
    for (const Ref<PvpFigureCard>& card : m_Cards)
        card->Button = card->gameObject()->AddComponent<Sprite2DToolkit::UIItemComponent>();
    for (Ref<TeamSlot>* slot : {&m_Picker->Stage->SlotA, &m_Picker->Stage->SlotB, &m_Picker->Stage->SlotC})
        (*slot)->TouchItem = (*slot)->gameObject()->AddComponent<Sprite2DToolkit::UIItemComponent>();
    // MakePicker left the panel hidden, so it is shown here to make its hiding visible.
    m_Picker->InfoPanel->gameObject()->SetActive(true);
    m_Picker->RegisterCardHandlers();
    EXPECT_FALSE(m_Picker->InfoPanel->gameObject()->activeSelf()) << "the start-up hides the panel";
    m_Picker->OnEnable();

    m_Cards[0]->Button->Item().OnClick.Raise();
    EXPECT_EQ(m_Cards[0].Get(), m_Picker->SelectedCard.Get());
    m_Picker->Stage->SlotB->TouchItem->Item().OnClick.Raise();
    EXPECT_EQ(m_Team[0].Get(), m_Picker->Stage->SlotB->Figure.Get());

    m_Picker->Stage->SlotB->TouchItem->Item().OnPress.Raise();
    EXPECT_EQ(m_Team[0].Get(), m_Picker->HeldFigure.Get());
    // Letting go over nothing empties the hand, so the next lift starts from a clear state.
    PointerAt(50, 50, true);

    // Leaving the button while pressed is what counts as dragging the card off, and it lifts the
    // figure without a call to OnCardDraggedOff from the test.
    m_Cards[1]->Button->Item().OnPressExit.Raise();
    EXPECT_EQ(m_Team[1].Get(), m_Picker->HeldFigure.Get());
    PointerAt(50, 50, true);

    m_Picker->OnDisable();
    m_Picker->Stage->SlotB->TouchItem->Item().OnClick.Raise();
    m_Cards[1]->Button->Item().OnClick.Raise();
    EXPECT_EQ(m_Cards[1].Get(), m_Picker->SelectedCard.Get()) << "the cards stay hooked";
    // Card 1 is selected, eligible and not in the battle team, and SlotA is empty, so a slot still
    // hooked would have taken the figure.
    m_Picker->Stage->SlotA->TouchItem->Item().OnClick.Raise();
    EXPECT_EQ(nullptr, m_Picker->Stage->SlotA->Figure.Get()) << "the slots are unhooked";
}
} // namespace
