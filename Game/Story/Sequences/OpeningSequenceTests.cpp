// A new game's opening on the real player loop, driven by taps at set frames: the two
// videos with their skip prompt, the battle scene and the next scene loaded additively
// with their activation held to 0.9, the cover's fades, the scripted battle, the wait for
// the next scene's screen, the avatar's missions and the final load; the skip flag's
// short way, the subtitles by language, the rotation rules on the phone, the battle's
// set-up and the movie player's fallback.

#include "Game/Story/Sequences/OpeningSequence.h"

#include <gtest/gtest.h>

#include "Game/Battle/BattleManager.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/Story/Sequences/SequenceTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/UI/Image.h"

namespace
{
using Game::Story::OpeningSequence;
using ScriptRuntime::Ref;

// Each test sets its inputs first (saved keys, taps, platform, skip flag), then calls MakeScene()
// and steps frames. Scene loads do not move by themselves: the test raises their progress and ends
// them with Finish(), and it also raises the battle's result and the screen's completion. What the
// opening did is read back from the logged device calls, the cover's colour, the player data and
// the recorded final load.
class OpeningSequenceTest : public SequenceSceneTest
{
protected:
    void SetUp() override
    {
        // A name's position is the number in its level file: the battle scene at index 2 is
        // "level2" and AvatarChoice at index 3 is "level3". BattleLoad() and NextLoad() search for
        // those two, so moving an entry here breaks them.
        m_SceneNames = {"Loading", "DistrictMap", OpeningSequence::kBattleScene, "AvatarChoice", "Harbour"};
        SequenceSceneTest::SetUp();
        RecordSceneLoads();
        m_Tuning.defaultMapSceneName = "DistrictMap";
        // The renderer hands out one material, whose colour calls all end in m_Cover. The property
        // id is the same for every name and the colour fakes ignore it, so whichever colour
        // property a fade writes, its alpha can be read from m_Cover.
        m_Fakes->Add<ScriptRuntime::Object*(ScriptRuntime::Object*)>("NuvroEngine.Renderer::GetMaterial()",
                                                                      [this](ScriptRuntime::Object*) { return m_CoverMaterial.Get(); });
        m_Fakes->Add<int32_t(Ref<System::String>)>("NuvroEngine.Shader::PropertyToID(System.String)", [](Ref<System::String>) { return 1; });
        m_Fakes->Add<void(ScriptRuntime::Object*, int32_t, const ColorRGBAf*)>("NuvroEngine.Material::SetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                                                                [this](ScriptRuntime::Object*, int32_t, const ColorRGBAf* color) { m_Cover = *color; });
        m_Fakes->Add<void(ScriptRuntime::Object*, int32_t, ColorRGBAf*)>("NuvroEngine.Material::GetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                                                          [this](ScriptRuntime::Object*, int32_t, ColorRGBAf* color) { *color = m_Cover; });
        // Every resource load answers null, so nothing in these tests can rest on a loaded asset.
        m_Fakes->Add<ScriptRuntime::Object*(ScriptRuntime::Object*, ScriptRuntime::Object*)>("NuvroEngine.Resources::Load",
                                                                                              [](ScriptRuntime::Object*, ScriptRuntime::Object*) -> ScriptRuntime::Object* { return nullptr; })
            .Static();
        m_CoverMaterial = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
        // The start-up scene made the tween driver before the opening runs.
        Tweening::TweenHost::EnsureDriver();
        // The tests run in EN unless they change the stored language; the subtitles test switches
        // to FR, so both languages get the same two empty tables.
        m_Host.AddTable("EN", "Common", "<texts/>");
        m_Host.AddTable("EN", "Battle", "<texts/>");
        m_Host.AddTable("FR", "Common", "<texts/>");
        m_Host.AddTable("FR", "Battle", "<texts/>");
        m_Host.m_Stored = "EN";
        m_Host.Install();
        // The current battle set-up is static, so it is reset here and again in TearDown() to keep
        // one test's battle out of the next.
        Game::Battle::BattleManager::ResetStatics();
        RegisterScriptableObjectInternalCalls();
        // These are the ids that MakeScene() puts in the two teams; the set-up test later looks up
        // each new figure's definition by them.
        for (int32_t id : {11, 12, 13, 21, 22})
            m_Figures.figures.push_back(m_Definitions.Definition(id));
    }
    void TearDown() override
    {
        // The fixture's references are let go before the base class tears down the engine they
        // belong to.
        m_Opening = nullptr;
        m_SkipButton = nullptr;
        m_SkipGraphic = nullptr;
        m_Subtitles = nullptr;
        m_CoverMaterial = nullptr;
        m_Figures.figures.clear();
        m_Definitions.Clear();
        Game::Battle::BattleManager::ResetStatics();
        SequenceSceneTest::TearDown();
        // Clears the static service's host before m_Host, a member of this fixture, is destroyed.
        Game::Core::LocalizationService::SetHost(nullptr);
    }

    // The opening scene, woken once its fields are set; the avatar missions: avatar 2
    // starts 301 and 302, avatar 4 starts 401.
    void MakeScene()
    {
        Ref<NuvroEngine::Video::VideoPlayer> player = MakeVideoPlayer();
        Ref<NuvroEngine::GameObject> holder = Make("opening", false);
        m_Opening = holder->AddComponent<OpeningSequence>();
        m_Opening->firstVideo = System::String::New("Opening1.webm");
        m_Opening->secondVideo = System::String::New("Opening2.webm");
        m_Opening->nextScene = System::String::New("AvatarChoice");
        m_Opening->videoPlayer = player;
        m_Opening->coverRenderer = NuvroEngine::NewFakeEngineObject<NuvroEngine::Renderer>();
        m_SkipRoot = Make("skipRoot", false);
        m_Opening->skipRoot = m_SkipRoot;
        m_SkipButton = Make("skipButton")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Opening->skipButton = m_SkipButton;
        // The graphic's colour is all the opening touches.
        m_SkipGraphic = NuvroEngine::NewFakeEngineObject<NuvroEngine::UI::Image>();
        m_Opening->skipGraphic = m_SkipGraphic;
        m_Subtitles = Make("subtitles", false)->AddComponent<Game::Map::SubtitlePanel>();
        m_Opening->subtitlePanel = m_Subtitles;
        m_Opening->firstSubtitles = ScriptRuntime::New<Game::Map::SubtitlePanel::LineList>();
        // The subtitles test compares the panel's playing list with this very list object, not
        // with its text.
        m_Opening->firstSubtitles->Add(ScriptRuntime::New<Game::Map::SubtitleLine>());
        m_Opening->secondSubtitles = ScriptRuntime::New<Game::Map::SubtitlePanel::LineList>();
        m_Opening->teamListA = ScriptRuntime::New<Game::Story::OpeningTeam>();
        // The teams differ in length and share no id, so a swapped side shows at once: this one
        // must come out second in the battle's set-up, the pair 21 and 22 first.
        for (int32_t id : {11, 12, 13})
            m_Opening->teamListA->figureIds->Add(id);
        m_Opening->teamListB = ScriptRuntime::New<Game::Story::OpeningTeam>();
        for (int32_t id : {21, 22})
            m_Opening->teamListB->figureIds->Add(id);
        for (const auto& [avatar, missions] : std::vector<std::pair<int32_t, std::vector<int32_t>>>{{2, {301, 302}}, {4, {401}}})
        {
            Ref<Game::Story::OpeningAvatarMissions> record = ScriptRuntime::New<Game::Story::OpeningAvatarMissions>();
            record->avatar = avatar;
            for (int32_t id : missions)
                record->missionIds->Add(id);
            // The list of avatar missions exists as soon as the component is added, unlike the
            // subtitle lists and the teams, which are made above.
            m_Opening->avatarMissions->Add(record);
        }
        // Tests that loop over cases call MakeScene() again in one fixture, so the cover is made
        // opaque here and not only by the member's initial value.
        m_Cover = ColorRGBAf(0, 0, 0, 1);
        // Fields may still change until the next step: the set-up test assigns battleText after
        // this call and finds it in the finished battle set-up.
        holder->SetActive(true);
    }
    SceneLoadFlowSupport::SteppedSceneLoad* LoadOf(const std::string& levelFile)
    {
        // Takes the first match in the order the loads began. The result is null until such a load
        // begins, which the tests use both to wait for a load and to prove that none has started.
        for (SceneLoadFlowSupport::SteppedSceneLoad* load : SceneLoadFlowSupport::s_Loads)
            if (load->levelFile == levelFile)
                return load;
        return nullptr;
    }
    // The stepped loads of the battle scene (level2) and of the next scene (level3).
    SceneLoadFlowSupport::SteppedSceneLoad* BattleLoad() { return LoadOf("level2"); }
    SceneLoadFlowSupport::SteppedSceneLoad* NextLoad() { return LoadOf("level3"); }
    // The end of a load: the operation is done and its scene is loaded.
    void Finish(SceneLoadFlowSupport::SteppedSceneLoad* load)
    {
        // Ending a load takes both halves, the operation's own state and the loaded state of its
        // scene. The load must not be null, so tests wait for it first. Any load other than the
        // battle's counts as the next scene's.
        load->progress = 1.0f;
        load->done = true;
        const char* scene = load == BattleLoad() ? OpeningSequence::kBattleScene : "AvatarChoice";
        if (RuntimeScene* loaded = m_SceneManager->GetSceneByName(core::string(scene, kMemString)))
            loaded->SetLoadState(kSceneLoaded);
    }
    // Runs until the first video plays.
    void RunToFirstVideo() { ASSERT_GE(StepUntilTrue([this] { return CountCalls("play") + static_cast<int>(m_Movies.size()) >= 1; }), 0); }
    // The battle's scene: a battle manager appears; it ends when the test says.
    Ref<Game::Battle::BattleManager> StartBattle()
    {
        Ref<Game::Battle::BattleManager> battle = Make("battle")->AddComponent<Game::Battle::BattleManager>();
        return battle;
    }
    bool UnlockedKey(const char* key) { return Game::Figures::PlayerData::Instance()->IsUnlocked(key); }
    std::vector<int32_t> StartedMissions()
    {
        std::vector<int32_t> ids;
        const auto& entries = Game::Figures::PlayerData::Instance()->get_ActiveMissions();
        for (int32_t i = 0; i < entries->Count(); ++i)
            ids.push_back((*entries)[i]->Id);
        return ids;
    }
    // Counts only loads that reach the recorder, which here means the final scene. The two
    // additive loads are kept in s_Loads instead, so this is still 0 after both have finished.
    int Loads() const { return static_cast<int>(m_Recorder->Count()); }
    // The whole opening from the end of the first video to the final load; the video
    // ends by itself when no skip is given.
    void RunFromFirstVideoToTheEnd()
    {
        // The first video must already be playing. From here each wait ends on something the
        // opening does, and the test then supplies the next outside event: load progress, battle
        // result, end of video, screen completion.
        EndVideo();
        ASSERT_GE(StepUntilTrue([this] { return BattleLoad() != nullptr; }), 0);
        // 0.9 is kActivationProgress, where a load with its activation held comes to rest. The
        // opening answers by allowing activation, and only after that may Finish() take the load
        // to 1.
        BattleLoad()->progress = 0.9f;
        ASSERT_GE(StepUntilTrue([this] { return BattleLoad()->allowed; }), 0);
        Finish(BattleLoad());
        StepFrames(2);
        Ref<Game::Battle::BattleManager> battle = StartBattle();
        // The scripted mark shows that the opening has found this battle. The result is raised
        // only afterwards, when the opening is there to hear it.
        ASSERT_GE(StepUntilTrue([&battle] { return battle->IsScriptedBattle(); }), 0);
        StepFrames(3);
        battle->m_ResultPublished.Invoke();
        ASSERT_GE(StepUntilTrue([this] { return CountCalls("play") + static_cast<int>(m_Movies.size()) >= 2; }), 0);
        ASSERT_NE(nullptr, NextLoad());
        EndVideo();
        ASSERT_GE(StepUntilTrue([this] { return NextLoad()->allowed; }), 0);
        Finish(NextLoad());
        // One handler means the opening now listens for the screen. Raising the completion before
        // this point would reach nobody, and the wait for the final load would fail.
        ASSERT_GE(StepUntilTrue([] { return Game::FrontEnd::ScreenFlowHub::CompletedHandlerCount() == 1; }), 0);
        Game::FrontEnd::ScreenFlowHub::RaiseCompleted();
        ASSERT_GE(StepUntilTrue([this] { return Loads() > 0; }), 0);
    }

    Game::Core::TestLocalizationHost m_Host;
    Game::Figures::TestFigures m_Definitions;
    Game::Figures::TestPlayerDataSources m_Figures;
    Ref<OpeningSequence> m_Opening;
    Ref<NuvroEngine::GameObject> m_SkipRoot;
    Ref<Sprite2DToolkit::UIItemComponent> m_SkipButton;
    Ref<NuvroEngine::UI::Graphic> m_SkipGraphic;
    Ref<Game::Map::SubtitlePanel> m_Subtitles;
    Ref<NuvroEngine::Material> m_CoverMaterial;
    // The one colour that the material fakes read and write: alpha 1 hides the scene, alpha 0
    // shows it.
    ColorRGBAf m_Cover = ColorRGBAf(0, 0, 0, 1);
};

// Walks the full path once and checks at each stage both what has happened and what must not have
// happened yet. Durations are differences of m_Frame times kFrame, taken from the frame of the
// event that starts each phase.
TEST_F(OpeningSequenceTest, ATimelineOfTapsDrivesTheOpeningToItsFinalLoad)
{
    Game::Figures::SaveSystem::SetString(Game::Map::MapAvatar::kSavedKey, "2");
    // A tap during the wait before the first video, one during it (the prompt), then the
    // skip button's own click.
    TapAt(5);
    // Tap frames are absolute, so taps can be planned before the scene exists.
    TapAt(40);
    MakeScene();
    RunToFirstVideo();
    EXPECT_NEAR(0.25, Seconds(), 0.05) << "the first video after a quarter of a second";
    EXPECT_EQ("url /bundle/StreamingAssets/Opening1.webm", m_DeviceCalls[IndexOfCall("url")]);
    ASSERT_NE(nullptr, BattleLoad()) << "the battle scene loads behind the first video";
    EXPECT_FALSE(BattleLoad()->allowed) << "its activation is held";
    // 0 is the low loading priority used behind the videos; 2, checked at the end of this test, is
    // the normal one.
    EXPECT_EQ(1, CountCalls("loadPriority 0"));
    EXPECT_TRUE(m_SkipRoot->activeSelf());
    ASSERT_GE(StepUntilTrue([this] { return m_SkipButton->Item().Enabled(); }), 0);
    // The time runs from the tap at frame 40. Had the tap at frame 5 opened the prompt, the button
    // would have worked much earlier.
    EXPECT_NEAR(40 * kFrame + OpeningSequence::kPromptFadeTime, Seconds(), 0.05) << "the button works once faded in";
    m_SkipButton->Item().SimulateClick();
    Step();
    EXPECT_EQ(1, CountCalls("stop")) << "the button skips the video";
    EXPECT_FALSE(m_SkipRoot->activeSelf());
    EXPECT_FALSE(VideoShown());

    ASSERT_GE(StepUntilTrue([this] { return BattleLoad() != nullptr; }), 0);
    // The video is over and the load has begun, but its progress is still below 0.9, so the seen
    // key has to stay unset through these frames.
    StepFrames(5);
    EXPECT_FALSE(UnlockedKey(OpeningSequence::kVideoSeenKey)) << "only once the battle scene may activate";
    BattleLoad()->progress = 0.9f;
    ASSERT_GE(StepUntilTrue([this] { return BattleLoad()->allowed; }), 0);
    EXPECT_TRUE(UnlockedKey(OpeningSequence::kVideoSeenKey));
    Finish(BattleLoad());
    // MakeScene() leaves the reveal, after-battle and cover times alone, so the 1, 3.5 + 1 and 2.5
    // seconds checked in this test are the component's own defaults.
    const int revealStart = m_Frame;
    ASSERT_GE(StepUntilTrue([this] { return m_Cover.a <= 0.0f; }), 0);
    EXPECT_NEAR(1.0, (m_Frame - revealStart) * kFrame, 0.05) << "the cover reveals the battle over a second";
    StepFrames(30);
    // The battle manager appears well after the cover has gone; the opening has to keep looking
    // for it, and one step is then enough to find and mark it.
    Ref<Game::Battle::BattleManager> battle = StartBattle();
    Step();
    EXPECT_TRUE(battle->IsScriptedBattle());
    StepFrames(10);
    EXPECT_EQ(nullptr, NextLoad()) << "the next scene waits for the battle's end";
    battle->m_ResultPublished.Invoke();
    const int ended = m_Frame;
    ASSERT_GE(StepUntilTrue([this] { return CountCalls("play") == 2; }), 0);
    EXPECT_NEAR(3.5 + 1.0, (m_Frame - ended) * kFrame, 0.1) << "the after-battle wait and the cover coming in";
    EXPECT_FLOAT_EQ(1.0f, m_Cover.a);
    EXPECT_EQ("url /bundle/StreamingAssets/Opening2.webm", m_DeviceCalls[NthCall("url", 2)]);
    ASSERT_NE(nullptr, NextLoad()) << "the next scene loads behind the second video";
    EXPECT_FALSE(NextLoad()->allowed);
    EXPECT_TRUE(VideoShown());
    EXPECT_TRUE(m_SkipButton->gameObject()->activeSelf());

    EndVideo();
    ASSERT_GE(StepUntilTrue([this] { return NextLoad()->allowed; }), 0);
    EXPECT_TRUE(VideoShown()) << "the player stays until the next scene is in";
    Finish(NextLoad());
    ASSERT_GE(StepUntilTrue([this] { return !VideoShown(); }), 0);
    // The clock for the last fade starts when the video disappears, not when the next scene
    // finishes loading.
    const int uncover = m_Frame;
    ASSERT_GE(StepUntilTrue([this] { return m_Cover.a <= 0.0f; }), 0);
    EXPECT_NEAR(2.5, (m_Frame - uncover) * kFrame, 0.05);
    StepFrames(30);
    EXPECT_TRUE(StartedMissions().empty()) << "missions wait for the next scene's screen";
    EXPECT_EQ(0, Loads());
    // Read just before the completion is raised, so the difference covers a single step: missions
    // 301 and 302 both start, yet the count goes up by one.
    const int savesBefore = m_Saves.saveCount;
    Game::FrontEnd::ScreenFlowHub::RaiseCompleted();
    Step();
    EXPECT_EQ((std::vector<int32_t>{301, 302}), StartedMissions()) << "the avatar's missions in order";
    EXPECT_EQ(savesBefore + 1, m_Saves.saveCount) << "saved with the last only";
    // The hub is static and outlives the scene, so a handler left on it would later call into an
    // opening that is gone.
    EXPECT_EQ(0u, Game::FrontEnd::ScreenFlowHub::CompletedHandlerCount());
    const int handedOver = m_Frame;
    ASSERT_GE(StepUntilTrue([this] { return Loads() > 0; }), 0);
    EXPECT_NEAR(0.5, (m_Frame - handedOver) * kFrame, 0.05);
    EXPECT_TRUE(UnlockedKey(OpeningSequence::kOpeningDoneKey));
    // No last scene is saved in this test, so the name comes from the tuning's default map scene;
    // the skip flag's test saves "Harbour" and gets that instead.
    const Game::FrontEnd::SceneLoadRequest& load = m_Recorder->Last();
    EXPECT_EQ("DistrictMap", load.sceneName);
    EXPECT_TRUE(load.showTransition);
    EXPECT_EQ("", load.currentSceneOverride);
    EXPECT_FALSE(load.skipRequiredCheck);

    // The load order: the battle scene, then the next scene; both additive behind the
    // videos, and nothing else loaded.
    ASSERT_EQ(2u, SceneLoadFlowSupport::s_Loads.size());
    EXPECT_EQ("level2", SceneLoadFlowSupport::s_Loads[0]->levelFile);
    EXPECT_EQ("level3", SceneLoadFlowSupport::s_Loads[1]->levelFile);
    // The object is destroyed at once, without waiting for the end of a frame, so the restored
    // priority can be checked with no further step.
    NuvroEngine::Object::DestroyImmediate(m_Opening->gameObject().Get());
    EXPECT_EQ(1, CountCalls("loadPriority 2")) << "normal priority again once the scene goes";
}

TEST_F(OpeningSequenceTest, ASecondTapWhileThePromptShowsDoesNotRestartIt)
{
    MakeScene();
    RunToFirstVideo();
    // Two frames ahead of the present, so the tap is still to come when the run goes on; all times
    // below count from this frame.
    const int first = m_Frame + 2;
    TapAt(first);
    TapAt(first + 60);
    ASSERT_GE(StepUntilTrue([this] { return m_SkipButton->Item().Enabled(); }), 0);
    // The button works from the end of the fade-in until the hold is over: 0.33 + 2.0 = 2.33
    // seconds after the first tap. If the second tap restarted the prompt, this would come 60
    // frames later.
    ASSERT_GE(StepUntilTrue([this] { return !m_SkipButton->Item().Enabled(); }), 0);
    EXPECT_NEAR(0.33 + 2.0, (m_Frame - first) * kFrame, 0.05) << "held from the first tap, the second changes nothing";
    // promptShowing outlasts the button by the fade-out, 2.33 + 0.33 = 2.66 seconds in all. Only
    // once it is false does a tap open the prompt again.
    ASSERT_GE(StepUntilTrue([this] { return !m_Opening->promptShowing; }), 0);
    EXPECT_NEAR(0.33 + 2.0 + 0.33, (m_Frame - first) * kFrame, 0.05);
    EXPECT_NEAR(0.0f, m_SkipGraphic->color().a, 1e-3f);
    EXPECT_EQ(0, CountCalls("stop")) << "taps beside the button skip nothing";
    TapAt(m_Frame + 2);
    StepFrames(3);
    EXPECT_TRUE(m_Opening->promptShowing) << "a tap after it ended shows it again";
}

TEST_F(OpeningSequenceTest, TheSkipFlagRunsOnlyTheHandOver)
{
    // The flag is static and has to be set before the scene wakes; the opening clears it itself,
    // so it cannot skip a later opening.
    Game::Missions::OpeningSkipButton::set_skipRequested(true);
    Game::Figures::SaveSystem::SetString(Game::Map::MapAvatar::kSavedKey, "4");
    Game::Figures::SaveSystem::SetString(Game::Story::SavedScene::kLastSceneKey, "Harbour");
    MakeScene();
    ASSERT_GE(StepUntilTrue([this] { return NextLoad() != nullptr; }), 0);
    EXPECT_FALSE(Game::Missions::OpeningSkipButton::get_skipRequested()) << "cleared";
    // Activation is not held on this path, so the load needs no stop at 0.9 and Finish() can
    // follow directly.
    EXPECT_TRUE(NextLoad()->allowed) << "loaded with activation allowed";
    EXPECT_EQ(nullptr, BattleLoad());
    EXPECT_EQ(0, CountCalls("url"));
    Finish(NextLoad());
    ASSERT_GE(StepUntilTrue([] { return Game::FrontEnd::ScreenFlowHub::CompletedHandlerCount() == 1; }), 0);
    EXPECT_FALSE(VideoShown());
    Game::FrontEnd::ScreenFlowHub::RaiseCompleted();
    // One step covers both the missions and the final load, where the full opening puts half a
    // second between them.
    Step();
    EXPECT_EQ(std::vector<int32_t>{401}, StartedMissions());
    EXPECT_EQ(1, Loads()) << "no pause after the missions' log";
    EXPECT_EQ("Harbour", m_Recorder->Last().sceneName);
    EXPECT_TRUE(UnlockedKey(OpeningSequence::kOpeningDoneKey));
    EXPECT_FALSE(UnlockedKey(OpeningSequence::kVideoSeenKey));
}

TEST_F(OpeningSequenceTest, SubtitlesShowForEveryLanguageButTheOneTheVideosSpeak)
{
    struct Case
    {
        const char* language;
        bool shown;
    };
    for (const Case& c : {Case{"EN", false}, Case{"FR", true}})
    {
        SCOPED_TRACE(c.language);
        m_Host.m_Stored = c.language;
        // SetUp() installed the host with EN stored, so it is installed anew after each change of
        // language and before the scene is made.
        m_Host.Install();
        m_DeviceCalls.clear();
        MakeScene();
        RunToFirstVideo();
        EXPECT_EQ(c.shown, m_Subtitles->gameObject()->activeSelf());
        // The lists are compared by identity; with no subtitles shown, the panel's playing list
        // must still be null.
        EXPECT_EQ(c.shown ? m_Opening->firstSubtitles.Get() : nullptr, m_Subtitles->playing.Get());
        // The old opening goes before the next case makes its own, so two never run side by side.
        NuvroEngine::Object::DestroyImmediate(m_Opening->gameObject().Get());
        Step();
    }
}

TEST_F(OpeningSequenceTest, OnThePhoneLandscapeIsAllowedDuringTheVideoAndAHeldLandscapeIsTurnedBack)
{
    struct Case
    {
        int32_t platform;
        int32_t held;
        bool forced;
    };
    // Platform 8 is the phone these rules are for. Holding it in way 3 or 4, the landscape ones,
    // has to be turned back, while 1 and 2 need nothing. The last case repeats hold 3 on another
    // platform, where no rotation call may appear at all.
    for (const Case& c : {Case{8, 3, true}, Case{8, 4, true}, Case{8, 1, false}, Case{8, 2, false}, Case{11, 3, false}})
    {
        SCOPED_TRACE(std::to_string(c.platform) + " held " + std::to_string(c.held));
        platform = c.platform;
        deviceOrientation = c.held;
        m_DeviceCalls.clear();
        MakeScene();
        RunToFirstVideo();
        if (c.platform == 8)
        {
            EXPECT_EQ(1, CountCalls("allow 4 on")) << "landscape left";
            EXPECT_EQ(1, CountCalls("allow 8 on"));
            EXPECT_EQ(1, CountCalls("orientation 5"));
        }
        else
        {
            EXPECT_EQ(0, CountCalls("allow"));
            EXPECT_EQ(0, CountCalls("orientation"));
        }
        // Starting the video already logged an "orientation 5", so the log is emptied here; the
        // counts and look-ups below then see only what the video's end causes.
        m_DeviceCalls.clear();
        EndVideo();
        // The turn back takes two calls in successive frames, so a single step would not show
        // both.
        StepFrames(3);
        if (c.platform == 8)
        {
            EXPECT_EQ(1, CountCalls("allow 4 off"));
            EXPECT_EQ(1, CountCalls("allow 8 off"));
        }
        EXPECT_EQ(c.forced ? 1 : 0, CountCalls("orientation 1"));
        EXPECT_EQ(c.forced ? 1 : 0, CountCalls("orientation 5"));
        if (c.forced)
        {
            // A logged call ends with its frame number, which is cut off after the last space. If
            // portrait was set in frame 120, automatic rotation has to return in frame 121.
            const std::string portrait = m_DeviceCalls[IndexOfCall("orientation 1")];
            const std::string automatic = m_DeviceCalls[IndexOfCall("orientation 5")];
            EXPECT_EQ(std::stoi(portrait.substr(portrait.rfind(' ') + 1)) + 1, std::stoi(automatic.substr(automatic.rfind(' ') + 1)))
                << "portrait for one frame";
        }
        NuvroEngine::Object::DestroyImmediate(m_Opening->gameObject().Get());
        Step();
    }
}

TEST_F(OpeningSequenceTest, TheBattleSetUpTakesTeamBFirstAndNumbersTheFiguresInOrder)
{
    MakeScene();
    m_Opening->battleText = System::String::New("first fight");
    m_Opening->battleNumber = 7;
    RunToFirstVideo();
    // The set-up is already in place when the first video starts, since the battle scene begins
    // loading behind that video.
    Ref<Game::Battle::BattleSetup> setup = Game::Battle::BattleManager::CurrentSetup();
    ASSERT_NE(nullptr, setup);
    EXPECT_EQ(8, setup->m_Kind);
    ASSERT_NE(nullptr, setup->m_OpponentName);
    ASSERT_NE(nullptr, setup->m_TextB);
    ASSERT_NE(nullptr, setup->m_FirstTeam);
    ASSERT_NE(nullptr, setup->m_SecondTeam);
    EXPECT_EQ(OpeningSequence::kBattleName, setup->m_OpponentName->ToUtf8());
    EXPECT_EQ("first fight", setup->m_TextB->ToUtf8());
    EXPECT_EQ(7, setup->m_LauncherCode);
    struct Expected
    {
        // Refers to the list inside setup, which the reference held above keeps alive through the
        // loop.
        const Game::Battle::BattleSetup::TeamList& team;
        std::vector<int32_t> ids;
    };
    for (const Expected& e : {Expected{setup->m_FirstTeam, {21, 22}}, Expected{setup->m_SecondTeam, {11, 12, 13}}})
    {
        ASSERT_EQ(static_cast<int32_t>(e.ids.size()), e.team->Count());
        for (int32_t i = 0; i < e.team->Count(); ++i)
        {
            ASSERT_NE(nullptr, (*e.team)[i]);
            ASSERT_NE(nullptr, (*e.team)[i]->Definition);
            // Numbering starts again in each team: 21 and 22 get 0 and 1, then 11, 12 and 13 get
            // 0, 1 and 2.
            EXPECT_EQ(i, (*e.team)[i]->Uid);
            EXPECT_EQ(e.ids[static_cast<size_t>(i)], (*e.team)[i]->Definition->Id);
        }
    }
}

TEST_F(OpeningSequenceTest, AVideoTheEnginesPlayerCannotStartGoesToTheMoviePlayerWithoutAPrompt)
{
    failVideoPlay = true;
    TapAt(30);
    MakeScene();
    RunToFirstVideo();
    ASSERT_EQ(1u, m_Movies.size());
    // The movie player gets the bare file name, whereas the engine's player gets a full address
    // under the streaming assets.
    EXPECT_EQ("Opening1.webm", m_Movies[0].path);
    EXPECT_EQ(3, m_Movies[0].controlMode);
    EXPECT_EQ(2, m_Movies[0].scalingMode);
    // These frames carry the run past the tap at frame 30, which would open the prompt over a
    // video of the engine's player.
    StepFrames(40);
    EXPECT_FALSE(m_Opening->promptShowing) << "no prompt for the movie";
    EXPECT_FALSE(m_SkipRoot->activeSelf());
    ASSERT_NE(nullptr, BattleLoad()) << "the battle goes on";
    RunFromFirstVideoToTheEnd();
    // The second video fails to start in the engine's player as well and takes the same way round.
    EXPECT_EQ(2u, m_Movies.size());
}

TEST_F(OpeningSequenceTest, WithoutABattleManagerTheOpeningWaitsAndAnAvatarWithoutMissionsStartsNone)
{
    // MakeScene() has missions for avatars 2 and 4 only, so 16 matches no record.
    Game::Figures::SaveSystem::SetString(Game::Map::MapAvatar::kSavedKey, "16");
    MakeScene();
    RunToFirstVideo();
    EndVideo();
    ASSERT_GE(StepUntilTrue([this] { return BattleLoad() != nullptr; }), 0);
    BattleLoad()->progress = 0.9f;
    ASSERT_GE(StepUntilTrue([this] { return BattleLoad()->allowed; }), 0);
    Finish(BattleLoad());
    // With no battle manager in the scene there is no time-out: after 600 frames the second video
    // still has not started, and the opening goes on once a battle appears and ends.
    StepFrames(600);
    EXPECT_EQ(1, CountCalls("play")) << "still waiting for the battle";
    Ref<Game::Battle::BattleManager> battle = StartBattle();
    StepFrames(2);
    battle->m_ResultPublished.Invoke();
    ASSERT_GE(StepUntilTrue([this] { return CountCalls("play") == 2; }), 0);
    EndVideo();
    ASSERT_GE(StepUntilTrue([this] { return NextLoad()->allowed; }), 0);
    Finish(NextLoad());
    ASSERT_GE(StepUntilTrue([] { return Game::FrontEnd::ScreenFlowHub::CompletedHandlerCount() == 1; }), 0);
    Game::FrontEnd::ScreenFlowHub::RaiseCompleted();
    // The final load has to come even though there was no mission to start.
    ASSERT_GE(StepUntilTrue([this] { return Loads() > 0; }), 0);
    EXPECT_TRUE(StartedMissions().empty());
}
} // namespace
