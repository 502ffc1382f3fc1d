// The title's sequences on the real player loop over a test host, a recording scene
// loader and the engine's clock: what the intro takes over and when the menu shows, the
// notice until it was seen, the first run's opening, the hand-back with its message and
// settle event, and the reset behind two confirmations.

#include "Game/FrontEnd/Title/TitleTransitionManager.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/SoundSources/TestSoundSourceFactory.h"
#include "Game/Core/Ui/NoticePopup.h"
#include "Game/Core/Ui/NoticePopupTestSupport.h"
#include "Game/FrontEnd/Input/SwipeDetector.h"
#include "Game/FrontEnd/TestFrontEndContext.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/FrontEnd/Title/TestTitleHost.h"
#include "Game/Platform/TestSocialBindingBridge.h"
#include "Game/Platform/TestWebViewController.h"
#include "Game/FrontEnd/Title/TestTitleMapView.h"
#include "Game/FrontEnd/Title/TitleMessages.h"
#include "Game/FrontEnd/Title/TitleRunMarker.h"
#include "Game/FrontEnd/Title/TitleTestSupport.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "ScriptApi/AudioModule/TestAudioCalls.h"
#include "ScriptApi/Calls/CoreModule/ApplicationCalls.h"
#include "ScriptApi/Calls/CoreModule/InputCalls.h"
#include "ScriptApi/Calls/VideoModule/VideoPlayerCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/Random.h"

// Counts what the title raised.
class SequenceListener : public ScriptRuntime::Object
{
public:
    void OnTitleClosed(ScriptRuntime::Ref<Game::FrontEnd::TitleClosedMessage>) { ++closed; }
    void OnTitleFinished() { ++finished; }
    int32_t closed = 0;
    int32_t finished = 0;
};

namespace
{
using Game::FrontEnd::RecordingSceneLoader;
using Game::FrontEnd::TitleTransitionManager;
using ScriptRuntime::Ref;
using Calls = std::vector<std::string>;

// The sequences reach the host, bridge and map area through Current(), so the fixture builds its
// doubles before a title wakes, and the tests then read what was recorded.
class TitleSequencesTest : public TitleTest
{
protected:
    void SetUp() override
    {
        TitleTest::SetUp();
        RegisterCoreBindingsInternalCalls();
        RegisterRandomInternalCalls();
        RegisterQuaternionInternalCalls();
        FakeRayBoxTest();
        // Statics outlive a test, so they are reset here as well as in TearDown; a test that
        // stopped halfway then leaves nothing for the next.
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        Game::Core::NoticePopup::ResetStatics();
        Game::FrontEnd::SceneLoader::ResetStatics();
        NuvroEngine::PlayerPrefs::DeleteAll();
        // A fixed seed gives the same random camera place on each run.
        NuvroEngine::Random::InitState(7);
        m_Host = std::make_unique<Game::FrontEnd::TestTitleHost>();
        m_Bridge = std::make_unique<Game::Platform::TestSocialBindingBridge>();
        m_Loader = std::make_unique<RecordingSceneLoader>();
        m_Area = std::make_unique<Game::FrontEnd::TestTitleMapView>();
        // Centre and size: x runs from -10 to 10 and z from -5 to 5, which the limits in the first
        // test rest on.
        m_Area->m_Area = NuvroEngine::Bounds::New(NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Vector3{20, 4, 10});
        m_Rig = MakeGameObject("rig");
        m_Rig->Activate();
        m_Host->cameraRig = Ref<NuvroEngine::Transform>(static_cast<NuvroEngine::Transform*>(Scripting::GetScriptingWrapper(TransformOf(m_Rig))));
        m_Listener = ScriptRuntime::New<SequenceListener>();
        // Despite its name, this call hooks the handler up: each TitleClosedMessage the title
        // sends then counts in closed.
        Game::Core::TypeKeyedRegistry::Instance()->TryGet<Game::FrontEnd::TitleClosedMessage>(
            Game::Core::GameAction<Game::FrontEnd::TitleClosedMessage>(m_Listener, &SequenceListener::OnTitleClosed));
    }
    // References to script objects go first, then the doubles, the tweens and the statics; the
    // base fixture comes last, since the others live in its runtime.
    void TearDown() override
    {
        // Filled by the notice test alone.
        if (m_Notice != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Notice.Get());
        m_Notice = nullptr;
        m_Host->cameraRig = nullptr;
        // A handler still waiting for the camera to settle holds the manager, so the list is
        // emptied before the manager is let go.
        m_Host->settled.Clear();
        m_Title.manager = nullptr;
        m_Listener = nullptr;
        m_Area.reset();
        m_Loader.reset();
        m_Bridge.reset();
        m_Host.reset();
        // The notice's and the hint's tweens hold references into this runtime.
        Tweening::TweenHost::Reset();
        Game::Core::NoticePopup::ResetStatics();
        Game::FrontEnd::SceneLoader::ResetStatics();
        Game::FrontEnd::SwipeDetector::ResetStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        NuvroEngine::PlayerPrefs::DeleteAll();
        TitleTest::TearDown();
    }

