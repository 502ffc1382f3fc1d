// The toys on the real player loop, their gestures the toolkit's, raised directly, and
// materials as fakes that keep a colour per renderer: the recolour that never keeps its
// colour, the breaker's halving pieces until they are too small, the accumulated quarter
// turns, the buttons that sink by 0.9 of their height, the colour swap with a parent (and
// its failure without a parent renderer), the raise by half in one 0.1 s frame, the long
// press that fills the ring, the spawner's placement, and the orbit camera's zoom, clamps
// and idle drift.

#include "Game/Samples/Toys/GestureToys.h"
#include "Game/Samples/Toys/PressToys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Renderer.h"

// A declaration is enough, since the fakes below only pass pointers to it and read it as four
// floats.
struct ColorRGBAf;

namespace
{
using namespace Game::Samples;
using NuvroEngine::Color;
using NuvroEngine::Quaternion;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using HostObject = ScriptRuntime::Object;

// Runs the toys in a loop whose input, noise and materials the tests control. A test builds its
// objects, sets the gestures on the toy, activates the object and steps frames, then raises
// gestures by hand instead of simulating touches.
class ToysTest : public ScriptLoopTest
{
protected:
    // Sixty frames make one second, which the expected values below rely on.
    static constexpr double kFrame = 1.0 / 60.0;

    void RegisterMoreTestClasses() override
    {
        // The renderer classes come on top of the base fixture's, because MakeObject adds a
        // MeshRenderer and the toys look it up as a Renderer.
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterRendererClass();
        RegisterMeshRendererClass();
    }
    void SetUp() override
    {
        // The image the toys are registered under, added before the base set-up runs so that it is
        // already in the list.
        m_MoreImages.push_back("Game.Samples.dll");
        ScriptLoopTest::SetUp();
        RegisterRandomInternalCalls();
        RegisterQuaternionInternalCalls();
        // A fixed seed makes the drawn colours the same in each run.
        NuvroEngine::Random::InitState(7);
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Each renderer has one material, made on first access, that is also its shared one.
        auto materialOf = [this](HostObject* renderer) -> HostObject* {
            // The reference points into the map, so assigning to it below stores the new material
            // for later calls.
            Ref<NuvroEngine::Material>& own = m_Materials[renderer];
            if (own.Get() == nullptr)
                own = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
            return own.Get();
        };
        m_Fakes->Add<HostObject*(HostObject*)>("NuvroEngine.Renderer::GetMaterial()", materialOf);
        m_Fakes->Add<HostObject*(HostObject*)>("NuvroEngine.Renderer::GetSharedMaterial()", materialOf);
        // Every property name gets the same id, and the colour fakes ignore it: a material has
        // just one colour here.
        m_Fakes->Add<int32_t(Ref<System::String>)>("NuvroEngine.Shader::PropertyToID(System.String)", [](Ref<System::String>) { return 1; }).Static();
        m_Fakes->Add<void(HostObject*, int32_t, const ColorRGBAf*)>(
            "NuvroEngine.Material::SetColorImpl_Injected(System.Int32,NuvroEngine.Color&)", [this](HostObject* material, int32_t, const ColorRGBAf* in) {
                // Relies on the colour being four floats in the order r, g, b, a, the same order
                // the getter below writes.
                const float* value = reinterpret_cast<const float*>(in);
                m_Colours[material] = Color{value[0], value[1], value[2], value[3]};
            });
        m_Fakes->Add<void(HostObject*, int32_t, ColorRGBAf*)>("NuvroEngine.Material::GetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                                             [this](HostObject* material, int32_t, ColorRGBAf* out) {
                                                                 const Color colour = m_Colours[material];
                                                                 float* value = reinterpret_cast<float*>(out);
                                                                 value[0] = colour.r, value[1] = colour.g, value[2] = colour.b, value[3] = colour.a;
                                                             });
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButton(System.Int32)", [this](int32_t) { return mouseHeld; });
        // An axis no test has set reads as 0, because the map creates a missing entry with that
        // value.
        m_Fakes->Add<float(Ref<System::String>)>("NuvroEngine.Input::GetAxis(System.String)",
                                                 [this](Ref<System::String> name) { return axes[name->ToUtf8()]; });
        // The coordinates are ignored, so the wobble is whatever constant the test puts in noise.
        m_Fakes->Add<float(float, float)>("NuvroEngine.Mathf::PerlinNoise(System.Single,System.Single)", [this](float, float) { return noise; }).Static();
    }
    // The objects go first, with a frame to finish their removal while the fakes still answer. The
    // material references are dropped before the base tear-down, and the fakes last, so that calls
    // made during it still reach them.
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        m_Loop.Frame(kFrame);
        m_Materials.clear();
        ScriptLoopTest::TearDown();
        m_Fakes.reset();
    }
    static Ref<NuvroEngine::GameObject> RefOf(GameObject* gameObject)
    {
        return Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(gameObject)));
    }
    // An object with a renderer (and its colour), under the parent.
    GameObject* MakeObject(const char* name, Transform* parent = nullptr, Color colour = Color{1, 1, 1, 1})
    {
        // The object is handed back for the caller to activate. Toys need their gestures set
        // before that, as OnEnable skips the ones that are null.
        GameObject* gameObject = MakeGameObject(name, parent);
        Ref<NuvroEngine::Renderer> renderer = RefOf(gameObject)->AddComponent<NuvroEngine::MeshRenderer>();
        renderer->material()->set_color(colour);
        return gameObject;
    }
    Color ColourOf(const Ref<NuvroEngine::GameObject>& gameObject) { return gameObject->GetComponent<NuvroEngine::Renderer>()->material()->color(); }
    // Exact comparison works because the fakes hand back the stored floats unchanged.
    static bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
    void Frames(int count, double seconds = kFrame)
    {
        for (int i = 0; i < count; ++i)
            m_Loop.Frame(seconds);
    }

    // These three are read by the input and noise fakes at each call, so a change takes effect
    // from the next frame.
    bool mouseHeld = false;
    float noise = 1.0f;
    std::map<std::string, float> axes;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    // Two steps lead to a colour: renderer to material here, then material to colour in the map
    // below.
    std::map<const HostObject*, Ref<NuvroEngine::Material>> m_Materials;
    std::map<const HostObject*, Color> m_Colours;
    // The gestures outlive the toys, which let go of them when disabled.
    Gestures::GestureManager m_Gestures;
    // The gestures take the manager in their constructors, so they have to be declared after it;
    // they are also destroyed before it.
    Gestures::TapGesture tap{m_Gestures};
    Gestures::PressGesture press{m_Gestures};
    Gestures::ReleaseGesture release{m_Gestures};
    Gestures::LongPressGesture longPress{m_Gestures};
};

