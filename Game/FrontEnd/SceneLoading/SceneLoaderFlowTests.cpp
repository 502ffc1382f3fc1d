// A scene load on the real player loop, frame by frame: the overlay spawned from the
// pool, the loading scene's clean-up entry, the target's activation held to progress 0.9,
// the flags at each phase, the follow-up coroutine, the overlay's animation-event texts,
// a load without the transition, the required check and its skip, the title's hold on
// the leaving steps and the cached sounds, a reload of the active scene, and the error of
// an overlay that cannot be spawned.

#include "Game/FrontEnd/SceneLoading/SceneLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/SceneState/TestTitleTransitionManager.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/TestPreferenceCalls.h"
#include "Game/FrontEnd/SceneLoading/SceneLoadFlowTestSupport.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace SceneLoaderFlowTests
{
// The follow-up a caller hands the loader: notes the flags it sees and waits two frames.
std::vector<std::string> s_FollowUpSeen;
// A script object is needed to own Run, since the loader takes its follow-up as a script
// coroutine.
class FollowUpHost : public ScriptRuntime::Object
{
public:
    // The first entry records SceneReady at the moment the loader starts the follow-up. The two
    // yields then keep it unfinished for two frames, so a test can tell a loader that waits for
    // its end from one that merely starts it.
    ScriptRuntime::IEnumerator Run()
    {
        s_FollowUpSeen.push_back(std::string("ready ") + (Game::FrontEnd::SceneLoader::SceneReady() ? "1" : "0"));
        co_yield nullptr;
        co_yield nullptr;
        s_FollowUpSeen.push_back("end");
    }
};
} // namespace SceneLoaderFlowTests

NUVRO_SCRIPT_CLASS(SceneLoaderFlowTests::FollowUpHost, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "SceneLoaderFlowTests", "FollowUpHost") {}

