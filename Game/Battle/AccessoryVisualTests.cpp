// The accessory visual on the code-built battle scene: its animator follows the battle's
// pause, it faces its side's camera (the opponent's while the opponent's basic ability
// plays), its release event hands it back to the pool; the cut-in kinds show their model
// or particles through a camera that copies the side's battle camera until played out.

#include "Game/Battle/AccessoryVisual.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/ParticleSystem/Bindings/ParticleSystemBindings.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace
{
using Game::Battle::AccessoryVisual;
using Game::Battle::CutInVisual;
using NuvroEngine::Vector3;

// The layer number the fake lookup gives for the cut-in layer. It differs from the normal layer's
// 0 and the unknown name's -1, so the three results can't be mistaken for each other, and the
// camera's mask for it is 1 << 9 = 512.
constexpr int32_t kCutInLayerNumber = 9;

// Compares component by component within 1e-4, since positions that pass through parent and child
// transforms may pick up small rounding errors.
void ExpectVisualNear(Vector3 expected, Vector3 actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}

// Adds to the battle scene a fake layer lookup and a way to raise animation events by hand. Tests
// build a visual with MakeVisual, bind it to a figure, then drive it with Fire and frame steps; a
// test that gets its visual elsewhere must set m_Events itself before it calls Fire.
class AccessoryVisualTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        m_LayerCalls = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_LayerCalls
            ->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)",
                                                   [](ScriptRuntime::Object* name) {
                                                       // The name arrives as a raw script object and is
                                                       // turned into UTF-8 to be compared with the
                                                       // constants of the cut-in visuals. "CutIn" gives 9,
                                                       // "Default" gives 0 and other text gives -1, so a
                                                       // visual that asks for a wrong name fails the layer
                                                       // checks.
                                                       const std::string text = System::String::Utf8Of(Ref<System::String>(static_cast<System::String*>(name)));
                                                       return text == CutInVisual::kCutInLayer ? kCutInLayerNumber : (text == CutInVisual::kNormalLayer ? 0 : -1);
                                                   })
            .Static();
    }
    void TearDown() override
    {
        // The script reference is let go before the base fixture takes the scene down. The fake
        // layer lookup goes last, so it still answers if something asks for a layer during the
        // base's tear-down.
        m_Events = nullptr;
        BattleVisualsTest::TearDown();
        m_LayerCalls.reset();
    }

    // A visual of kind T with its model's animator and animation-event relay, and for the
    // model kinds a cut-in model with a child, its animator and an anchor.
    template<typename T>
    Ref<T> MakeVisual()
    {
        GameObjectRef root = Made("visual");
        // The root stays inactive while it is put together, so that the visual finds its animator,
        // its event relay and its cut-in fields already set when the root is switched on at the
        // end.
        root->SetActive(false);
        Ref<T> visual = root->AddComponent<T>();
        GameObjectRef model = Made("model", root);
        visual->m_ModelAnimator = model->AddComponent<NuvroEngine::Animator>();
        // Fire goes through this relay, so after a second MakeVisual the events reach the newer
        // visual and no longer the older one.
        m_Events = model->AddComponent<Game::Core::AnimatorHelper>();
        visual->m_AnimationEvents = m_Events;
        // The cut-in model, its animator and the anchor are fields of ModelCutInVisualBase, so
        // this block must be compiled out for the other kinds. A ParticleCutInVisual made here
        // therefore has no particle system until a test assigns one.
        if constexpr (std::is_base_of_v<Game::Battle::ModelCutInVisualBase, T>)
        {
            visual->m_CutInModel = Made("cutInModel", root);
            Made("cutInPart", visual->m_CutInModel);
            visual->m_CutInAnimator = visual->m_CutInModel->template AddComponent<NuvroEngine::Animator>();
            visual->m_Anchor = Made("anchor", root)->transform();
            // A position away from the origin, so that a model that was never moved to its anchor
            // can be told from one that was.
            visual->m_Anchor->set_position(Vector3{5, 6, 7});
        }
        root->SetActive(true);
        return visual;
    }
    // Sends the event through the relay as the model's animation would. No frame passes here: what
    // the handler does directly can be checked right after the call, while what its routines do in
    // later frames needs a Step first.
    void Fire(const char* text)
    {
        Ref<NuvroEngine::AnimationEvent> event = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        event->set_stringParameter(Text(text));
        m_Events->ForwardEvent(event);
    }
    Ref<NuvroEngine::Camera> FirstView() const { return m_Battle->m_FirstCamera->m_ViewCamera; }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_LayerCalls;
    Ref<Game::Core::AnimatorHelper> m_Events;
};