    // The title over the map with its flag set; the intro runs from its first frame.
    void Intro(bool noticeSeen = true)
    {
        // Any value but 0 makes the intro end after the voice, without opening the notice.
        NuvroEngine::PlayerPrefs::SetInt(System::String::New(TitleTransitionManager::kNoticeSeenKey), noticeSeen ? 1 : 0);
        // Set before the title wakes, since the flag is what makes the waking title start its
        // intro.
        TitleTransitionManager::set_ShowTitleFlag(true);
        m_Title = WakeTitle({44});
        m_Title.manager->TitleFinished.Add(ScriptRuntime::Delegate<void()>(m_Listener, &SequenceListener::OnTitleFinished));
        // Half a second covers the frame waits and the 0.15 s before the voice, so with the notice
        // seen the intro has run to its end.
        Frames(0.5);
    }
    // The calls the host was asked from the given one on.
    Calls CallsFrom(size_t first) const { return Calls(m_Host->calls.begin() + static_cast<std::ptrdiff_t>(first), m_Host->calls.end()); }

    std::unique_ptr<Game::FrontEnd::TestTitleHost> m_Host;
    std::unique_ptr<Game::Platform::TestSocialBindingBridge> m_Bridge;
    std::unique_ptr<RecordingSceneLoader> m_Loader;
    std::unique_ptr<Game::FrontEnd::TestTitleMapView> m_Area;
    GameObject* m_Rig = nullptr;
    Ref<SequenceListener> m_Listener;
    // Kept in the fixture, so that TearDown destroys it even when an assertion ends the test
    // early.
    Ref<NuvroEngine::GameObject> m_Notice;
    Title m_Title;
};

TEST_F(TitleSequencesTest, TheIntroTakesTheMapOverAndShowsTheMenuOnceTheSceneIsReady)
{
    // These flags hold the scene as not ready, which stops the intro in its wait loop; the second
    // set of flags lets it go on.
    RecordingSceneLoader::SetFlags(true, false, false);
    NuvroEngine::PlayerPrefs::SetInt(System::String::New(TitleTransitionManager::kNoticeSeenKey), 1);
    TitleTransitionManager::set_ShowTitleFlag(true);
    m_Title = WakeTitle({44});
    // Below the smallest inset, so the intro has to raise it before it draws the camera's place.
    m_Title.manager->driftInset = 0.0f;
    Frames(0.5);
    EXPECT_TRUE(m_Title.manager->get_IsShowing());
    EXPECT_FALSE(TitleTransitionManager::get_ShowTitleFlag()) << "the intro clears the flag";
    // The whole list is compared, so a call added to the takeover or moved within it fails here.
    // Plain reads, such as the kept camera value, leave no entry.
    EXPECT_EQ((Calls{"SetMapMode 3", "SetKeptCameraValue 1", "SwitchToAlternateView", "SwitchToMainView 20", "LockCameraInput", "PauseFader",
                     "RestoreFadedObjects", "DisableRigBehaviour", "HideHud"}),
              m_Host->calls);
    // The host's value from before the intro replaced it with 1.
    EXPECT_FLOAT_EQ(0.5f, m_Title.manager->savedCameraValue);
    EXPECT_FALSE(Shown(m_Title.manager->mainPanel)) << "the menu waits for the scene";

    RecordingSceneLoader::SetFlags(false, true, true);
    // Marks where the second stage begins, so that the calls of the takeover are not compared
    // again.
    const size_t before = m_Host->calls.size();
    Frames(0.5);
    EXPECT_TRUE(Shown(m_Title.manager->mainPanel));
    // No music was assigned to this title, hence none; the completed opening leaves out
    // HideMenuPart.
    EXPECT_EQ((Calls{"MoveAlongPath", "PlayMusic none"}), CallsFrom(before));
    EXPECT_EQ(1, m_Bridge->signInRequests);
    EXPECT_FLOAT_EQ(0.1f, m_Title.manager->driftInset) << "the inset is at least 0.1";
    const NuvroEngine::Vector3 placed = m_Host->cameraRig->position();
    EXPECT_EQ(0.0f, placed.y);
    // An area of -10 to 10 by -5 to 5, less the inset of 0.1, leaves 9.9 and 4.9 on either side.
    EXPECT_GE(placed.x, -9.9f);
    EXPECT_LE(placed.x, 9.9f);
    EXPECT_GE(placed.z, -4.9f);
    EXPECT_LE(placed.z, 4.9f);
    EXPECT_TRUE(m_Title.manager->drifting);
    EXPECT_TRUE(TitleTransitionManager::ExtraComponentAdded());
}

TEST_F(TitleSequencesTest, OnlyTheRunsFirstIntroMarksTheTitlesObject)
{
    using Game::FrontEnd::TitleRunMarker;
    // Reads m_Title at each call, so after the reload it counts on the new title's object.
    auto markers = [this] { return m_Title.manager->gameObject()->GetComponents<TitleRunMarker>()->Length(); };
    Intro();
    EXPECT_EQ(1, markers());
    // Starts the whole intro again on an object that already has its marker; a second AddComponent
    // would make the count 2.
    m_Title.manager->ShowTitle(true, true);
    Frames(0.5);
    EXPECT_EQ(1, markers()) << "a second intro on the same title";

    // A reloaded map's title in the same run.
    DestroyGameObject(m_Title.object);
    Intro();
    // The new object has no marker and gets none: the static flag decides, not a search for the
    // component.
    EXPECT_EQ(0, markers());
    EXPECT_TRUE(TitleTransitionManager::ExtraComponentAdded());
}

TEST_F(TitleSequencesTest, AStillCameraNeitherMovesNorDriftsAndTheIntroAsksNoSignInWhenNotWanted)
{
    m_Host->stillCamera = true;
    // Without the flag the waking title stays hidden, which the assertion below makes sure of; the
    // intro tested is then the one ShowTitle starts.
    TitleTransitionManager::set_ShowTitleFlag(false);
    NuvroEngine::PlayerPrefs::SetInt(System::String::New(TitleTransitionManager::kNoticeSeenKey), 1);
    m_Title = WakeTitle({44});
    Frames(0.1);
    ASSERT_FALSE(m_Title.manager->get_IsShowing());
    // A place off the ground and inside the area: had the intro moved the rig, x would almost
    // surely no longer be exactly 5.
    m_Host->cameraRig->set_position(NuvroEngine::Vector3{5.0f, 2.0f, 1.0f});
    m_Title.manager->ShowTitle(false, false);
    Frames(0.5);
    EXPECT_TRUE(m_Title.manager->get_IsShowing());
    EXPECT_EQ(0, m_Bridge->signInRequests);
    EXPECT_FALSE(m_Title.manager->drifting);
    EXPECT_EQ(5.0f, m_Host->cameraRig->position().x);
}

TEST_F(TitleSequencesTest, TheNoticeShowsUntilItWasSeenOnce)
{
    // Pooled before the intro runs, so that the notice can be shown when the intro asks for it.
    m_Notice = Game::Core::PoolTestNotice("NoticePopup");
    m_Loop.Frame(kFrame);
    Intro(false);
    Ref<Game::Core::NoticePopup> notice = Game::Core::NoticePopup::Instance();
    ASSERT_NE(nullptr, notice);
    // The notice is open but not yet counted as seen, because the intro writes the preference
    // after it has gone.
    EXPECT_EQ(0, NuvroEngine::PlayerPrefs::GetInt(System::String::New(TitleTransitionManager::kNoticeSeenKey), 0));
    notice->Close();
    // Gives the intro frames to find the notice gone and to write the preference.
    Frames(0.5);
    EXPECT_EQ(1, NuvroEngine::PlayerPrefs::GetInt(System::String::New(TitleTransitionManager::kNoticeSeenKey), 0));
    notice = nullptr;

    // Seen: the next intro ends after the title voice.
    DestroyGameObject(m_Title.object);
    // The preference is 1 now, so the intro returns before it reaches the notice and no instance
    // appears.
    Intro(true);
    EXPECT_EQ(nullptr, Game::Core::NoticePopup::Instance());
}

TEST_F(TitleSequencesTest, OnTheFirstRunPlayLoadsTheOpeningAndTheTitleStaysUp)
{
    // Makes the player a new one: the intro hides a part of the menu, and Play takes the branch to
    // the opening.
    m_Host->openingCompleted = false;
    Intro();
    EXPECT_EQ(1u, m_Host->Count("HideMenuPart"));
    m_Title.manager->StartPlay();
    // The sequence polls this value each frame, so the test decides when the outro ends: 0.5 is
    // too early and 0.99 is enough.
    m_Host->menuOutroTime = 0.5f;
    Frames(0.5);
    EXPECT_EQ(1u, m_Host->Count("PlayMenuOutro"));
    EXPECT_EQ(0u, m_Loader->Count()) << "the outro has not ended";
    m_Host->menuOutroTime = 0.99f;
    // Two seconds are more than the usual path needs to close the title, so the missing hand-back
    // below is a branch not taken, not one still pending.
    Frames(2.0);
    ASSERT_EQ(1u, m_Loader->Count());
    EXPECT_EQ(TitleTransitionManager::kOpeningSceneName, m_Loader->Last().sceneName);
    EXPECT_TRUE(m_Loader->Last().showTransition);
    EXPECT_TRUE(m_Loader->Last().skipRequiredCheck);
    EXPECT_TRUE(m_Title.manager->get_IsShowing());
    // Left set on purpose, so another press of Play is refused while the opening loads.
    EXPECT_TRUE(m_Title.manager->starting);
    EXPECT_EQ(0u, m_Host->Count("SetMapMode 0"));
    EXPECT_EQ(0, m_Listener->closed);
}

TEST_F(TitleSequencesTest, PlayHandsTheMapBackAndTheTitleFinishesOnceTheCameraSettles)
{
    // The swipe detector's object stays inactive: only its switch is watched.
    Ref<Game::FrontEnd::SwipeDetector> swipe = AddScriptOn<Game::FrontEnd::SwipeDetector>(MakeGameObject("swipe"));
    // Set by hand, so the sequences find the detector although its object is not activated.
    Game::FrontEnd::SwipeDetector::set_Instance(swipe);
    Intro();
    EXPECT_FALSE(swipe->enabled()) << "no swipes while the title is up";
    // Differs from the 0.5 the intro saved. The list below expects 0.5, so the hand-back must use
    // the saved value and not the present one.
    m_Host->keptCameraValue = 0.25f;
    // The outro counts as over from the start, so the sequence passes its wait at the first check.
    m_Host->menuOutroTime = 0.99f;
    const size_t before = m_Host->calls.size();
    m_Title.manager->StartPlay();
    // Pressed again before a frame has run; a second sequence would double the calls in the list
    // below.
    m_Title.manager->StartPlay();
    Frames(0.5);
    EXPECT_EQ((Calls{"PlayMenuOutro", "ClearOpeningRequest", "SetMapMode 0", "SetKeptCameraValue 0.5", "SwitchToAlternateView", "SwitchToMainView default",
                     "UnlockCameraInput", "ResumeFader", "EnableRigBehaviour", "PlayAreaMusic", "AddCameraSettled"}),
              CallsFrom(before))
        << "one sequence however often Play is pressed";
    EXPECT_FALSE(m_Title.manager->drifting);
    EXPECT_TRUE(m_Title.manager->get_IsShowing()) << "a second passes first";
    EXPECT_EQ(0, m_Listener->closed);
    // Brings the time since Play to 1.1 s, just past the pause of one second.
    Frames(0.6);
    EXPECT_FALSE(m_Title.manager->get_IsShowing());
    EXPECT_EQ(1u, m_Host->Count("ShowHud"));
    EXPECT_EQ(1, m_Listener->closed);
    EXPECT_FALSE(m_Title.manager->starting);
    EXPECT_TRUE(swipe->enabled());
    // Closed and finished are two events: the message has gone out, but the camera has not settled
    // yet.
    EXPECT_EQ(0, m_Listener->finished);
    m_Host->settled.Invoke();
    // The first settle removed the handler, so this one reaches nobody and finished stays at 1.
    m_Host->settled.Invoke();
    EXPECT_EQ(1, m_Listener->finished) << "the handler goes with the first settle";
    EXPECT_EQ(0u, m_Host->settled.Count());
}

TEST_F(TitleSequencesTest, WithoutAMapPlayStillEndsTheTitleAndABusyPlayerHoldsTheRest)
{
    Intro();
    // Taken away after the intro, so just the start of play meets a title without a map.
    m_Host->hasMap = false;
    m_Host->playerBusy = true;
    m_Host->sessionOnline = true;
    m_Host->friendCode = "ABCD2345";
    m_Host->menuOutroTime = 1.0f;
    NuvroEngine::PlayerPrefs::SetString(System::String::New(TitleTransitionManager::kNicknamePreferenceKey), System::String::New("Mika"));
    const size_t before = m_Host->calls.size();
    m_Title.manager->StartPlay();
    // Past the pause of one second, so the sequence now stands in its wait for the busy player.
    Frames(1.5);
    EXPECT_FALSE(m_Title.manager->get_IsShowing());
    // No map calls and no settle handler: beside the outro, the cleared request and the HUD,
    // nothing is asked of the host.
    EXPECT_EQ((Calls{"PlayMenuOutro", "ClearOpeningRequest", "ShowHud"}), CallsFrom(before));
    EXPECT_TRUE(m_Title.manager->starting) << "the busy player holds the end";
    m_Host->playerBusy = false;
    // The wait looks again each frame, so a few frames are enough for it to end.
    Frames(0.1);
    EXPECT_FALSE(m_Title.manager->starting);
    EXPECT_EQ(1u, m_Host->Count("ConnectFriendsChat ABCD2345"));
    // The stored nickname goes when the session is online, in the same step that connects the
    // chat.
    EXPECT_FALSE(NuvroEngine::PlayerPrefs::HasKey(System::String::New(TitleTransitionManager::kNicknamePreferenceKey)));
}

TEST_F(TitleSequencesTest, TheWebViewsGameCenterAndTheFirstSignIn)
{
    Intro();
    // No web view in the scene: an error, nothing opens.
    m_Title.manager->ShowWebViewA();
    Ref<Game::Platform::TestWebViewController> view = AddSceneScript<Game::Platform::TestWebViewController>("webView");
    m_Title.manager->ShowWebViewA();
    m_Title.manager->ShowWebViewB();
    // The second page is asked for twice, so its count of 2 shows that each press opens it again.
    m_Title.manager->ShowWebViewB();
    EXPECT_EQ(1, view->firstPages);
    EXPECT_EQ(2, view->secondPages);
    m_Title.manager->ShowGameCenter();
    EXPECT_EQ(1, m_Bridge->gameCenterViews);

    // Only the first successful sign-in hands the achievements on again.
    for (bool signedIn : {false, true, true})
        m_Bridge->SignedIn.Invoke(signedIn);
    // The failed sign-in does not use up the first time; the first true does, and the second true
    // adds nothing.
    EXPECT_EQ(1u, m_Host->Count("ResubmitAchievements"));
    EXPECT_FALSE(m_Title.manager->firstSignIn);
    view = nullptr;
}

// The intro's sounds through the game's sound player over fake audio sources.
class TitleSoundTest : public TitleSequencesTest
{
protected:
    void SetUp() override
    {
        TitleSequencesTest::SetUp();
        // Comes after the base SetUp, because the audio calls are added to the fakes made there.
        // The player is asked for last, when its sources can already be built.
        Game::Core::SoundPlayer::ResetStatics();
        m_Audio = std::make_unique<NuvroEngine::TestAudioCalls>(*m_Fakes);
        m_Sources = std::make_unique<Game::Core::TestSoundSourceFactory>();
        m_Player = Game::Core::SoundPlayer::Instance();
    }
    // The player goes while the audio fakes can still answer it. Then the title and the created
    // objects are dropped and collected, and after that the fakes are removed.
    void TearDown() override
    {
        if (m_Player)
            NuvroEngine::Object::DestroyImmediate(m_Player->gameObject().Get());
        m_Player = nullptr;
        Game::Core::SoundPlayer::ResetStatics();
        m_Title.manager = nullptr;
        DestroyCreatedGameObjects();
        ScriptRuntime::CollectGarbage();
        m_Sources.reset();
        m_Audio.reset();
        TitleSequencesTest::TearDown();
    }
    // The playing sources' clips with their priorities.
    std::vector<std::pair<const NuvroEngine::AudioClip*, int32_t>> Playing()
    {
        std::vector<std::pair<const NuvroEngine::AudioClip*, int32_t>> playing;
        // A source can be active without playing, so each one's recorded state is checked too.
        for (const Ref<NuvroEngine::AudioSource>& source : m_Player->ActiveSources())
            if (m_Audio->Of(source.Get()).playing)
                playing.emplace_back(m_Audio->Of(source.Get()).clip.Get(), m_Audio->Of(source.Get()).priority);
        return playing;
    }