TEST_F(ToysTest, TheRecolourNeverKeepsTheColourItHas)
{
    GameObject* gameObject = MakeObject("recolor", nullptr, TapRecolor::Palette()[0]);
    Ref<TapRecolor> toy = AddScriptOn<TapRecolor>(gameObject);
    toy->tap = &tap;
    gameObject->Activate();
    // Forty taps make a repeat hard to miss: an even pick among six colours that ignored the
    // current one would get through without a repeat only about once in 1500 runs, (5/6)^40.
    for (int i = 0; i < 40; ++i)
    {
        const Color before = ColourOf(toy->gameObject());
        tap.OnTapped.Raise(tap);
        const Color after = ColourOf(toy->gameObject());
        EXPECT_FALSE(Same(before, after)) << "tap " << i;
        bool inPalette = false;
        for (const Color& listed : TapRecolor::Palette())
            inPalette = inPalette || Same(listed, after);
        EXPECT_TRUE(inPalette);
    }
    // Deactivating the object disables the toy, which should drop its handler; the tap raised next
    // must then change nothing.
    toy->gameObject()->SetActive(false);
    const Color kept = ColourOf(toy->gameObject());
    tap.OnTapped.Raise(tap);
    EXPECT_TRUE(Same(kept, ColourOf(toy->gameObject()))) << "a disabled toy does not listen";
}

