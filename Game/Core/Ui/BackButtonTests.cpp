// The back key's buttons on the real player loop: the priority passes, the repeat
// interval and the pause, the buttons that do not count (scaled to nothing, no collider,
// no UI item), and one click per press however many buttons there are.

#include "Game/Core/Ui/BackButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"

namespace
{
using Game::Core::BackButton;
using ScriptRuntime::Ref;

// Drives the buttons with a fake back key and records each click by the button's name. The app
// manager is real, so pausing reaches the buttons through its event as it does in the game.
class BackButtonTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        // The buttons carry a 2D box collider, and IsUsable looks for it by class, so the physics
        // classes must be known to the runtime.
        RegisterPhysics2DClasses();
    }
    void SetUp() override
    {
        // The image has to be in the list before the base SetUp runs.
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        ScriptLoopTest::SetUp();
        RegisterPhysics2DInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Only key 27, the Escape key the buttons ask for, follows m_BackDown; every other key
        // reads as up.
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetKeyDownInt(NuvroEngine.KeyCode)", [this](int32_t key) { return key == 27 && m_BackDown; }).Static();
        // A scene that lets the game pause.
        m_Fakes->Add<void(int32_t*)>("NuvroEngine.SceneManagement.SceneManager::GetActiveScene_Injected", [](int32_t* handle) { *handle = 1; }).Static();
        m_Fakes->Add<ScriptRuntime::Object*(int32_t)>("NuvroEngine.SceneManagement.Scene::GetNameInternal", [](int32_t) -> ScriptRuntime::Object* {
            return System::String::New("Map").DetachFloating();
        }).Static();
        Game::Core::PersistentAppManager::ResetStatics();
        // A press time left by an earlier test would otherwise count against the first press of
        // this one.
        BackButton::ResetStatics();
        m_Manager = Game::Core::PersistentAppManager::Instance();
        // The loop's first frame has a fixed step of its own.
        m_Loop.Frame(0.1);
    }
    void TearDown() override
    {
        // The buttons go before the manager, so that their OnDisable can still remove the pause
        // handler from it.
        DestroyCreatedGameObjects();
        for (const Ref<NuvroEngine::GameObject>& made : m_Made)
            if (made != nullptr)
                NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        if (m_Manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Manager->gameObject().Get());
        m_Manager = nullptr;
        Game::Core::PersistentAppManager::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Reset();
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }
    // What a test needs to alter a button afterwards; item stays null for a button made without
    // one.
    struct Made
    {
        Ref<BackButton> button;
        Ref<Sprite2DToolkit::UIItemComponent> item;
    };
    // A marked button whose clicks are counted under its name.
    Made MakeButton(const std::string& name, bool preferred, int32_t priority, bool withItem = true, bool withCollider = true)
    {
        Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        m_Made.push_back(object);
        Made made;
        if (withItem)
        {
            made.item = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
            // The name is captured by value, since the handler runs long after this call has
            // returned.
            made.item->Item().OnClick.Add([this, name] { m_Clicks.push_back(name); });
        }
        if (withCollider)
            object->AddComponent<NuvroEngine::BoxCollider2D>();
        made.button = object->AddComponent<BackButton>();
        // Both values can be set after the component is added, because they are read only when a
        // press is handled.
        made.button->preferred = preferred;
        made.button->priority = priority;
        return made;
    }
    // One frame with the back key going down, then one with it up.
    void PressBack(double seconds = 0.1)
    {
        // The length of the frame is also what separates this press from one in the frame before,
        // so a test chooses with it whether the repeat interval applies.
        m_BackDown = true;
        m_Loop.Frame(seconds);
        m_BackDown = false;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Ref<Game::Core::PersistentAppManager> m_Manager;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
    // The names of the clicked buttons in order; its size tells how many clicks there were.
    std::vector<std::string> m_Clicks;
    bool m_BackDown = false;
};