    std::unique_ptr<NuvroEngine::TestAudioCalls> m_Audio;
    std::unique_ptr<Game::Core::TestSoundSourceFactory> m_Sources;
    Ref<Game::Core::SoundPlayer> m_Player;
};

TEST_F(TitleSoundTest, TheTitleSoundPlaysWithTheMenuAndOneVoiceAfterIt)
{
    Ref<NuvroEngine::AudioClip> sound = NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioClip>();
    Ref<NuvroEngine::AudioClip> voice = NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioClip>();
    NuvroEngine::PlayerPrefs::SetInt(System::String::New(TitleTransitionManager::kNoticeSeenKey), 1);
    TitleTransitionManager::set_ShowTitleFlag(true);
    // Made but not yet activated, so the clips are in place before the intro starts.
    m_Title = MakeTitle({44});
    m_Title.manager->titleSound = sound;
    // With a single voice the random choice has one possible outcome, which lets the test name the
    // clip.
    m_Title.manager->titleVoices = ScriptRuntime::NewArray<Ref<NuvroEngine::AudioClip>>(1);
    (*m_Title.manager->titleVoices)[0] = voice;
    m_Title.object->Activate();
    int frames = 0;
    // Goes frame by frame to stop right where the title sound starts, as the voice's delay is
    // measured from there. The limit of 60 frames ends the loop if no sound comes.
    while (Playing().empty() && frames++ < 60)
        m_Loop.Frame(kFrame);
    ASSERT_EQ(1u, Playing().size());
    EXPECT_EQ(sound.Get(), Playing()[0].first);
    EXPECT_EQ(128, Playing()[0].second);
    EXPECT_TRUE(m_Player->IsGroupPlaying(Game::Core::SoundPlayer::kEffectsGroup));
    EXPECT_TRUE(Shown(m_Title.manager->mainPanel));
    Frames(0.1);
    EXPECT_FALSE(m_Player->IsGroupPlaying(Game::Core::SoundPlayer::kVoiceGroup)) << "the voice waits 0.15 s";
    // Now 0.2 s after the title sound, past the delay of 0.15 s; the check before it stood at 0.1
    // s.
    Frames(0.1);
    EXPECT_TRUE(m_Player->IsGroupPlaying(Game::Core::SoundPlayer::kVoiceGroup));
    ASSERT_EQ(2u, Playing().size());
    EXPECT_EQ(voice.Get(), Playing()[1].first);
}

// The intro videos over a script video player whose calls record the clips asked for, a
// screen that is tapped when the test says, and the sound player's music group.
class TitleVideoTest : public TitleSoundTest
{
protected:
    void SetUp() override
    {
        // Added ahead of the base SetUp, unlike the fakes below, which need what that SetUp makes.
        m_MoreImages.push_back("NuvroEngine.VideoModule.dll");
        TitleSoundTest::SetUp();
        // The fakes note the address and play nothing, so a clip does not end by itself: the tests
        // raise its end or its error.
        m_Fakes->Add<VideoPlayerCalls::set_url::Signature>(VideoPlayerCalls::set_url::kScriptName, [this](ScriptRuntime::Object*, ScriptRuntime::Object* url) {
            m_Urls.push_back(static_cast<System::String*>(url)->ToUtf8());
        });
        m_Fakes->Add<VideoPlayerCalls::Play::Signature>(VideoPlayerCalls::Play::kScriptName, [](ScriptRuntime::Object*) {});
        m_Fakes->Add<ApplicationCalls::get_streamingAssetsPath::Signature>(ApplicationCalls::get_streamingAssetsPath::kScriptName,
                                                                           [] { return System::String::New("/assets"); });
        // Reads the member at each call, so a test can change the platform after SetUp.
        m_Fakes->Add<ApplicationCalls::get_platform::Signature>(ApplicationCalls::get_platform::kScriptName, [this] { return m_Platform; });
        m_Fakes->Add<InputCalls::GetMouseButtonDown::Signature>(InputCalls::GetMouseButtonDown::kScriptName,
                                                                [this](int32_t button) { return button == 0 && m_Tap; });
        NuvroEngine::PlayerPrefs::SetInt(System::String::New(TitleTransitionManager::kNoticeSeenKey), 1);
        m_Title = MakeTitle({44});
        Transform* parent = TransformOf(m_Title.object);
        GameObject* video = MakeGameObject("video", parent);
        // The wrapper is allocated and tied to the video object's transform by hand, so
        // gameObject() leads from the player to that object.
        m_Video = Ref<NuvroEngine::Video::VideoPlayer>(
            static_cast<NuvroEngine::Video::VideoPlayer*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Video::VideoPlayer>())));
        Scripting::ConnectScriptingWrapper(m_Video.Get(), TransformOf(video));
        TitleTransitionManager& manager = *m_Title.manager;
        manager.videoPlayer = m_Video;
        manager.firstVideoFile = System::String::New("first.webm");
        manager.secondVideoFile = System::String::New("second.webm");
        GameObject* backdrop = MakeGameObject("videoBackdrop", parent);
        backdrop->Activate();
        manager.videoBackdrop = GameObjectRefOf(backdrop);
        GameObject* hint = MakeGameObject("skipHint", parent);
        manager.skipHint = AddScriptOn<Sprite2DToolkit::SpriteComponent>(hint);
        hint->Activate();
        manager.skipHintObject = GameObjectRefOf(hint);
        GameObject* skip = MakeGameObject("skip", parent);
        manager.skipButton = AddScriptOn<Sprite2DToolkit::UIItemComponent>(skip);
        // The subtitle slot holds a hidden panel; each video has one line.
        GameObject* subtitles = MakeGameObject("subtitles", parent);
        manager.subtitles = AddScriptOn<Sprite2DToolkit::SpriteComponent>(subtitles);
        manager.firstSubtitles = Lines("SUBTITLE_FIRST");
        manager.secondSubtitles = Lines("SUBTITLE_SECOND");
        // Activated once the fields are filled, so the waking title finds its player, hint, button
        // and subtitles.
        m_Title.object->Activate();
        Frames(0.1);
    }
    void TearDown() override
    {
        m_Video = nullptr;
        // The hint's tweens may still hold script objects, so they are dropped before the runtime
        // goes.
        Tweening::TweenHost::Reset();
        TitleSoundTest::TearDown();
    }
    static Ref<Game::Map::SubtitleLine::List> Lines(const char* key)
    {
        Ref<Game::Map::SubtitleLine::List> lines = ScriptRuntime::New<Game::Map::SubtitleLine::List>();
        Ref<Game::Map::SubtitleLine> line = ScriptRuntime::New<Game::Map::SubtitleLine>();
        line->endTime = 1.0f;
        line->textKey = System::String::New(key);
        lines->Add(line);
        return lines;
    }
    bool SubtitlesShown() const { return m_Title.manager->subtitles->gameObject()->activeSelf(); }
    // A tap lasts one frame.
    void Frame()
    {
        // The scripts see the tap in this frame, and it is cleared straight after. Tweens are
        // stepped by hand once the scripts have run.
        m_Loop.Frame(kFrame);
        m_Tap = false;
        Tweening::TweenHost::Step();
    }
    void Seconds(double seconds)
    {
        // The small tolerance absorbs rounding from the repeated subtraction, which could
        // otherwise add one frame too many.
        for (double left = seconds; left > 1e-9; left -= kFrame)
            Frame();
    }
    void EndClip()
    {
        // Raises the player's own end callback, then gives the title 0.1 s to move on to the next
        // clip or to close.
        NuvroEngine::Video::VideoPlayer::InvokeLoopPointReachedCallback_Internal(m_Video);
        Seconds(0.1);
    }
    float HintAlpha() const { return m_Title.manager->skipHint->Sprite().Alpha(); }
    bool SkipEnabled() const { return m_Title.manager->skipButton->Item().Enabled(); }
    bool MusicMuted() const { return m_Player->IsGroupMuted(Game::Core::SoundPlayer::kMusicGroup); }
    // The stored setting, next to the live state that MusicMuted reads: the videos change both, so
    // both have to come back.
    int32_t MuteSetting() const
    {
        return NuvroEngine::PlayerPrefs::GetInt(System::String::New(Game::Core::SoundPlayer::MuteKey(Game::Core::SoundPlayer::kMusicGroup)), 0);
    }

    Ref<NuvroEngine::Video::VideoPlayer> m_Video;
    std::vector<std::string> m_Urls;
    // The device test replaces this with kDevicePlatform.
    int32_t m_Platform = 13;
    bool m_Tap = false;
};

