// The district map from its load through the hub button's caption hint and the hub button's
// pointer lesson, on one run of the player's input timeline each for a player without and
// with a figure of value 5. The scene loads, the hint waits for the load's end and for the
// first active-scene change, and the pointer lesson waits for the hint's key; a press of
// the hub button loads the hub. Without a strong figure the three captions are tapped
// through and the lesson follows at once; with one the hint labels the button, whose press
// ends it while the hub loads, so the lesson waits for the player's return to the map. At
// the end the hint's keys and the lesson's part are saved and the map is given back.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Classes/InputTimeline.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Items/TraitItem.h"
#include "Game/Story/Tutorial/HubButtonHints.h"
#include "Game/Story/Tutorial/HubButtonLessons.h"
#include "Game/Story/Tutorial/TutorialHubManagerTestFixture.h"
#include "Game/Story/Tutorial/TutorialStepBehaviour.h"
#include "Game/Story/Tutorial/TutorialTimelineTestSupport.h"
#include "Platform/ScriptRuntime/InternalCalls.h"

namespace
{
using namespace TutorialOverlayTestFixture;
using Game::FrontEnd::RecordingSceneLoader;
using Game::Story::HubButtonCaptionHint;
using Game::Story::HubButtonPointerLesson;
using Game::Story::HubButtonSceneHint;

constexpr const char* kCaptionHintKey = "HubButtonCaptionHint";
// A key the hub adds and one the map adds on the player's return, after each of which the
// manager checks its steps again.
constexpr const char* kHubKey = "HubOpened";
constexpr const char* kReturnKey = "MapReturned";
constexpr float kMapScreenHeight = 720.0f;

std::map<int32_t, std::string> s_MapTimelineScenes;
ScriptRuntime::Object* MapTimelineSceneName(int32_t handle)
{
    return System::String::New(s_MapTimelineScenes[handle]).DetachFloating();
}

using Game::Story::TutorialTimelineTestSupport::Tap;
using Game::Story::TutorialTimelineTestSupport::TapTimelineOf;

class HubButtonTimelineTest : public TutorialHubManagerTest
{
protected:
    void SetUp() override
    {
        TutorialHubManagerTest::SetUp();
        ScriptRuntime::AddInternalCall("NuvroEngine.SceneManagement.Scene::GetNameInternal", &MapTimelineSceneName);
        s_MapTimelineScenes.clear();
        TutorialStepBehaviour::ResetStatics();
        // The player owns a loadout item, which the caption hint looks for.
        m_Item = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::LoadoutItem>();
        Player()->Inventory->Add(ScriptRuntime::New<Game::Figures::ItemStack>(m_Item, 1));
        // The hub button's press loads the hub.
        HubButton()->Item().OnClick.Add([] { RecordingSceneLoader::BeginLoad(); });
    }
    void TearDown() override
    {
        TutorialStepBehaviour::ResetStatics();
        s_MapTimelineScenes.clear();
        if (m_Item != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Item.Get(), true);
        m_Item = nullptr;
        m_Lesson = nullptr;
        TutorialHubManagerTest::TearDown();
    }

    Ref<Sprite2DToolkit::UIItemComponent> HubButton() { return m_Hud->secondaryButton->GetComponent<Sprite2DToolkit::UIItemComponent>(); }
    static int PartSaved(const char* key) { return Game::Figures::SaveSystem::GetInt(std::string(key) + Game::Story::kTutorialCompletionSuffix); }

    // The map's scene as it loads: the loader busy, the caption hint made with the scene and
    // the pointer lesson, needing the hint's last key, as the manager's only step in the
    // map; the manager knows no scene yet.
    void LoadMap()
    {
        RecordingSceneLoader::BeginLoad();
        GameObjectRef holder = Made("captionHint");
        holder->SetActive(false);
        holder->AddComponent<HubButtonCaptionHint>()->UnlockKey = System::String::New(kCaptionHintKey);
        holder->SetActive(true);
        m_Lesson = NuvroEngine::ScriptableObject::CreateInstance<HubButtonPointerLesson>();
        m_Lesson->Id = System::String::New("HubButtonPointer");
        m_Lesson->set_name(m_Lesson->Id);
        m_Lesson->Scenes->Add(System::String::New("Map"));
        m_Lesson->RequiredUnlocks = ScriptRuntime::NewArray<Ref<System::String>>(1);
        (*m_Lesson->RequiredUnlocks)[0] = System::String::New(HubButtonCaptionHint::kDoneKey);
        m_Steps.push_back(m_Lesson);
        Ref<Game::Story::TutorialManager::StepArray> steps = ScriptRuntime::NewArray<Ref<Game::Story::TutorialStep>>(1);
        (*steps)[0] = m_Lesson;
        m_Manager->Steps = steps;
    }
    // The active scene changes to the named one, as the engine announces it.
    void ChangeScene(const std::string& name)
    {
        const int32_t handle = static_cast<int32_t>(s_MapTimelineScenes.size()) + 1;
        s_MapTimelineScenes[handle] = name;
        NuvroEngine::SceneManagement::Scene next;
        next.m_Handle = handle;
        m_Manager->OnActiveSceneChanged(NuvroEngine::SceneManagement::Scene{}, next);
    }