// The rows run on one visual and one battle, so each starts from the state the row before it left.
// The speed is 0 only where the battle is both started and paused; a pause before the start leaves
// it at 1.
TEST_F(AccessoryVisualTest, TheModelsAnimatorStopsOnlyWhileTheFightIsPaused)
{
    BuildVisualBattle();
    Ref<AccessoryVisual> visual = MakeVisual<AccessoryVisual>();
    visual->Bind(m_Battle->FirstFigure());
    struct Case
    {
        const char* name;
        bool started, paused;
        float speed;
    };
    const Case cases[] = {
        {"running", true, false, 1.0f},
        {"paused in the fight", true, true, 0.0f},
        {"paused before the fight", false, true, 1.0f},
        {"resumed", true, false, 1.0f},
    };
    for (const Case& c : cases)
    {
        m_Battle->m_IsStarted = c.started;
        if (c.paused)
            m_Battle->Pause(true);
        else
            m_Battle->Resume();
        // The visual follows the pause in a routine, so a frame has to pass before the new speed
        // can be seen. The recorded speeds are a history over all rows, and the last entry is the
        // one that belongs to this row.
        Step(1.0 / 60.0);
        const std::vector<float>& speeds = m_Animators->Of(visual->m_ModelAnimator.Get()).speeds;
        ASSERT_FALSE(speeds.empty()) << c.name;
        EXPECT_EQ(c.speed, speeds.back()) << c.name;
    }
}

TEST_F(AccessoryVisualTest, TheModelFacesItsSideUntilTheOpponentsBasicAbilityTurnsItToTheOtherCamera)
{
    BuildVisualBattle();
    m_Battle->m_IsStarted = true;
    // The two cameras get yaws that lead to different results: 30 + 90 = 120 for the first side
    // and -60 + 90 = 30 for the second. The pitch of 10 is there to show that it is not carried
    // over to the model.
    FirstView()->transform()->set_rotation(NuvroEngine::Quaternion::Euler(10, 30, 0));
    m_Battle->m_SecondCamera->m_ViewCamera->transform()->set_rotation(NuvroEngine::Quaternion::Euler(0, -60, 0));
    Ref<AccessoryVisual> visual = MakeVisual<AccessoryVisual>();
    visual->Bind(m_Battle->FirstFigure());
    EXPECT_EQ(m_Battle->m_FirstCamera.Get(), visual->FaceCamera().Get());
    // StartFaceRoutine only makes the routine; it turns nothing until it is started as a
    // coroutine. The test starts it by hand and keeps the handle in the visual's own field.
    visual->m_FaceRoutine = visual->StartCoroutine(visual->StartFaceRoutine());
    // Steps one frame before it reads the angle, so that the facing routine has run with whatever
    // the test changed just before the call.
    auto yaw = [&] {
        Step(1.0 / 60.0);
        return visual->transform()->rotation().eulerAngles().y;
    };
    EXPECT_NEAR(120.0f, yaw(), 1e-3f) << "the camera's yaw plus 90, no pitch";
    EXPECT_NEAR(0.0f, visual->transform()->rotation().eulerAngles().x, 1e-3f);

    // Makes an ability that differs only in its kind. Kind 0 is the one that turns the visual to
    // the other camera, and kind 1 leaves it where it is.
    auto ability = [](int32_t kind) {
        Ref<Game::Abilities::AbilityDefinition> made = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>();
        made->m_Kind = kind;
        return made;
    };
    const Ref<Game::Figures::FigureStats> opponent = m_Battle->SecondFigure()->Stats();
    // The three calls come from the opponent's action manager and change one condition at a time.
    // Opponent with kind 1 and own figure with kind 0 both leave the yaw at 120; only the
    // opponent's record together with kind 0 switches the camera.
    m_SecondActions->m_AbilityExecuting.Invoke(m_SecondActions, opponent, ability(1));
    EXPECT_NEAR(120.0f, yaw(), 1e-3f) << "another category keeps the own camera";
    m_SecondActions->m_AbilityExecuting.Invoke(m_SecondActions, m_Battle->FirstFigure()->Stats(), ability(0));
    EXPECT_NEAR(120.0f, yaw(), 1e-3f) << "the own record's ability";
    m_SecondActions->m_AbilityExecuting.Invoke(m_SecondActions, opponent, ability(0));
    EXPECT_EQ(m_Battle->m_SecondCamera.Get(), visual->FaceCamera().Get());
    EXPECT_NEAR(30.0f, yaw(), 1e-3f) << "turned to the opponent's camera";
    // The first camera's return must be ignored, as the visual is now waiting for the second one.
    // If it reacted to either camera, it would swing back to 120 too early.
    m_Battle->m_FirstCamera->RaiseCutInReturning();
    EXPECT_NEAR(30.0f, yaw(), 1e-3f) << "the own camera's return does not count";
    m_Battle->m_SecondCamera->RaiseCutInReturning();
    EXPECT_NEAR(120.0f, yaw(), 1e-3f) << "back at the opponent camera's return";

    // The own camera is turned to yaw 0 once the battle is over. A routine that still turned the
    // model would bring it to 0 + 90 = 90, so an unchanged 120 shows that it stood still.
    m_Battle->m_IsOver = true;
    FirstView()->transform()->set_rotation(NuvroEngine::Quaternion::Euler(0, 0, 0));
    EXPECT_NEAR(120.0f, yaw(), 1e-3f) << "no turning outside the fight";
}