TEST_F(TitleVideoTest, TheTwoVideosPlayInTurnWithTheMusicMutedAndItsSettingKept)
{
    struct Case
    {
        int32_t language;
        int32_t keptMute;
        Calls subtitles;
    };
    // Language 44 expects no subtitles, 57 one line for each video. The third case begins with the
    // music already muted, which tells restoring the setting from simply unmuting.
    const Case cases[] = {{44, 0, {}},
                          {57, 0, {"PlaySubtitles SUBTITLE_FIRST", "PlaySubtitles SUBTITLE_SECOND"}},
                          {57, 1, {"PlaySubtitles SUBTITLE_FIRST", "PlaySubtitles SUBTITLE_SECOND"}}};
    for (const Case& c : cases)
    {
        Game::Core::LocalizationService::SetLanguage(static_cast<Game::Core::GameLanguage>(c.language));
        m_Player->SetGroupMute(Game::Core::SoundPlayer::kMusicGroup, c.keptMute == 1);
        m_Urls.clear();
        // The cases share one title, so the records are emptied to compare each case by itself.
        m_Host->calls.clear();
        m_Title.manager->PlayIntroVideos();
        Seconds(0.1);
        EXPECT_EQ(Calls{"/assets/first.webm"}, m_Urls);
        EXPECT_TRUE(m_Title.manager->videoBackdrop->activeSelf());
        EXPECT_TRUE(m_Video->gameObject()->activeSelf());
        EXPECT_TRUE(MusicMuted());
        // The mute for the videos is stored as well, so without the write-back a music setting of
        // 0 would stay 1 afterwards.
        EXPECT_EQ(1, MuteSetting());
        EXPECT_TRUE(m_Title.manager->skipButton->gameObject()->activeSelf());
        EXPECT_FALSE(SkipEnabled()) << "the skip button waits for the hint";
        EXPECT_EQ(!c.subtitles.empty(), SubtitlesShown()) << "language " << c.language;
        EndClip();
        EXPECT_EQ((Calls{"/assets/first.webm", "/assets/second.webm"}), m_Urls);
        EXPECT_EQ(!c.subtitles.empty(), SubtitlesShown()) << "language " << c.language;
        EndClip();
        EXPECT_FALSE(SubtitlesShown());
        EXPECT_EQ(c.keptMute, MuteSetting()) << "the setting is written back";
        EXPECT_EQ(c.keptMute == 1, MusicMuted());
        EXPECT_FALSE(m_Video->gameObject()->activeSelf());
        EXPECT_FALSE(m_Title.manager->skipHintObject->activeSelf());
        Seconds(0.1);
        EXPECT_FALSE(m_Title.manager->videoBackdrop->activeSelf());
        Calls expected = {"HideMenuVisuals"};
        // The first subtitle comes before the cameras go off and the second after it. The minimum
        // also serves the empty list: with no subtitles both ranges are empty and five calls
        // remain, with two there are seven.
        expected.insert(expected.end(), c.subtitles.begin(), c.subtitles.begin() + std::min<size_t>(1, c.subtitles.size()));
        expected.push_back("DisableSceneCameras");
        expected.insert(expected.end(), c.subtitles.begin() + std::min<size_t>(1, c.subtitles.size()), c.subtitles.end());
        for (const char* call : {"EnableRigBehaviour", "EnableSceneCameras", "ShowMenuVisuals"})
            expected.push_back(call);
        EXPECT_EQ(expected, m_Host->calls) << "language " << c.language;
    }
}