TEST_F(ToysTest, TheBreakerHalvesIntoEightPiecesUntilTheyAreTooSmall)
{
    GameObject* parent = MakeGameObject("table");
    parent->Activate();
    GameObject* gameObject = MakeObject("block", TransformOf(parent));
    Ref<TapBreaker> breaker = AddScriptOn<TapBreaker>(gameObject);
    gameObject->Activate();
    EXPECT_FLOAT_EQ(10.0f, breaker->force);
    Ref<NuvroEngine::Transform> table = RefOf(parent)->transform();
    // Moves the table off the origin, so that pieces placed around the origin instead of around
    // the block would be noticed.
    table->set_position(Vector3{0, 2, 0});
    // Halves are exact in floating point. The last size, 0.0625, is still above the 0.05 limit and
    // breaks once more.
    const float sizes[] = {1.0f, 0.5f, 0.25f, 0.125f, 0.0625f};
    for (float size : sizes)
    {
        Ref<NuvroEngine::Transform> block = breaker->transform();
        ASSERT_FLOAT_EQ(size, block->localScale().x);
        const Vector3 centre = block->position();
        // Called directly, since no tap gesture is set on the breaker or its pieces.
        breaker->OnTapped();
        // The broken block is gone only after a frame; counted earlier, it could still be among
        // the table's children.
        Frames(1);
        ASSERT_EQ(8, table->childCount()) << "the " << size << " block went and left eight pieces";
        std::vector<Ref<NuvroEngine::Transform>> pieces;
        for (int32_t i = 0; i < 8; ++i)
            pieces.push_back(table->GetChild(i));
        const Color first = ColourOf(pieces[0]->gameObject());
        for (const Ref<NuvroEngine::Transform>& piece : pieces)
        {
            EXPECT_EQ(TapBreaker::kPieceName, piece->gameObject()->name()->ToUtf8());
            EXPECT_FLOAT_EQ(size * 0.5f, piece->localScale().x);
            EXPECT_TRUE(Same(first, ColourOf(piece->gameObject()))) << "one colour for all";
            EXPECT_EQ(1.0f, ColourOf(piece->gameObject()).a);
        }
        // One piece at each corner's quarter, in the block's own space.
        for (const Vector3& corner : TapBreaker::Corners())
        {
            // The table is neither scaled nor turned, so world offsets equal the block's own
            // scaled ones: at size 0.5 a piece sits at corner * 0.125 from the centre.
            const Vector3 expected = centre + corner * (size / 4.0f);
            // Counting matches, rather than stopping at the first, also catches two pieces on the
            // same corner.
            int found = 0;
            for (const Ref<NuvroEngine::Transform>& piece : pieces)
                found += Vector3::Distance(expected, piece->position()) < 1e-4f ? 1 : 0;
            EXPECT_EQ(1, found) << corner.x << "," << corner.y << "," << corner.z << " at size " << size;
        }
        // Seven pieces are removed at once, leaving one to break in the next round, where the
        // count must be eight again.
        for (size_t i = 1; i < pieces.size(); ++i)
            NuvroEngine::Object::DestroyImmediate(pieces[i]->gameObject().Get());
        // Each piece must carry a breaker of its own, or the chain would end here.
        Ref<TapBreaker> next = table->GetChild(0)->gameObject()->GetComponent<TapBreaker>();
        ASSERT_NE(nullptr, next.Get());
        breaker = next;
        Frames(1);
    }
    // Five halvings of 1 give 1/32, which is under the limit.
    EXPECT_FLOAT_EQ(0.03125f, breaker->transform()->localScale().x);
    breaker->OnTapped();
    Frames(1);
    EXPECT_EQ(1, table->childCount()) << "the smallest piece no longer breaks";
}