// Each case makes its own buttons, presses once and expects exactly one click. Together the cases
// reach both the pass for preferred buttons and the fallback to the first usable one.
TEST_F(BackButtonTest, ThePreferredButtonOfTheTopPriorityIsClickedElseTheFirstUsable)
{
    struct Button
    {
        const char* name;
        bool preferred;
        int32_t priority;
    };
    struct Case
    {
        const char* what;
        std::vector<Button> buttons;
        // None: the first button in the engine's order of the found buttons.
        const char* clicked;
    };
    // In the second case the plain button sets the top to 3, which the preferred 1 does not match.
    // In the third the top stays at 0, where the preferred button matches. In the last the top is
    // 7, but neither button is preferred, so the fallback decides.
    const Case cases[] = {
        {"two preferred: the higher priority", {{"two", true, 2}, {"five", true, 5}}, "five"},
        {"a preferred 1 under a plain 3: the first usable", {{"first", false, 0}, {"preferred", true, 1}, {"plain", false, 3}}, nullptr},
        {"negative priorities never raise the top", {{"low", false, -4}, {"zero", true, 0}}, "zero"},
        {"plain buttons only: the first", {{"a", false, 7}, {"b", false, 7}}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const Button& b : c.buttons)
            MakeButton(b.name, b.preferred, b.priority);
        m_Clicks.clear();
        // The order in which the engine finds objects need not be the order of creation, so the
        // expected name is taken from the same search the button code uses, before the press.
        const std::string expected =
            c.clicked != nullptr ? c.clicked : (*NuvroEngine::Object::FindObjectsOfType<BackButton>())[0]->gameObject()->name()->ToUtf8();
        PressBack();
        // Comparing the whole list also rules out a second click.
        EXPECT_EQ((std::vector<std::string>{expected}), m_Clicks);
        // The buttons are destroyed at once, so that the next case's search finds only its own.
        for (const Ref<NuvroEngine::GameObject>& made : m_Made)
            NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        m_Loop.Frame(0.1);
    }
}

// The second press comes 0.005 s after the first, under the interval of 0.01 s, and is dropped.
// The next follows 0.2 s later and counts. The last is again too close, but the pause admits it.
TEST_F(BackButtonTest, APressSoonAfterAnotherIsIgnoredUnlessPaused)
{
    MakeButton("only", true, 1);
    PressBack(0.1);
    PressBack(0.005);
    EXPECT_EQ(1u, m_Clicks.size()) << "0.005 s after the last press";
    m_Loop.Frame(0.1);
    PressBack(0.1);
    EXPECT_EQ(2u, m_Clicks.size());

    m_Manager->Pause();
    // The same short frame as the dropped press above, so the pause is the only difference.
    PressBack(0.005);
    EXPECT_EQ(3u, m_Clicks.size()) << "accepted while paused";
    m_Manager->Resume();
}

// Each of the four buttons fails a different condition of IsUsable: scale, collider, missing item,
// disabled item. All are preferred with priority 9, so one wrongly counted would win the click.
TEST_F(BackButtonTest, ButtonsThatCannotBeTappedAreNeverClicked)
{
    Made tiny = MakeButton("tiny", true, 9);
    // Half of the smallest scale that counts, 0.01, and on x only, the axis that is tested.
    tiny.button->transform()->set_localScale({0.005f, 1, 1});
    MakeButton("no collider", true, 9, true, false);
    MakeButton("no item", true, 9, false, true);
    Made off = MakeButton("switched off", true, 9);
    off.item->set_enabled(false);
    EXPECT_FALSE(BackButton::IsUsable(tiny.button));
    PressBack();
    EXPECT_TRUE(m_Clicks.empty()) << "no button counts, and the one without an item raises nothing";

    // A plain button of priority 0 is reached only by the last pass, and only if the four above
    // still do not count.
    MakeButton("usable", false, 0);
    // The key is up in this frame. A press left over from before would click the new button here,
    // and the list below would then hold two entries.
    m_Loop.Frame(0.1);
    PressBack();
    EXPECT_EQ((std::vector<std::string>{"usable"}), m_Clicks) << "the earlier press was not left pending";
}

// All five share priority 3 and only the third is preferred, so the choice does not depend on the
// order in which the engine finds them.
TEST_F(BackButtonTest, OnePressClicksOneButtonHoweverManyThereAre)
{
    for (int i = 0; i < 5; ++i)
        MakeButton("button " + std::to_string(i), i == 2, 3);
    // The pause switches the repeat interval off. What stops the other four buttons from handling
    // the key again in the same frame is then the shared frame number of the last press.
    m_Manager->Pause();
    PressBack();
    EXPECT_EQ((std::vector<std::string>{"button 2"}), m_Clicks) << "paused buttons take the press once";
    m_Manager->Resume();
}
} // namespace