TEST_F(TitleVideoTest, AMovieThePlayerCannotPlayIsPassedOverAndTheTitleComesBack)
{
    using NuvroEngine::Video::VideoPlayer;
    m_Player->SetGroupMute(Game::Core::SoundPlayer::kMusicGroup, false);
    m_Title.manager->PlayIntroVideos();
    Seconds(0.1);
    // An error moves the sequence on just as the clip's end does, so the second file is asked for
    // next.
    VideoPlayer::InvokeErrorReceivedCallback_Internal(m_Video, System::String::New("Cannot read file."));
    Seconds(0.1);
    EXPECT_EQ((Calls{"/assets/first.webm", "/assets/second.webm"}), m_Urls);
    VideoPlayer::InvokeErrorReceivedCallback_Internal(m_Video, System::String::New("Cannot read file."));
    // The second error ends the videos; the time lets the title put back its objects and the
    // music.
    Seconds(0.3);
    EXPECT_FALSE(m_Title.manager->videoBackdrop->activeSelf());
    EXPECT_FALSE(m_Video->gameObject()->activeSelf());
    EXPECT_FALSE(MusicMuted());
    EXPECT_EQ(0, MuteSetting());
    EXPECT_EQ(1u, m_Host->Count("EnableSceneCameras"));
}