TEST_F(ToysTest, QuarterTurnsAccumulateAndApproachByATenthAFrame)
{
    GameObject* gameObject = MakeGameObject("turner");
    Ref<TapQuarterTurn> turner = AddScriptOn<TapQuarterTurn>(gameObject);
    turner->tap = &tap;
    gameObject->Activate();
    // A frame before the taps lets Start run first.
    Frames(1);
    tap.OnTapped.Raise(tap);
    tap.OnTapped.Raise(tap);
    // Two taps before any further frame: the second quarter turn must add to the target, not to
    // the rotation reached so far.
    EXPECT_LT(Quaternion::Angle(turner->targetRotation, Quaternion::Euler(0, 180, 0)), 1e-3f);
    Frames(1);
    // A tenth of 180 degrees is covered in the first frame, leaving about 162; the second leaves
    // about 146.
    const float first = Quaternion::Angle(turner->transform()->localRotation(), turner->targetRotation);
    Frames(1);
    const float second = Quaternion::Angle(turner->transform()->localRotation(), turner->targetRotation);
    EXPECT_GT(first, 150.0f);
    EXPECT_LT(second, first);
    // After 200 more frames the rest is 180 * 0.9^202, far below the tolerance.
    Frames(200);
    EXPECT_LT(Quaternion::Angle(turner->transform()->localRotation(), Quaternion::Euler(0, 180, 0)), 0.1f);
}

TEST_F(ToysTest, PressedButtonsSinkByNineTenthsOfTheirHeightOnce)
{
    GameObject* buttonObject = MakeGameObject("button");
    TransformOf(buttonObject)->SetLocalPosition(Vector3f(0, 1, 0));
    // At half height the button sinks by 0.9 * 0.5 = 0.45; the other toy, twice as high, sinks by
    // 1.8.
    TransformOf(buttonObject)->SetLocalScale(Vector3f(1, 0.5f, 1));
    Ref<PressButtonToy> button = AddScriptOn<PressButtonToy>(buttonObject);
    button->press = &press;
    button->release = &release;
    GameObject* parent = MakeObject("base", nullptr, Color{0, 0, 1, 1});
    parent->Activate();
    GameObject* downObject = MakeObject("down", TransformOf(parent), Color{1, 0, 0, 1});
    TransformOf(downObject)->SetLocalPosition(Vector3f(3, 1, 2));
    TransformOf(downObject)->SetLocalScale(Vector3f(1, 2, 1));
    Ref<PressDownToy> down = AddScriptOn<PressDownToy>(downObject);
    // Both toys share the same two gestures, so a single raise reaches both.
    down->press = &press;
    down->release = &release;
    buttonObject->Activate();
    downObject->Activate();
    // Start records the rest positions in this frame; a press before it would sink the toys from
    // an unset one.
    Frames(1);
    press.OnPressed.Raise(press);
    press.OnPressed.Raise(press);
    EXPECT_FLOAT_EQ(1.0f - 0.45f, button->transform()->localPosition().y) << "pressed twice, sunk once";
    const Vector3 sunk = down->transform()->localPosition();
    EXPECT_FLOAT_EQ(1.0f - 1.8f, sunk.y);
    EXPECT_FLOAT_EQ(3.0f, sunk.x);
    EXPECT_FLOAT_EQ(2.0f, sunk.z);
    release.OnReleased.Raise(release);
    EXPECT_FLOAT_EQ(1.0f, button->transform()->localPosition().y);
    EXPECT_FLOAT_EQ(1.0f, down->transform()->localPosition().y);

    // The tap gesture was left unset on this toy, so the handler is called directly.
    down->OnTapped();
    EXPECT_TRUE(Same(Color{0, 0, 1, 1}, ColourOf(down->gameObject()))) << "the colours swap";
    EXPECT_TRUE(Same(Color{1, 0, 0, 1}, ColourOf(RefOf(parent))));

    // This parent has no renderer, so the swap has nothing to take a colour from.
    GameObject* bare = MakeGameObject("bare");
    bare->Activate();
    GameObject* orphanObject = MakeObject("orphan", TransformOf(bare));
    Ref<PressDownToy> orphan = AddScriptOn<PressDownToy>(orphanObject);
    orphanObject->Activate();
    EXPECT_ANY_THROW(orphan->OnTapped()) << "a parent without a renderer fails";
}