TEST_F(AccessoryVisualTest, TheReleaseEventHandsTheVisualBackToThePool)
{
    BuildVisualBattle();
    GameObjectRef prefab = Made("Charm");
    // Inactive while it is set up and when the pool copies it, so the prefab itself does not start
    // to act as a running visual.
    prefab->SetActive(false);
    prefab->AddComponent<AccessoryVisual>()->m_AnimationEvents = prefab->AddComponent<Game::Core::AnimatorHelper>();
    Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
    // The pool starts with a single instance. That makes the last check meaningful: getting the
    // same object from the second spawn shows that the release really returned it.
    pool->CreatePool(prefab, 1);
    Ref<AccessoryVisual> visual = Game::Core::ObjectPool::Spawn<AccessoryVisual>(Text("Accessories/Charm"), Vector3{0, 0, 0});
    ASSERT_NE(nullptr, visual.Get());
    // The spawned visual's own relay is used. Events sent through the prefab's relay would not be
    // aimed at this instance.
    m_Events = visual->m_AnimationEvents;
    Fire("Unrelated");
    Step(1.0 / 60.0);
    EXPECT_TRUE(visual->gameObject()->activeSelf());
    Fire(AccessoryVisual::kReleaseText);
    Step(1.0 / 60.0);
    EXPECT_FALSE(visual->gameObject()->activeSelf()) << "back in the pool";
    EXPECT_EQ(visual.Get(), (Game::Core::ObjectPool::Spawn<AccessoryVisual>(Text("Accessories/Charm"), Vector3{0, 0, 0})).Get()) << "and handed out again";
}