    // The map as the player sees it, in one line: frozen or free, what the overlay or the
    // pointer shows, and whether the hub button takes a press.
    std::string State()
    {
        std::string shown = "nothing";
        if (m_Overlay->caption != nullptr)
            shown = "caption " + m_Overlay->caption->Text->text()->ToUtf8();
        else if (!m_Overlay->Labels().empty())
            shown = "label";
        else if (LastPointer() != nullptr && IsShowing(LastPointer()))
            shown = "pointer " + LastText();
        return std::string(MapLocked() ? "frozen" : "free") + ", " + shown + ", button " + (HubButton()->enabled() ? "on" : "off");
    }

    struct SceneMoment
    {
        double at;
        std::function<void()> action;
    };
    // Plays the timeline and the scene's moments frame by frame (0.02 s) up to the end time,
    // noting the state after each touch; a touch that begins is the frame's tap, one that
    // ends on the hub button is its click (none while the button's behaviour is off).
    std::vector<std::string> Play(const std::string& text, std::vector<SceneMoment> moments, double end)
    {
        InputTimeline timeline;
        std::string error;
        EXPECT_TRUE(ParseInputTimeline(text.data(), text.size(), timeline, error)) << error;
        TimelineCursor cursor(timeline);
        std::vector<std::string> states;
        size_t next = 0;
        int frame = 0;
        for (double now = 0.0; now < end; now = ++frame * 0.02)
        {
            while (next < moments.size() && moments[next].at <= now + 1e-9)
                moments[next++].action();
            bool began = false;
            bool ended = false;
            while (const TimelineEvent* event = cursor.NextDue(now + 1e-9))
            {
                if (event->type != TimelineEventType::kTouch)
                    continue;
                if (event->phase == TimelineTouchPhase::kBegan)
                    began = true;
                else if (event->phase == TimelineTouchPhase::kEnded)
                {
                    ended = true;
                    m_Clicks.push_back(Release(static_cast<float>(event->x), kMapScreenHeight - static_cast<float>(event->y)));
                }
            }
            s_HubTapDown = began;
            m_Loop.Frame(0.02);
            s_HubTapDown = false;
            if (ended)
                states.push_back(State());
        }
        return states;
    }
    // The timeline's point of a point on the scaling camera's layer, which the screen shows
    // at (10 p.x + 100, 10 p.y + 50) from its lower left.
    static std::pair<int, int> TouchPoint(Vector3 world)
    {
        return {static_cast<int>(std::lround(world.x * 10 + 100)), static_cast<int>(std::lround(kMapScreenHeight - (world.y * 10 + 50)))};
    }
    std::string Release(float x, float y)
    {
        const Vector3 at = m_Hud->secondaryButton->transform()->position();
        if (std::fabs(at.x * 10 + 100 - x) > 3.0f || std::fabs(at.y * 10 + 50 - y) > 3.0f)
            return "(nothing)";
        if (!HubButton()->enabled())
            return "(off) hub button";
        HubButton()->Item().SimulateClick();
        return "hub button";
    }