TEST_F(ToysTest, ARaisedToyRisesHalfWayInOneTenthOfASecond)
{
    GameObject* gameObject = MakeGameObject("raiser");
    Ref<PressRaiseToy> toy = AddScriptOn<PressRaiseToy>(gameObject);
    toy->press = &press;
    toy->release = &release;
    gameObject->Activate();
    Frames(1);
    press.OnPressed.Raise(press);
    // One frame of 0.1 s at the default speed of 5 covers half of the default height of 2.
    Frames(1, 0.1);
    EXPECT_NEAR(1.0f, toy->transform()->localPosition().y, 1e-4f);
    release.OnReleased.Raise(release);
    // Each of these frames halves the remaining height, so after sixty nothing measurable is left.
    Frames(60, 0.1);
    EXPECT_NEAR(0.0f, toy->transform()->localPosition().y, 1e-4f);
}

TEST_F(ToysTest, TheLongPressGrowsTheButtonToTheRingsWidthAtItsTime)
{
    // Set before the toy starts, as the toy is expected to have copied this time after its first
    // frame.
    longPress.SetTimeToPress(0.5f);
    GameObject* gameObject = MakeGameObject("grower");
    // The child names matter: the test never sets button or ring itself, so the toy has to find
    // them by name. Both exist before the toy is activated.
    GameObject* buttonObject = MakeObject(LongPressGrower::kButtonName, TransformOf(gameObject), Color{0, 1, 0, 1});
    buttonObject->Activate();
    GameObject* ringObject = MakeGameObject(LongPressGrower::kRingName, TransformOf(gameObject));
    TransformOf(ringObject)->SetLocalScale(Vector3f(2, 1, 2));
    ringObject->Activate();
    GameObject* targetObject = MakeObject("target");
    targetObject->Activate();
    Ref<LongPressGrower> grower = AddScriptOn<LongPressGrower>(gameObject);
    grower->press = &press;
    grower->release = &release;
    grower->longPress = &longPress;
    grower->colorTarget = RefOf(targetObject);
    gameObject->Activate();
    Frames(1);
    EXPECT_FLOAT_EQ(0.5f, grower->longPressTime);
    press.OnPressed.Raise(press);
    // The sink here is a plain 0.4 units, not a share of the height as with the other buttons.
    EXPECT_FLOAT_EQ(-0.4f, grower->button->localPosition().y);
    // Thirty frames are the half second of the press, in which the width goes from 1 to the ring's
    // 2. The height must stay at 1.
    Frames(30);
    EXPECT_NEAR(2.0f, grower->button->localScale().x, 1e-3f) << "the ring's width half a second later";
    EXPECT_NEAR(2.0f, grower->button->localScale().z, 1e-3f);
    EXPECT_FLOAT_EQ(1.0f, grower->button->localScale().y);
    // The gesture saw no real touch, so its recognition is raised by hand. It must restore the
    // scale and give the target the button's green.
    longPress.OnStateChanged.Raise(longPress, Gestures::GestureState::kRecognized);
    EXPECT_FLOAT_EQ(1.0f, grower->button->localScale().x) << "back to its own scale";
    EXPECT_TRUE(Same(Color{0, 1, 0, 1}, ColourOf(RefOf(targetObject))));
    // A growth routine still running would widen the button again in these frames.
    Frames(5);
    EXPECT_FLOAT_EQ(1.0f, grower->button->localScale().x) << "the growth stopped";
    release.OnReleased.Raise(release);
    EXPECT_FLOAT_EQ(0.0f, grower->button->localPosition().y);
}