// Follows one cut-in through two shows, a pause, two hides and its end. The order matters, because
// later checks rely on the camera made by the first show and on the animator state set before it.
TEST_F(AccessoryVisualTest, AModelCutInCopiesTheSidesCameraAndEndsWhenItsAnimationHasPlayedOut)
{
    BuildVisualBattle();
    m_Battle->m_IsStarted = true;
    FirstView()->set_fieldOfView(40.0f);
    FirstView()->transform()->set_position(Vector3{0, 1, -10});
    Ref<Game::Battle::ModelCutInVisual> visual = MakeVisual<Game::Battle::ModelCutInVisual>();
    // The model is active when it is made; a frame has to pass for the visual's start-up code to
    // hide it.
    Step(1.0 / 60.0);
    EXPECT_FALSE(visual->m_CutInModel->activeSelf()) << "hidden from the start";
    visual->Bind(m_Battle->FirstFigure());
    // Puts the cut-in's state at 0.2 of its length. The hide waits until the state reaches its end
    // at 1.0, so the test decides with this value when the cut-in may finish.
    m_Animators->SetCurrent(visual->m_CutInAnimator.Get(), "CutIn", 0.2f);

    Fire(AccessoryVisual::kShowTextA);
    Ref<NuvroEngine::Camera> camera = visual->CutInCamera();
    ASSERT_NE(nullptr, camera.Get());
    EXPECT_EQ(CutInVisual::kCameraName, System::String::Utf8Of(camera->gameObject()->name()));
    EXPECT_TRUE(visual->m_CutInModel->activeSelf());
    ExpectVisualNear(Vector3{5, 6, 7}, visual->m_CutInModel->transform()->position());
    EXPECT_EQ(kCutInLayerNumber, visual->m_CutInModel->layer());
    EXPECT_EQ(kCutInLayerNumber, visual->m_CutInModel->transform()->GetChild(0)->gameObject()->layer()) << "children too";
    // As a child of the battle camera the cut-in camera moves along with it during the fight. Its
    // mask holds the cut-in layer alone, so it draws the model over the battle view without
    // drawing the rest of the scene again.
    EXPECT_EQ(FirstView()->transform().Get(), camera->transform()->parent().Get());
    EXPECT_EQ(1 << kCutInLayerNumber, camera->cullingMask());
    EXPECT_EQ(3.0f, camera->depth());
    EXPECT_EQ(40.0f, camera->fieldOfView());
    ExpectVisualNear(Vector3{0, 1, -10}, camera->transform()->position());

    // A second show reuses the camera and copies the battle camera again.
    FirstView()->set_fieldOfView(55.0f);
    // The field of view was changed from 40 to 55 between the shows. A camera that was copied only
    // when it was made would still have 40 here.
    Fire(AccessoryVisual::kShowTextA);
    EXPECT_EQ(camera.Get(), visual->CutInCamera().Get());
    EXPECT_EQ(55.0f, camera->fieldOfView());

    // The pause switches the camera off and back on; the hide waits meanwhile.
    Fire(AccessoryVisual::kHideTextA);
    m_Battle->Pause(true);
    EXPECT_FALSE(camera->gameObject()->activeSelf());
    Step(1.0 / 60.0);
    m_Battle->Resume();
    EXPECT_TRUE(camera->gameObject()->activeSelf());
    StepFor(0.2);
    EXPECT_TRUE(visual->m_CutInModel->activeSelf()) << "the cut-in's state is still playing";
    // A second hide restarts the wait; the cut-in ends when the state has played out.
    Fire(AccessoryVisual::kHideTextB);
    Step(1.0 / 60.0);
    EXPECT_TRUE(visual->IsHiding());
    // Moves the state from 0.2 to its end, which is what the hide routine waits for; the next
    // frame then finishes the cut-in.
    m_Animators->SetCurrent(visual->m_CutInAnimator.Get(), "CutIn", 1.0f);
    Step(1.0 / 60.0);
    EXPECT_FALSE(visual->IsHiding());
    EXPECT_FALSE(visual->m_CutInModel->activeSelf());
    EXPECT_FALSE(camera->gameObject()->activeSelf());
    EXPECT_EQ(nullptr, camera->transform()->parent().Get()) << "detached";
    // Detaching must keep the camera's place in the world. Its local position under the battle
    // camera is zero, so a detach that kept local values would drop it at the origin instead of
    // (0, 1, -10).
    ExpectVisualNear(Vector3{0, 1, -10}, camera->transform()->position());
}