TEST_F(TitleVideoTest, ATapShowsTheSkipHintWhoseButtonSkipsWhileTheHintIsFullyShown)
{
    m_Title.manager->PlayIntroVideos();
    Seconds(0.1);
    // The button is still disabled, so this click must not reach the sequence.
    m_Title.manager->skipButton->Item().SimulateClick();
    Seconds(0.1);
    EXPECT_EQ(1u, m_Urls.size()) << "no skip before the hint is up";

    m_Tap = true;
    // Stops in the middle of the first video's fade-in; 0.2 s later the hint is full and its
    // button works.
    Seconds(0.2);
    EXPECT_GT(HintAlpha(), 0.0f);
    EXPECT_LT(HintAlpha(), 1.0f);
    EXPECT_FALSE(SkipEnabled());
    Seconds(0.2);
    EXPECT_FLOAT_EQ(1.0f, HintAlpha());
    EXPECT_TRUE(SkipEnabled());
    m_Tap = true;
    Seconds(1.0);
    EXPECT_TRUE(SkipEnabled()) << "a tap while the hint shows does not start it again";
    // Since the tap that raised the hint, 0.4 + 1.0 + 1.05 = 2.45 s have passed, enough for the
    // fade-in and two full seconds.
    Seconds(1.05);
    EXPECT_FALSE(SkipEnabled()) << "two seconds after the fade-in";
    Seconds(0.4);
    EXPECT_NEAR(0.0f, HintAlpha(), 1e-5f);
    EXPECT_FALSE(m_Title.manager->hintShowing);

    // Again, and this time the button is pressed: the second video starts, its hint fading
    // over half a second.
    m_Tap = true;
    Seconds(0.4);
    ASSERT_TRUE(SkipEnabled());
    m_Title.manager->skipButton->Item().SimulateClick();
    Seconds(0.1);
    EXPECT_EQ((Calls{"/assets/first.webm", "/assets/second.webm"}), m_Urls);
    // The skip resets the hint, so the second video begins without it and with the button
    // disabled.
    EXPECT_FLOAT_EQ(0.0f, HintAlpha());
    EXPECT_FALSE(SkipEnabled());
    m_Tap = true;
    // After the same 0.4 s the first video's hint was already full; this one needs 0.5 s and gets
    // there in the next step.
    Seconds(0.4);
    EXPECT_LT(HintAlpha(), 1.0f) << "the second video's hint fades over 0.5 s";
    Seconds(0.2);
    EXPECT_FLOAT_EQ(1.0f, HintAlpha());
}

