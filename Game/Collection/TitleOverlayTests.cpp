// The title overlay: the three anchors it makes at start (names, parents, corners, the game
// camera) with the elements moved under them, the sounds stopped, the press state on a
// press, the two intro states, and the intro's end at 0.99 of both animators (the second
// not asked while the first is below).

#include "Game/Collection/TitleOverlay.h"

#include <gtest/gtest.h>

#include <memory>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Collection::TitleOverlay;
using ScriptRuntime::Ref;

// Builds an inactive title hierarchy with a game camera, a recording sound player and faked
// animator calls, so each test decides whether the overlay starts at all. Tests that need Start
// activate the root and run one frame.
class TitleOverlayTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // The base classes are registered first and the animator classes added to them.
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterAnimatorTestClasses();
    }
    void SetUp() override
    {
        // The image names are added before the base SetUp so that they are already in the list
        // when it runs.
        for (const char* image : {"Game.Core.dll", "Game.Toolkits.dll", "Game.Collection.dll", "NuvroEngine.AnimationModule.dll"})
            m_MoreImages.push_back(image);
        ScriptLoopTest::SetUp();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // A camera without pixels yet: the anchors keep their places.
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.Camera::get_pixelWidth()");
        // Height is faked together with width, since the camera in this fixture has no real engine
        // object behind it to answer either call.
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.Camera::get_pixelHeight()");
        // Stands in for the sound player that Start looks up, and counts the StopAll calls it
        // receives.
        m_Sounds = std::make_unique<Game::Core::RecordingSoundPlayer>();
        GameObject* cameraObject = MakeGameObject("GameCamera");
        Ref<Game::Core::GameCamera> gameCamera = AddScriptOn<Game::Core::GameCamera>(cameraObject);
        cameraObject->Activate();
        m_Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        // This is the camera that Pin should hand to each anchor; the test compares the anchors'
        // camera with it by pointer.
        gameCamera->viewCamera = m_Camera;

        m_Root = Object("Title");
        // Inactive before the component is added, so Start can't run while the fields below are
        // still unset.
        m_Root->SetActive(false);
        m_Overlay = m_Root->AddComponent<TitleOverlay>();
        m_Overlay->LeftElement = Child("Left", m_Root)->transform();
        m_Overlay->RightElement = Child("Right", m_Root)->transform();
        // The button sits one level deeper than the other elements, so its anchor's parent (Bar)
        // can be told apart from the overlay's own object (Title).
        Ref<NuvroEngine::GameObject> bar = Child("Bar", m_Root);
        m_Overlay->PressButton = Child("Press", bar)->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Overlay->FirstAnimator = Child("FirstAnimated", m_Root)->AddComponent<NuvroEngine::Animator>();
        m_Overlay->SecondAnimator = Child("SecondAnimated", m_Root)->AddComponent<NuvroEngine::Animator>();
    }
    // Script references are dropped and objects destroyed while the runtime is still up. The faked
    // calls and animators go last, after the base TearDown, so that calls made during it still
    // find them.
    void TearDown() override
    {
        m_Overlay = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Root.Get());
        m_Root = nullptr;
        m_Camera = nullptr;
        DestroyCreatedGameObjects();
        // The camera and toolkit host are shared statics; resetting them keeps one test's camera
        // out of the next.
        Game::Core::GameCamera::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Reset();
        m_Sounds.reset();
        ScriptLoopTest::TearDown();
        m_Fakes.reset();
        m_Animators.reset();
    }
    static Ref<NuvroEngine::GameObject> Object(const char* name) { return ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name)); }
    static Ref<NuvroEngine::GameObject> Child(const char* name, const Ref<NuvroEngine::GameObject>& parent)
    {
        Ref<NuvroEngine::GameObject> child = Object(name);
        // The false flag is the opposite of what Pin passes when it moves the same objects later.
        child->transform()->SetParent(parent->transform(), false);
        return child;
    }
    static std::string NameOf(const Ref<NuvroEngine::Transform>& transform) { return transform->gameObject()->name()->ToUtf8(); }

    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<Game::Core::RecordingSoundPlayer> m_Sounds;
    Ref<NuvroEngine::Camera> m_Camera;
    Ref<NuvroEngine::GameObject> m_Root;
    Ref<TitleOverlay> m_Overlay;
};