// The hide is still waiting at 0.5 when the visual is switched off. An inactive object's
// coroutines do not run on, so the disabling itself has to hide the model and clear the hiding
// flag.
TEST_F(AccessoryVisualTest, DisablingTheVisualMidCutInHidesTheModelAndLeavesTheCameraWhereItIs)
{
    BuildVisualBattle();
    m_Battle->m_IsStarted = true;
    Ref<Game::Battle::ModelCutInVisual> visual = MakeVisual<Game::Battle::ModelCutInVisual>();
    visual->Bind(m_Battle->FirstFigure());
    m_Animators->SetCurrent(visual->m_CutInAnimator.Get(), "CutIn", 0.5f);
    Fire(AccessoryVisual::kShowTextA);
    Fire(AccessoryVisual::kHideTextA);
    Ref<NuvroEngine::Camera> camera = visual->CutInCamera();
    visual->gameObject()->SetActive(false);
    EXPECT_FALSE(visual->m_CutInModel->activeSelf());
    EXPECT_FALSE(visual->IsHiding());
    // The cut-in camera hangs under the battle camera and not under the visual, so switching the
    // visual off does not switch it off as well.
    EXPECT_TRUE(camera->gameObject()->activeSelf());
    EXPECT_EQ(FirstView()->transform().Get(), camera->transform()->parent().Get());
    visual->gameObject()->SetActive(true);
    EXPECT_EQ(0, visual->m_CutInModel->layer()) << "back on the normal layer when enabled";
}