namespace
{
using Game::FrontEnd::LoadingSceneController;
using Game::FrontEnd::SceneLoader;
using ScriptRuntime::Ref;

class SceneLoaderFlowTest : public SceneLoadFlowTest
{
protected:
    void SetUp() override
    {
        SceneLoadFlowTest::SetUp();
        // The list is a global that outlives each fixture, and the follow-up test waits for its
        // size to reach exactly 1, so entries left by an earlier test would upset it.
        SceneLoaderFlowTests::s_FollowUpSeen.clear();
    }
};

TEST_F(SceneLoaderFlowTest, ALoadWithTheTransitionMovesTheFlagsPhaseByPhase)
{
    SceneLoader::SetCurrentScene("Map");
    // The three values stand for IsLoading, SceneReady and TransitionDone, in that order.
    ExpectFlags({false, true, true}, "idle");
    Load("Battle", true);
    EXPECT_EQ("Battle", SceneLoader::TargetScene());
    EXPECT_TRUE(SceneLoader::OverlayActive());
    RunToActivation();
    ExpectFlags({false, false, false}, "activated");
    EXPECT_EQ("Map", SceneLoader::CurrentScene()) << "changes only at the end";
    EXPECT_EQ(1, m_LeavingStep.runs);
    // One request so far means only the transition in has sounded. The steps below take a second
    // request as the sign that the transition out has begun.
    ASSERT_EQ(1u, m_Sounds.m_Requests.size());
    EXPECT_EQ(SceneLoader::kTransitionInSound, m_Sounds.m_Requests[0].name);

    RaiseOverlayEvent("SomethingElse");
    // The frame gives a wrongly accepted text time to move the flags before they are checked.
    m_Loop.Frame(kFrame);
    ExpectFlags({false, false, false}, "another text is ignored");

    // The count is taken just before the covering event, so that sweeps made earlier in the load
    // are left out and the difference of 1 belongs to the step that leads to SceneReady.
    const int sweepsBefore = SceneLoadFlowSupport::s_Sweeps;
    RaiseOverlayEvent(SceneLoader::kCoveredEventText);
    ASSERT_TRUE(StepUntil([] { return SceneLoader::SceneReady(); }, "scene ready"));
    EXPECT_EQ(sweepsBefore + 1, SceneLoadFlowSupport::s_Sweeps) << "ready after the sweep";
    EXPECT_FALSE(SceneLoader::TransitionDone());
    ASSERT_TRUE(StepUntil([this] { return m_Sounds.m_Requests.size() == 2; }, "transition out"));
    EXPECT_EQ(SceneLoader::kTransitionOutSound, m_Sounds.m_Requests[1].name);

    RaiseOverlayEvent(SceneLoader::kFinishedEventText);
    // No frame runs between the event and this check: the final state is written while the
    // Finished event is handled.
    ExpectFlags({false, true, true}, "done");
    EXPECT_EQ("Battle", SceneLoader::CurrentScene());
    EXPECT_EQ("", SceneLoader::TargetScene());
    // One more frame lets the overlay's destruction take effect, which the flags above do not wait
    // for.
    m_Loop.Frame(kFrame);
    EXPECT_FALSE(SceneLoader::OverlayActive()) << "the overlay destroyed itself";
    EXPECT_TRUE(m_Overlay == nullptr) << "destroyed, not released to the pool";
}

TEST_F(SceneLoaderFlowTest, TheFollowUpRunsAfterSceneReadyAndBeforeTheTransitionOut)
{
    Ref<SceneLoaderFlowTests::FollowUpHost> host = ScriptRuntime::New<SceneLoaderFlowTests::FollowUpHost>();
    Load("Battle", true, std::string(), host->Run());
    RunToActivation();
    RaiseOverlayEvent(SceneLoader::kCoveredEventText);
    ASSERT_TRUE(StepUntil([] { return SceneLoaderFlowTests::s_FollowUpSeen.size() == 1; }, "follow-up start"));
    EXPECT_EQ("ready 1", SceneLoaderFlowTests::s_FollowUpSeen[0]);
    // The follow-up now stands at its first yield, so a second sound here would mean that the
    // loader had not waited for it.
    EXPECT_EQ(1u, m_Sounds.m_Requests.size()) << "no transition out while the follow-up runs";
    ASSERT_TRUE(StepUntil([this] { return m_Sounds.m_Requests.size() == 2; }, "transition out"));
    // Both entries must be there by the time the transition out sounds, which puts the end of the
    // follow-up before it.
    ASSERT_EQ(2u, SceneLoaderFlowTests::s_FollowUpSeen.size());
    EXPECT_EQ("end", SceneLoaderFlowTests::s_FollowUpSeen[1]);
    RaiseOverlayEvent(SceneLoader::kFinishedEventText);
}

// Each overlay remembers the number of its own load. If the map's load is number 1, the battle's
// raises loadCount to 2, IsLatestLoad turns false for the first overlay, and its Finished event
// must then leave the shared state alone.
TEST_F(SceneLoaderFlowTest, ALoadAskedForWhileTheLastTransitionPlaysOutKeepsItsTargetWhenTheOldOverlayFinishes)
{
    // The title's Play can come as soon as the map is ready, while the map's transition
    // still plays out.
    SceneLoader::SetCurrentScene("Startup");
    Load("Map", true);
    RunToActivation();
    RaiseOverlayEvent(SceneLoader::kCoveredEventText);
    ASSERT_TRUE(StepUntil([this] { return m_Sounds.m_Requests.size() == 2; }, "transition out"));
    // The next Load puts its own overlay into m_Overlay, so the old one is kept here to be
    // finished later.
    Ref<SceneLoader> first = m_Overlay;

    Load("Battle", true);
    Ref<SceneLoader> second = m_Overlay;
    // RaiseOverlayEvent goes to whichever overlay m_Overlay holds. Swapping the old one in
    // delivers its late Finished event while the newer load is under way.
    m_Overlay = first;
    RaiseOverlayEvent(SceneLoader::kFinishedEventText);
    EXPECT_EQ("Battle", SceneLoader::TargetScene()) << "the newer load's target stays";
    EXPECT_FALSE(SceneLoader::TransitionDone()) << "the newer load has not ended";

    m_Overlay = second;
    RunToActivation();
    // The reference was never cleared: it compares equal to null because the engine object behind
    // it is destroyed.
    EXPECT_TRUE(first == nullptr) << "the old overlay went";
    // The old overlay's destruction must not clear the flag, which now speaks for the second
    // overlay.
    EXPECT_TRUE(SceneLoader::OverlayActive()) << "the newer overlay is still up";
    // A load makes two engine loads, the loading scene at m_FirstLoad and the target right after
    // it. Battle is level2 and Map is level1, so level1 here would mean that the older target had
    // been used.
    EXPECT_EQ("level2", SceneLoadFlowSupport::s_Loads[m_FirstLoad + 1]->levelFile) << "the target is the newer load's scene";
    FinishTransition();
    EXPECT_EQ("Battle", SceneLoader::CurrentScene());
    EXPECT_TRUE(SceneLoader::TransitionDone());
}

TEST_F(SceneLoaderFlowTest, ALoadWithoutTheTransitionEndsAtActivationSilently)
{
    SceneLoader::SetCurrentScene("Map");
    Load("Battle", false);
    RunToActivation();
    // No Covered or Finished event is raised in this test, so activation alone has to bring all
    // three flags to their final values.
    ExpectFlags({false, true, true}, "done without the transition");
    EXPECT_EQ("Battle", SceneLoader::CurrentScene());
    EXPECT_EQ("", SceneLoader::TargetScene());
    EXPECT_TRUE(m_Sounds.m_Requests.empty()) << "no sound";
    m_Loop.Frame(kFrame);
    EXPECT_FALSE(SceneLoader::OverlayActive());
}

TEST_F(SceneLoaderFlowTest, TheFirstMatchingCleanupEntryAppliesAndTheOverrideChoosesIt)
{
    // The expected value is the index of the matching clean-up entry, counted from 0, or -1 when
    // none matches.
    struct Case
    {
        const char* current;
        const char* override_;
        int32_t expected;
    };
    // Entries 1 and 3 both match Map to Battle: the first wins.
    const Case cases[] = {{"Map", "", 1}, {"Map", "Shop", 2}, {"Title", "", -1}};
    for (const Case& c : cases)
    {
        SceneLoader::SetCurrentScene(c.current);
        LogCapture log;
        Load("Battle", false, c.override_);
        // Leaving Map for Battle matches entries 1 and 3, and 1 is taken. The override makes the
        // scene being left Shop, which gives 2. Title appears only in entry 0, whose target is
        // Map, so Title to Battle gives -1.
        RunIntoLoadingScene({{"Title", "Map"}, {"Map", "Battle"}, {"Shop", "Battle"}, {"Map", "Battle"}});
        EXPECT_EQ(c.expected, m_Controller->MatchingCleanup()) << c.current << " " << c.override_;
        FinishTargetLoad();
        EXPECT_EQ(c.expected >= 0 ? 1 : 0, log.Count(LoadingSceneController::kCleanupLogText)) << c.current << " " << c.override_;
        // The finished overlay gets a frame to go away before the next case starts its own load.
        m_Loop.Frame(kFrame);
    }
}

TEST_F(SceneLoaderFlowTest, TheRequiredCheckGivesEachRequiredObjectItsRelayUnlessSkipped)
{
    for (const bool skip : {false, true})
    {
        // The overlay is fetched before the load so that its required list can be filled in time:
        // the check runs as the overlay starts up, and an object added later would be missed.
        Ref<NuvroEngine::GameObject> spawned = NextOverlay();
        Ref<NuvroEngine::GameObject> required = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("required"));
        spawned->GetComponent<SceneLoader>()->requiredObjects->Add(required);
        SceneLoader::LoadScene("Battle", false, std::string(), skip);
        AdoptOverlay(spawned);
        EXPECT_EQ(!skip, required->GetComponent<Game::Core::AnimatorHelper>() != nullptr) << "skipped " << skip;
    }
}

