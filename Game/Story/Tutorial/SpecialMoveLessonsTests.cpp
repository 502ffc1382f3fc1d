// The two special-move lessons on a code-built battle scene whose first side's gauge is
// the special-move panel: when each may start, the meter lesson pausing before the panel
// slides in and resuming after the next tap (with the pointer's show or a fixed wait
// before it), and the tap lesson firing the move on the button's click with the battle
// left paused.

#include "Game/Story/Tutorial/SpecialMoveLessons.h"

#include <gtest/gtest.h>

#include "Game/Battle/BattleSceneTestSupport.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Items/AccessoryItem.h"
#include "Game/Story/Tutorial/TutorialPointer.h"
#include "PlatformBindings/Core/LayerBindings.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace
{
using Game::Story::SpecialMeterLesson;
using Game::Story::SpecialTapLesson;
using Game::Story::TutorialPointer;
using ScriptRuntime::Ref;

// The input call is registered as a plain function, which cannot reach a fixture member, so the
// faked press is kept in a static.
bool s_SpecialTapDown = false;
bool SpecialTapDown(int32_t)
{
    return s_SpecialTapDown;
}

// Adds to the battle scene what the lessons touch: a gauge with a move, its icon and button, text
// tables, a pooled pointer and a fake mouse press. Tests drive the sequences through RunToEnd and
// read m_Ended to learn whether one has finished.
class SpecialMoveLessonTest : public BattleSceneTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        BattleSceneTest::RegisterMoreTestClasses();
        RegisterCameraClass();
        RegisterGraphicsSettingsClass();
    }
    void SetUp() override
    {
        // The lesson classes are registered under this image, so it is added to the list before
        // the base set-up runs.
        m_MoreImages.push_back("Game.Story.dll");
        BattleSceneTest::SetUp();
        RegisterCameraInternalCalls();
        RegisterLayerInternalCalls();
        RegisterScriptableObjectInternalCalls();
        ScriptRuntime::AddInternalCall("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", &SpecialTapDown);
        // The static outlives a single test, so a press left over from an earlier one is cleared
        // here.
        s_SpecialTapDown = false;
        m_Texts.m_Settings.tables = {"Common", Game::Story::kTutorialSheet};
        // Empty tables are enough, as the tests check no wording.
        m_Texts.AddTable("EN", "Common", "<texts/>");
        m_Texts.AddTable("EN", Game::Story::kTutorialSheet, "<texts/>");
        m_Texts.Install();
        BuildBattleScene();
        m_Battle->m_IsStarted = true;
        m_Gauge = m_FirstGauge;
        m_Gauge->m_ItemId = 0;
        m_Gauge->m_Item = ScriptRuntime::New<Game::Core::AccessoryItem>();
        // With a maximum of 100 the charge reads as a percentage: 100 is full and 99 is not.
        m_Gauge->m_Item->m_MaxCharge = 100;
        m_Gauge->m_IsSetUp = true;
        m_Gauge->m_IconBackground = m_Gauge->gameObject()->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Gauge->m_Button = m_Gauge->gameObject()->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_PointerTemplate = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("TutorialPointer"));
        // The template stays inactive so that FindObjectOfType, which passes over inactive
        // objects, finds only a pointer that a lesson has spawned.
        m_PointerTemplate->SetActive(false);
        m_PointerTemplate->AddComponent<TutorialPointer>();
        Game::Core::ObjectPool::Instance()->CreatePool(m_PointerTemplate, 0);
    }
    void TearDown() override
    {
        // Pointers may be back in the pool or still on show, so both places are emptied before the
        // template and the scene go.
        for (const Ref<NuvroEngine::GameObject>& copy : Game::Core::ObjectPool::Instance()->FreeObjects("TutorialPointer"))
            NuvroEngine::Object::DestroyImmediate(copy.Get());
        if (Ref<TutorialPointer> shown = Pointer())
            NuvroEngine::Object::DestroyImmediate(shown->gameObject().Get());
        NuvroEngine::Object::DestroyImmediate(m_PointerTemplate.Get());
        m_PointerTemplate = nullptr;
        m_Gauge = nullptr;
        BattleSceneTest::TearDown();
    }
    static Ref<TutorialPointer> Pointer() { return NuvroEngine::Object::FindObjectOfType<TutorialPointer>(); }
    // Each frame lasts 0.02 seconds, so 25 frames make up the meter lesson's fixed wait of 0.5
    // seconds.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Loop.Frame(0.02);
    }
    // The press lasts for one frame and a frame without it follows, so one call makes one tap.
    void Tap()
    {
        s_SpecialTapDown = true;
        m_Loop.Frame(0.02);
        s_SpecialTapDown = false;
        m_Loop.Frame(0.02);
    }
    // Yielding the lesson's routine suspends this one until the inner routine is done, so the flag
    // is set only after the lesson's last step.
    ScriptRuntime::IEnumerator RunToEnd(ScriptRuntime::IEnumerator routine)
    {
        co_yield routine;
        m_Ended = true;
    }

    Game::Core::TestLocalizationHost m_Texts;
    Ref<Game::Battle::AccessoryGauge> m_Gauge;
    Ref<NuvroEngine::GameObject> m_PointerTemplate;
    bool m_Ended = false;
};