TEST_F(TitleVideoTest, OnTheDeviceTheVideosTurnWithTheScreenAndThenAskForPortraitFirst)
{
    // Set before the videos start, since the platform is read when the title asks for it.
    m_Platform = TitleTransitionManager::kDevicePlatform;
    m_Title.manager->PlayIntroVideos();
    Seconds(0.1);
    EndClip();
    EndClip();
    Seconds(0.2);
    Calls orientation;
    // Keeps the orientation calls and drops the others, so this test does not depend on how the
    // two mix.
    for (const std::string& call : m_Host->calls)
        if (call.find("Orientation") != std::string::npos)
            orientation.push_back(call);
    EXPECT_EQ((Calls{"AllowAllOrientations", "RequestOrientation 5", "AllowLandscapeOrientations", "RequestOrientation 1", "RequestOrientation 5"}), orientation);
}

// The reset's pop-up as its prefab holds it (a confirm and a cancel button, two texts),
// free in the pool under its name.
class TitleResetTest : public TitleSequencesTest
{
protected:
    void SetUp() override
    {
        TitleSequencesTest::SetUp();
        GameObject* root = MakeGameObject("ConfirmPopup");
        m_Popup = AddScriptOn<Game::FrontEnd::PopupWidget>(root);
        // Walks over the addresses of the two fields, so that each button made can be stored
        // straight into the pop-up.
        for (auto* button : {&m_Popup->confirmButton, &m_Popup->cancelButton})
        {
            GameObject* made = MakeGameObject(button == &m_Popup->confirmButton ? "confirm" : "cancel", TransformOf(root));
            *button = AddScriptOn<Sprite2DToolkit::UIItemComponent>(made);
            made->Activate();
        }
        m_Popup->titleText = AddSceneScript<RichText::RichTextBase>("title", true, TransformOf(root));
        m_Popup->messageText = AddSceneScript<RichText::RichTextBase>("message", true, TransformOf(root));
        // The pool is created with no spares and then given this very object, so the sequence
        // spawns the pop-up whose buttons the test presses.
        Game::Core::ObjectPool::Instance()->CreatePool(m_Popup->gameObject(), 0);
        Game::Core::ObjectPool::Release(m_Popup->gameObject(), true);
    }
    void TearDown() override
    {
        m_Popup = nullptr;
        TitleSequencesTest::TearDown();
    }
    // Waits for the pop-up and answers it.
    void Answer(bool yes)
    {
        Frames(0.1);
        // A failed assertion here leaves just this helper; the calling test goes on to its own
        // checks.
        ASSERT_TRUE(m_Popup->gameObject()->activeSelf());
        (yes ? m_Popup->confirmButton : m_Popup->cancelButton)->Item().SimulateClick();
        // Leaves time for the pop-up to close and for the sequence to read the answer, then ask
        // again or finish.
        Frames(0.2);
    }