TEST_F(ToysTest, TheOrbitCameraZoomsWithinItsRangeAndDriftsWhenIdle)
{
    GameObject* gameObject = MakeGameObject("camera");
    TransformOf(gameObject)->SetPosition(Vector3f(0, 0, -20));
    Ref<OrbitDriftCamera> camera = AddScriptOn<OrbitDriftCamera>(gameObject);
    gameObject->Activate();
    // Without noise the pitch stays still while the zoom is measured.
    noise = 0.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(20.0f, camera->distance);
    axes[OrbitDriftCamera::kScrollAxis] = 1.0f;
    Frames(1);
    // One frame takes off a third of the distance: 20 becomes about 13.33.
    EXPECT_NEAR(20.0f - 20.0f / 40.0f * 800.0f / 60.0f, camera->distance, 1e-3f);
    // The next step would reach 8.89, so the lower clamp holds it at 10.
    Frames(30);
    EXPECT_FLOAT_EQ(10.0f, camera->distance);
    axes[OrbitDriftCamera::kScrollAxis] = -1.0f;
    // Scrolling back multiplies the distance by 4/3 a frame, so 10 passes 40 on the fifth frame
    // and the remaining frames press against the clamp.
    Frames(200);
    EXPECT_FLOAT_EQ(40.0f, camera->distance);
    EXPECT_NEAR(40.0f, Vector3::Distance(camera->transform()->position(), Vector3{0, 0, 0}), 1e-3f);
    axes[OrbitDriftCamera::kScrollAxis] = 0.0f;

    // Idle: 0.8 degrees a second sideways, the noise's wobble up to 0.2 up and down.
    noise = 1.0f;
    const Vector3 before = camera->transform()->localEulerAngles();
    // One second of drift with the default direction (0.8, 0.2) at one degree a second; noise is
    // 1, so the pitch gets its full 0.2.
    Frames(60);
    const Vector3 after = camera->transform()->localEulerAngles();
    EXPECT_NEAR(0.8f, after.y - before.y, 2e-3f);
    EXPECT_NEAR(0.2f, after.x - before.x, 2e-3f);
    // Taking the remainder lets a roll reported near 360 count as 0.
    EXPECT_NEAR(0.0f, std::remainder(after.z, 360.0f), 1e-3f);

    // A drag turns it by the axes and sets the drift's direction.
    mouseHeld = true;
    axes[OrbitDriftCamera::kHorizontalAxis] = -3.0f;
    axes[OrbitDriftCamera::kVerticalAxis] = 4.0f;
    // A single frame, because the axis values are added whole each frame and not scaled by its
    // length: -3 * 6 turns the camera by -18 degrees.
    Frames(1);
    EXPECT_NEAR(-0.6f, camera->driftDirection.x, 1e-5f);
    EXPECT_NEAR(-0.8f, camera->driftDirection.y, 1e-5f);
    // The expected yaw can be negative while the reported one is wrapped, so the difference is
    // compared modulo 360.
    EXPECT_NEAR(0.0f, std::remainder(camera->transform()->localEulerAngles().y - (after.y - 18.0f), 360.0f), 1e-2f);
}

TEST_F(ToysTest, TheSpawnerPlacesAColouredSmallerCopyHalfAUnitOffTheHit)
{
    GameObject* prefabObject = MakeObject("prefab");
    // A scale other than 1 shows that the copy is sized relative to the prefab: 4 becomes 2.
    TransformOf(prefabObject)->SetLocalScale(Vector3f(4, 4, 4));
    GameObject* containerObject = MakeGameObject("container");
    containerObject->Activate();
    GameObject* gameObject = MakeGameObject("spawner");
    Ref<TapSpawner> spawner = AddScriptOn<TapSpawner>(gameObject);
    spawner->prefab = RefOf(prefabObject);
    spawner->container = RefOf(containerObject)->transform();
    gameObject->Activate();
    // The gesture has had no touch and so carries no hit, which is why the copy is expected at the
    // origin.
    spawner->OnTapped(tap);
    ASSERT_EQ(1, spawner->container->childCount());
    Ref<NuvroEngine::Transform> spawned = spawner->container->GetChild(0);
    EXPECT_EQ(TapSpawner::kSpawnedName, spawned->gameObject()->name()->ToUtf8());
    EXPECT_FLOAT_EQ(2.0f, spawned->localScale().y) << "half the prefab's own x scale";
    EXPECT_NEAR(0.0f, spawned->position().x, 1e-5f) << "no hit: the origin";
    // Whatever colour was drawn, the copy must be opaque.
    EXPECT_EQ(1.0f, ColourOf(spawned->gameObject()).a);
}
} // namespace