TEST_F(SceneLoaderFlowTest, WhileTheTitleShowsNoLeavingStepRuns)
{
    Game::FrontEnd::TestTitleTransitionManager title;
    title.SetShowTitle(true);
    Load("Map", false);
    RunToActivation();
    // The same kind of load runs the step once in the first test, where the title is not showing.
    EXPECT_EQ(0, m_LeavingStep.runs);
}

TEST_F(SceneLoaderFlowTest, TheCachedClipsAreReleasedOnTheWayOutButKeptOnTheWayToTheTitle)
{
    int unloads = 0;
    ScriptRuntime::FakeInternalCalls fakes;
    fakes.Add<void(ScriptRuntime::Object*)>("NuvroEngine.Resources::UnloadAsset", [&unloads](ScriptRuntime::Object*) { ++unloads; }).Static();
    Game::Core::AddDefaultPreferenceCalls(fakes);
    for (const bool toTitle : {false, true})
    {
        SCOPED_TRACE(toTitle ? "to the title" : "to a battle");
        Game::FrontEnd::TestTitleTransitionManager title;
        title.SetShowTitle(toTitle);
        // The game's sound player, without pooled sources, holding one cached clip.
        LogCapture log;
        GameObject* host = MakeGameObject("SoundPlayer");
        Ref<Game::Core::SoundPlayer> sounds = AddScriptOn<Game::Core::SoundPlayer>(host);
        // The size is set while the object is still inactive, because activating it wakes the
        // player, which would otherwise build its pool of sources.
        sounds->initialPoolSize = 0;
        host->Activate();
        sounds->RegisterClip(NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioClip>(), "Theme");
        unloads = 0;

        Load("Battle", false);
        RunToActivation();
        EXPECT_EQ(toTitle ? 0 : 1, unloads) << "released on the way out";
        // The total is 1 both ways. On the way to a battle the load has already released the clip
        // and this call finds nothing left; on the way to the title the count goes from 0 to 1
        // here, which proves the clip was still cached.
        sounds->UnloadAllClips();
        EXPECT_EQ(1, unloads) << "still cached on the way to the title";
        EXPECT_EQ(0, log.CountOfType(kLogTypeException));
        m_Loop.Frame(kFrame);
        // The player and its statics go at once, so that the second round starts with a fresh one.
        NuvroEngine::Object::DestroyImmediate(sounds->gameObject().Get());
        Game::Core::SoundPlayer::ResetStatics();
    }
}