    Ref<Game::Items::LoadoutItem> m_Item;
    Ref<HubButtonPointerLesson> m_Lesson;
    std::vector<std::string> m_Clicks;
};

const std::pair<int, int> kBesideTheButton{600, 300};

TEST_F(HubButtonTimelineTest, WithoutAStrongFigureTheCaptionsAreTappedThroughAndThePointerLessonFollows)
{
    GiveFigure(4);
    const auto hubButton = TouchPoint(Vector3{4, 6, 0});
    LoadMap();
    const std::vector<std::string> states = Play(TapTimelineOf({
                                                     {0.05, kBesideTheButton}, // the map still loads: nothing to tap
                                                     {0.60, kBesideTheButton}, // B1
                                                     {0.90, kBesideTheButton}, // B3
                                                     {1.20, kBesideTheButton}, // B4: the map given back, the lesson starts
                                                     {1.80, kBesideTheButton}, // beside the button
                                                     {2.00, hubButton},
                                                 }),
                                                 {
                                                     {0.10, [this] { ChangeScene("Map"); }},
                                                     {0.20, [] { RecordingSceneLoader::FinishLoad(); }},
                                                 },
                                                 2.6);

    EXPECT_EQ((std::vector<std::string>{"(nothing)", "(nothing)", "(nothing)", "(nothing)", "(nothing)", "hub button"}), m_Clicks);
    EXPECT_EQ((std::vector<std::string>{
                  "free, nothing, button on",
                  "frozen, caption text B3, button on",
                  "frozen, caption text B4, button on",
                  "frozen, pointer text A1, button on", // the hint gave the map back, the lesson froze it again
                  "frozen, pointer text A1, button on",
                  "free, nothing, button on",
              }),
              states);
    EXPECT_TRUE(Player()->IsUnlocked(HubButtonCaptionHint::kDoneKey));
    EXPECT_TRUE(Player()->IsUnlocked(kCaptionHintKey));
    EXPECT_FALSE(Player()->IsUnlocked(HubButtonSceneHint::kPressedKey));
    EXPECT_EQ(1, PartSaved(HubButtonPointerLesson::kPartKey));
    EXPECT_TRUE(m_Lesson->IsCompleted());
    EXPECT_EQ(nullptr, m_Manager->get_CurrentStep().Get());
    EXPECT_EQ(AllSwitches(true), Switches());
    EXPECT_EQ(nullptr, TutorialStepBehaviour::get_Active());
    EXPECT_TRUE(Player()->get_SaveEnabled());
}

TEST_F(HubButtonTimelineTest, WithAStrongFigureTheLabelledButtonLoadsTheHubAndThePointerLessonWaitsForTheMap)
{
    GiveFigure(5);
    const auto hubButton = TouchPoint(Vector3{4, 6, 0});
    LoadMap();
    bool startedWhileLoading = true;
    std::string beforePress;
    const std::vector<std::string> states = Play(TapTimelineOf({
                                                     {0.60, kBesideTheButton}, // B1: the label at the button
                                                     {0.90, kBesideTheButton}, // no caption left to tap
                                                     {1.00, hubButton},  // loads the hub: the hint ends
                                                     {2.20, hubButton},  // back on the map, at the lesson's pointer
                                                 }),
                                                 {
                                                     {0.10, [this] { ChangeScene("Map"); }},
                                                     {0.20, [] { RecordingSceneLoader::FinishLoad(); }},
                                                     {1.10, [&] { startedWhileLoading = m_Manager->get_CurrentStep() != nullptr; }},
                                                     {1.20, [this] { ChangeScene("LoadoutHub"); }},
                                                     {1.30, [] { RecordingSceneLoader::FinishLoad(); }},
                                                     {1.40, [] { Player()->AddUnlock(kHubKey); }},
                                                     {1.50, [] { RecordingSceneLoader::BeginLoad(); }},
                                                     {1.60, [this] { ChangeScene("Map"); }},
                                                     {1.70, [] { RecordingSceneLoader::FinishLoad(); }},
                                                     {1.80, [] { Player()->AddUnlock(kReturnKey); }},
                                                     {2.10, [&] { beforePress = State(); }},
                                                 },
                                                 2.8);

    EXPECT_EQ((std::vector<std::string>{"(nothing)", "(nothing)", "hub button", "hub button"}), m_Clicks);
    EXPECT_EQ((std::vector<std::string>{
                  "frozen, label, button on",
                  "frozen, label, button on",
                  "free, nothing, button on",
                  "free, nothing, button on",
              }),
              states);
    EXPECT_FALSE(startedWhileLoading) << "no step starts while the hub loads";
    EXPECT_EQ("frozen, pointer text A1, button on", beforePress) << "the lesson on the map again";
    EXPECT_TRUE(Player()->IsUnlocked(HubButtonCaptionHint::kDoneKey));
    EXPECT_TRUE(Player()->IsUnlocked(kCaptionHintKey));
    EXPECT_EQ(1, PartSaved(HubButtonPointerLesson::kPartKey));
    EXPECT_TRUE(m_Lesson->IsCompleted());
    EXPECT_EQ(nullptr, m_Manager->get_CurrentStep().Get());
    EXPECT_EQ(AllSwitches(true), Switches());
    EXPECT_TRUE(m_Overlay->Labels().empty());
}
} // namespace