TEST_F(SpecialMoveLessonTest, EachLessonStartsOnlyInItsSituation)
{
    const struct
    {
        const char* what;
        bool started, paused;
        int32_t move;
        float charge;
        // The expected results for the two lessons. Each row after the first changes one input of
        // the full, running battle, so a wrong answer points to the condition behind it.
        bool meter, tap;
    } cases[] = {
        {"full, running", true, false, 0, 100, true, true},
        {"not yet full", true, false, 0, 99, true, false},
        {"paused", true, true, 0, 100, true, false},
        {"no special move", true, false, -1, 100, false, false},
        {"not begun", false, false, 0, 100, false, false},
    };
    for (const auto& c : cases)
    {
        m_Battle->m_IsStarted = c.started;
        m_Battle->m_IsPaused = c.paused;
        m_Gauge->m_ItemId = c.move;
        m_Gauge->m_Charge = c.charge;
        EXPECT_EQ(c.meter, SpecialMeterLesson::IsSituation()) << c.what;
        EXPECT_EQ(c.tap, SpecialTapLesson::IsSituation()) << c.what;
    }
}

TEST_F(SpecialMoveLessonTest, TheMeterLessonPausesFirstAndResumesAfterTheNextTap)
{
    // Both ways of waiting run in the same scene, so the flag and the gauge are reset at the start
    // of each round and the pointer is destroyed at its end.
    for (bool waitForShown : {true, false})
    {
        m_Ended = false;
        m_Gauge->m_Shown = false;
        m_Battle->StartCoroutine(RunToEnd(SpecialMeterLesson::RunSequence(waitForShown)));
        // The gauge is not shown yet, so these frames must bring the pause but no pointer.
        Frames(3);
        EXPECT_TRUE(m_Battle->IsPaused());
        EXPECT_EQ(nullptr, Pointer()) << "the pointer waits for the panel";
        m_Gauge->m_Shown = true;
        Frames(2);
        ASSERT_NE(nullptr, Pointer());
        if (!waitForShown)
        {
            // The tap and the three frames after it cover five frames, or 0.1 seconds, well inside
            // the 0.5-second wait. The 25 frames that follow carry the lesson past it.
            Tap();
            Frames(3);
            EXPECT_FALSE(m_Ended) << "a tap inside the fixed wait does not count";
            Frames(25);
        }
        Frames(3);
        Tap();
        Frames(2);
        EXPECT_TRUE(m_Ended) << (waitForShown ? "after the show" : "after the fixed wait");
        EXPECT_FALSE(m_Battle->IsPaused());
        // Without this the next round would find the old pointer while it expects none.
        NuvroEngine::Object::DestroyImmediate(Pointer()->gameObject().Get());
    }
}

TEST_F(SpecialMoveLessonTest, TheTapLessonFiresTheMoveOnTheButtonAndLeavesTheBattlePaused)
{
    m_Gauge->m_Charge = 100;
    m_Battle->StartCoroutine(RunToEnd(SpecialTapLesson::RunSequence()));
    Frames(2);
    EXPECT_TRUE(m_Battle->IsPaused());
    ASSERT_NE(nullptr, Pointer());
    // This tap would end the meter lesson; here it must leave the move unfired.
    Tap();
    EXPECT_FALSE(m_Gauge->IsActive()) << "only the button fires it";
    // The click is raised on the button's own event, with no touch or hit test involved.
    m_Gauge->m_Button->Item().OnClick.Raise();
    Frames(2);
    EXPECT_TRUE(m_Ended);
    EXPECT_TRUE(m_Gauge->IsActive());
    EXPECT_TRUE(m_Battle->IsPaused());
}
} // namespace