TEST_F(AccessoryVisualTest, EachCutInKindAnswersItsOwnTriggers)
{
    // 0 model, 1 switchable, 2 switchable without its second pair, 3 dual trigger, 4 particles.
    const char* const ownShow[] = {AccessoryVisual::kShowTextA, AccessoryVisual::kShowTextB, AccessoryVisual::kShowTextB,
                                   AccessoryVisual::kShowTextB, AccessoryVisual::kShowTextD};
    // For a show text, shows tells whether the event makes the cut-in camera. For a hide text,
    // hides tells whether the event ends a running cut-in or starts the wait for its end.
    struct Case
    {
        const char* name;
        int kind;
        const char* text;
        bool shows, hides;
    };
    const Case cases[] = {
        {"model, show A", 0, AccessoryVisual::kShowTextA, true, false},
        {"model, show B", 0, AccessoryVisual::kShowTextB, false, false},
        {"model, hide A", 0, AccessoryVisual::kHideTextA, false, true},
        {"model, hide B", 0, AccessoryVisual::kHideTextB, false, true},
        {"switchable, show B", 1, AccessoryVisual::kShowTextB, true, false},
        {"switchable, show C", 1, AccessoryVisual::kShowTextC, true, false},
        {"switchable, show A", 1, AccessoryVisual::kShowTextA, false, false},
        {"switchable, hide A", 1, AccessoryVisual::kHideTextA, false, true},
        {"switchable, hide B", 1, AccessoryVisual::kHideTextB, false, true},
        {"switchable off, show B", 2, AccessoryVisual::kShowTextB, true, false},
        {"switchable off, show C", 2, AccessoryVisual::kShowTextC, false, false},
        {"switchable off, hide A", 2, AccessoryVisual::kHideTextA, false, true},
        {"switchable off, hide B", 2, AccessoryVisual::kHideTextB, false, false},
        {"dual, show B", 3, AccessoryVisual::kShowTextB, true, false},
        {"dual, show C", 3, AccessoryVisual::kShowTextC, true, false},
        {"dual, show A", 3, AccessoryVisual::kShowTextA, false, false},
        {"dual, hide A", 3, AccessoryVisual::kHideTextA, false, true},
        {"dual, hide B", 3, AccessoryVisual::kHideTextB, false, true},
        {"particles, show D", 4, AccessoryVisual::kShowTextD, true, false},
        {"particles, show A", 4, AccessoryVisual::kShowTextA, false, false},
        {"particles, hide A", 4, AccessoryVisual::kHideTextA, false, true},
        {"particles, hide B", 4, AccessoryVisual::kHideTextB, false, false},
    };
    for (const Case& c : cases)
    {
        // Each row gets a fresh battle and visual, so that no camera or running hide from one row
        // can decide the result of the next.
        BuildVisualBattle();
        m_Battle->m_IsStarted = true;
        Ref<CutInVisual> visual;
        switch (c.kind)
        {
        case 0: visual = MakeVisual<Game::Battle::ModelCutInVisual>(); break;
        case 1: visual = MakeVisual<Game::Battle::SwitchableModelCutInVisual>(); break;
        case 2:
        {
            Ref<Game::Battle::SwitchableModelCutInVisual> switchable = MakeVisual<Game::Battle::SwitchableModelCutInVisual>();
            EXPECT_TRUE(switchable->m_SecondTriggerEnabled) << c.name << ": on by default";
            switchable->m_SecondTriggerEnabled = false;
            visual = switchable;
            break;
        }
        case 3: visual = MakeVisual<Game::Battle::DualTriggerModelCutInVisual>(); break;
        default: visual = MakeVisual<Game::Battle::ParticleCutInVisual>(); break;
        }
        // Bound to the second figure here, where the other cut-in tests use the first, so the
        // parent check further down also covers the choice of the side.
        visual->Bind(m_Battle->SecondFigure());
        // True when the text begins with "CutInEnd", which covers both hide texts, "CutInEnd" and
        // "CutInEndB". "CutInA" or "CutInParticles" gives false.
        const bool hideText = std::string(c.text).rfind("CutInEnd", 0) == 0;
        if (hideText)
        {
            // A hide needs a cut-in to end: the kind's own show comes first.
            Fire(ownShow[c.kind]);
            ASSERT_NE(nullptr, visual->CutInCamera().Get()) << c.name;
        }
        Fire(c.text);
        if (!hideText)
        {
            // The camera is made on the first show, so on a fresh visual its presence is proof
            // that the text was taken as a show.
            EXPECT_EQ(c.shows, visual->CutInCamera() != nullptr) << c.name;
        }
        if (c.shows)
        {
            EXPECT_EQ(m_Battle->m_SecondCamera->m_ViewCamera->transform().Get(), visual->CutInCamera()->transform()->parent().Get())
                << c.name << ": the second side's camera";
        }
        if (hideText)
        {
            // The model kinds wait for their cut-in's state; the particle kind has no
            // particles left and ends at once.
            const bool ended = !visual->CutInCamera()->gameObject()->activeSelf();
            // Either sign counts as an answered hide: the routine is still waiting, or it has
            // already finished and switched the camera off. An ignored text leaves the camera on
            // and the flag false.
            EXPECT_EQ(c.hides, visual->IsHiding() || ended) << c.name;
        }
        // The local reference is dropped before the scene goes. The fixture is then rebuilt by
        // hand, and the set-up after the last row is matched by the tear-down the test framework
        // runs itself.
        visual = nullptr;
        TearDown();
        SetUp();
    }
}
} // namespace

namespace
{
TEST_F(AccessoryVisualTest, AStateTheVisualIsInIsNotPlayedAgainUnlessForced)
{
    BuildVisualBattle();
    Ref<AccessoryVisual> visual = MakeVisual<AccessoryVisual>();
    m_Animators->SetCurrent(visual->m_ModelAnimator.Get(), "Spin", 0.5f);
    struct Case
    {
        const char* state;
        bool force;
        bool played;
    };
    // The animator is in "Spin" from the start. Asking for "Spin" again adds no play, forcing it
    // adds one, and "WindUp" is played without force because it is a different state.
    const Case cases[] = {{"Spin", false, false}, {"Spin", true, true}, {"WindUp", false, true}};
    for (const Case& c : cases)
    {
        // Counted anew for each row, since the list of plays keeps growing over the rows.
        const size_t before = m_Animators->Of(visual->m_ModelAnimator.Get()).plays.size();
        visual->PlayState(Text(c.state), false, c.force);
        EXPECT_EQ(before + (c.played ? 1 : 0), m_Animators->Of(visual->m_ModelAnimator.Get()).plays.size()) << c.state << " forced: " << c.force;
    }
}

// The same scene with the engine's particle systems.
class ParticleCutInTest : public AccessoryVisualTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        AccessoryVisualTest::RegisterMoreTestClasses();
        RegisterParticleSystemClass();
    }
    void SetUp() override
    {
        // The module has to be in the list before the base set-up runs; the particle system's
        // internal calls and its manager follow once the base scene stands.
        m_MoreImages.push_back("NuvroEngine.ParticleSystemModule.dll");
        AccessoryVisualTest::SetUp();
        RegisterParticleSystemInternalCalls();
        InitializeParticleSystemManager();
    }
    void TearDown() override
    {
        // The scene with its particle systems goes first, while the manager they belong to still
        // exists.
        AccessoryVisualTest::TearDown();
        CleanupParticleSystemManager();
    }
};