TEST_F(SceneLoaderFlowTest, ReloadLeavesTheActiveSceneForItself)
{
    SceneLoader::ReloadScene(false);
    EXPECT_EQ(SceneLoader::PreviousScene(), SceneLoader::TargetScene());
    EXPECT_FALSE(SceneLoader::ShowTransition());
}

TEST_F(SceneLoaderFlowTest, AReloadRunsAWholeLoadBackIntoTheActiveScene)
{
    // The loader's own record may name another scene: the engine's active one is reloaded.
    SceneLoader::SetCurrentScene("Shop");
    // The map is the engine's active scene, loaded before the reload.
    AsyncOperation* mapLoad = m_SceneManager->LoadScene("Map", -1, 0, 0, false);
    ASSERT_NE(nullptr, mapLoad);
    // The operation was needed only for the null check, so the test gives back its reference.
    mapLoad->Release();
    RuntimeScene* map = m_SceneManager->GetSceneAt(m_SceneManager->GetSceneCount() - 1);
    // The two integration calls are made by hand in place of the player loop; after them the map
    // is the active scene.
    m_SceneManager->BeginSceneIntegration(map);
    m_SceneManager->EndSceneIntegration(map, kSceneLoadSingle);
    ASSERT_EQ(map, m_SceneManager->GetActiveScene());
    Ref<NuvroEngine::GameObject> spawned = NextOverlay();
    SceneLoader::ReloadScene(true);
    AdoptOverlay(spawned);
    EXPECT_EQ("Map", SceneLoader::TargetScene());
    EXPECT_EQ("Map", SceneLoader::PreviousScene());
    EXPECT_TRUE(SceneLoader::ShowTransition());

    RunToActivation();
    // A fatal failure inside a helper only leaves the helper, so the test has to stop itself here
    // before it reads the last recorded load.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ("level1", SceneLoadFlowSupport::s_Loads.back()->levelFile) << "the map's own level loads again";
    ExpectFlags({false, false, false}, "activated");
    EXPECT_EQ(1, m_LeavingStep.runs) << "a reload leaves the scene as any load does";
    FinishTransition();
    ExpectFlags({false, true, true}, "done");
    EXPECT_EQ("Map", SceneLoader::CurrentScene());
    EXPECT_EQ("Map", SceneLoader::PreviousScene());
    EXPECT_EQ("", SceneLoader::TargetScene());
}

TEST_F(SceneLoaderFlowTest, AnOverlayThatCannotBeSpawnedIsAnErrorNamingTheScene)
{
    // A quitting application has no pool to spawn from.
    m_Pool->OnApplicationQuit();
    LogCapture log;
    SceneLoader::LoadScene("Battle");
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_TRUE(log.Contains(std::string(SceneLoader::kNoOverlayText) + "Battle"));
    // TargetScene therefore names the requested scene even when no load has started.
    EXPECT_EQ("Battle", SceneLoader::TargetScene()) << "the statics are written first";
}
} // namespace