// Each element's parent after Start must be its new anchor, and the anchor's parent must be the
// object that Pin was given.
TEST_F(TitleOverlayTest, StartPinsTheThreeElementsToTheLowerEdgeOfTheGameCamerasViewAndStopsTheSounds)
{
    m_Root->SetActive(true);
    // One frame is enough for the loop to call Start on the newly activated overlay.
    m_Loop.Frame(0.02);
    const struct
    {
        Ref<NuvroEngine::Component> element;
        const char* anchor;
        const char* parent;
        Sprite2D::Anchor point;
    } cases[] = {
        {m_Overlay->LeftElement, TitleOverlay::kLeftAnchorName, "Title", Sprite2D::Anchor::kLowerLeft},
        {m_Overlay->RightElement, TitleOverlay::kRightAnchorName, "Title", Sprite2D::Anchor::kLowerRight},
        {m_Overlay->PressButton, TitleOverlay::kCentreAnchorName, "Bar", Sprite2D::Anchor::kLowerCenter},
    };
    for (const auto& c : cases)
    {
        // Pin moved the element, so its direct parent is now the anchor. For the button the chain
        // reads Press, AnchorLowerCentre, Bar.
        Ref<NuvroEngine::Transform> anchorTransform = c.element->transform()->parent();
        ASSERT_NE(nullptr, anchorTransform) << c.anchor;
        EXPECT_EQ(c.anchor, NameOf(anchorTransform));
        EXPECT_EQ(c.parent, NameOf(anchorTransform->parent())) << c.anchor;
        Ref<Sprite2DToolkit::CameraAnchorComponent> anchor = anchorTransform->GetComponent<Sprite2DToolkit::CameraAnchorComponent>();
        ASSERT_NE(nullptr, anchor) << c.anchor;
        EXPECT_EQ(c.point, anchor->AnchorPoint()) << c.anchor;
        EXPECT_EQ(m_Camera.Get(), anchor->AnchorCamera().Get()) << c.anchor;
    }
    // Exactly one StopAll, as Start ran once.
    EXPECT_EQ(1, m_Sounds->m_StopAlls);
}

TEST_F(TitleOverlayTest, APressPlaysThePressStateAndTheIntroPlaysBothIntroStates)
{
    m_Root->SetActive(true);
    m_Loop.Frame(0.02);
    m_Overlay->PlayIntro();
    // Held by reference, so the press further down shows up in the same list without fetching it
    // again.
    const auto& first = m_Animators->Of(m_Overlay->FirstAnimator.Get()).plays;
    const auto& second = m_Animators->Of(m_Overlay->SecondAnimator.Get()).plays;
    ASSERT_EQ(1u, first.size());
    EXPECT_EQ(TitleOverlay::kIntroState, first[0].stateName);
    ASSERT_EQ(1u, second.size());
    EXPECT_EQ(TitleOverlay::kSecondIntroState, second[0].stateName);
    // Goes through the item's press event rather than calling OnPressed, so the hook made in Start
    // is tested too.
    m_Overlay->PressButton->Item().SimulateClick();
    // Only the first animator reacts to a press: its list grows from one entry to two.
    ASSERT_EQ(2u, first.size());
    EXPECT_EQ(TitleOverlay::kPressState, first[1].stateName);
    // The intro passes only a state name, while the press also names layer -1 and start time 0,
    // and both must arrive unchanged.
    EXPECT_EQ(-1, first[1].layer);
    EXPECT_EQ(0.0f, first[1].normalizedTime);
}

// The root stays inactive here, because IsIntroDone reads only the two animators and needs nothing
// that Start sets up.
TEST_F(TitleOverlayTest, TheIntroIsDoneOnceBothAnimatorsReach099)
{
    const struct
    {
        float first, second;
        bool done;
        // Whether the second animator's state is read at all, which shows the short circuit in
        // IsIntroDone.
        bool secondAsked;
    } cases[] = {
        {0.99f, 1.0f, true, true},
        {0.989f, 1.0f, false, false},
        {1.0f, 0.989f, false, true},
        {1.0f, 0.99f, true, true},
    };
    for (const auto& c : cases)
    {
        m_Animators->SetCurrent(m_Overlay->FirstAnimator.Get(), TitleOverlay::kIntroState, c.first);
        m_Animators->SetCurrent(m_Overlay->SecondAnimator.Get(), TitleOverlay::kSecondIntroState, c.second);
        // The read count runs on across cases, so each case compares against its own starting
        // value. With 0.989 on the first animator it must not move; with 1.0 it must.
        const int readsBefore = m_Animators->Of(m_Overlay->SecondAnimator.Get()).stateReads;
        EXPECT_EQ(c.done, m_Overlay->IsIntroDone()) << c.first << ", " << c.second;
        EXPECT_EQ(c.secondAsked, m_Animators->Of(m_Overlay->SecondAnimator.Get()).stateReads > readsBefore) << c.first << ", " << c.second;
    }
}
} // namespace