// The particle cut-in's show clears what its particles still hold, plays them and puts
// their own object (not its children) on the cut-in layer; its hide waits while particles
// are left, then hides them and puts the camera away; enabled again, the particles are
// back on the normal layer.
TEST_F(ParticleCutInTest, TheParticlesPlayOnTheCutInLayerAndHideOnceNoneIsLeft)
{
    BuildVisualBattle();
    m_Battle->m_IsStarted = true;
    Ref<Game::Battle::ParticleCutInVisual> visual = MakeVisual<Game::Battle::ParticleCutInVisual>();
    GameObjectRef sparks = Made("sparks", visual->gameObject());
    GameObjectRef sparksChild = Made("sparksChild", sparks);
    Ref<NuvroEngine::ParticleSystem> particles = sparks->AddComponent<NuvroEngine::ParticleSystem>();
    ASSERT_NE(nullptr, particles.Get());
    visual->m_CutInParticles = particles;
    visual->Bind(m_Battle->FirstFigure());
    // Leaves four particles over before the show. Without them the count of 0 after the show would
    // prove nothing, as playing alone would not have to clear anything.
    particles->Emit(4);
    ASSERT_EQ(4, particles->particleCount());

    Fire(AccessoryVisual::kShowTextD);
    EXPECT_TRUE(sparks->activeSelf());
    EXPECT_EQ(kCutInLayerNumber, sparks->layer());
    EXPECT_EQ(0, sparksChild->layer()) << "the particles' object alone";
    EXPECT_EQ(0, particles->particleCount()) << "cleared before the play";
    Ref<NuvroEngine::Camera> camera = visual->CutInCamera();
    ASSERT_NE(nullptr, camera.Get());
    EXPECT_EQ(FirstView()->transform().Get(), camera->transform()->parent().Get());

    // Three new particles keep the effect alive, so the hide that follows has something to wait
    // for.
    particles->Emit(3);
    Fire(AccessoryVisual::kHideTextA);
    StepFor(0.05);
    EXPECT_TRUE(visual->IsHiding()) << "particles are left";
    EXPECT_TRUE(sparks->activeSelf());
    EXPECT_TRUE(camera->gameObject()->activeSelf());
    // Takes the three particles away at once instead of waiting for their lifetime, which ends the
    // hide's wait within the next two frames.
    particles->Stop(true, NuvroEngine::ParticleSystemStopBehavior::StopEmittingAndClear);
    Step(1.0 / 60.0);
    Step(1.0 / 60.0);
    EXPECT_FALSE(visual->IsHiding());
    EXPECT_FALSE(sparks->activeSelf());
    EXPECT_FALSE(camera->gameObject()->activeSelf());
    EXPECT_EQ(nullptr, camera->transform()->parent().Get()) << "detached";

    // Finishing the cut-in does not have to reset the layer; the check is made after the visual
    // was switched off and on, because enabling is what puts the particles back on layer 0.
    visual->gameObject()->SetActive(false);
    visual->gameObject()->SetActive(true);
    EXPECT_EQ(0, sparks->layer()) << "back on the normal layer";
}
} // namespace