    Ref<Game::FrontEnd::PopupWidget> m_Popup;
};

TEST_F(TitleResetTest, TheSavedGameIsResetOnlyAfterTwoYes)
{
    struct Case
    {
        std::vector<bool> answers;
        bool reset;
    };
    // A first no has no second answer, since no further question comes. The confirmed case stands
    // last because it sets the title flag, which would spoil the check of a case after it.
    const Case cases[] = {{{false}, false}, {{true, false}, false}, {{true, true}, true}};
    // The map reloaded is the front end's home scene.
    Game::FrontEnd::TestFrontEndContext context;
    context.homeSceneName = "District";
    // The intro clears the title flag, so a flag found set below comes from the reset.
    Intro();
    for (const Case& c : cases)
    {
        m_Host->calls.clear();
        m_Loader->Clear();
        m_Title.manager->ResetProgress();
        for (bool yes : c.answers)
            Answer(yes);
        EXPECT_EQ(c.reset ? 1u : 0u, m_Host->Count("ResetSavedGame")) << c.answers.size();
        EXPECT_EQ(c.reset, TitleTransitionManager::get_ShowTitleFlag());
        EXPECT_EQ(c.reset ? 1u : 0u, m_Loader->Count());
        if (c.reset)
        {
            EXPECT_EQ("District", m_Loader->Last().sceneName);
            // Unlike the load of the opening, this one keeps the required check.
            EXPECT_FALSE(m_Loader->Last().skipRequiredCheck);
            EXPECT_EQ(1u, m_Host->Count("SetReturnScene District"));
        }
        // Back in the pool and hidden after either answer, ready for the next case to spawn it
        // again.
        EXPECT_FALSE(m_Popup->gameObject()->activeSelf());
    }
}
} // namespace

// Registered like a game's script class, with the two handlers that the fixture binds to the
// closing message and to TitleFinished.
NUVRO_SCRIPT_CLASS(SequenceListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.FrontEnd.Tests", "SequenceListener")
{
    c.Method("OnTitleClosed", &SequenceListener::OnTitleClosed);
    c.Method("OnTitleFinished", &SequenceListener::OnTitleFinished);
}
