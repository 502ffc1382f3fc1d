// The unlock marker: a raised key saves 1 and plays the reveal (each time it is raised),
// other keys change nothing, a saved reveal comes back on load only with restoreOnLoad, and
// a marker disabled and enabled again listens once.

#include "Game/Missions/MapUi/UnlockMarker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Missions/Tracking/MissionTracker.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Figures::SaveSystem;
using Game::Missions::MissionTracker;
using Game::Missions::UnlockMarker;
using ScriptRuntime::Ref;

// The same text serves as the marker's unlock key, the key raised on the tracker and the key the
// save is read under.
constexpr const char* kKey = "HarbourBridgeOpen";

// Gives each test its own tracker and animator recorder on top of the player data fixture, so
// subscriptions and recorded plays cannot carry over from one test to the next.
class UnlockMarkerTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        // Both image names go in before the base SetUp runs, so they are already listed when it
        // does its work.
        m_MoreImages.push_back("Game.Missions.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        PlayerDataTestFixture::SetUp();
        // Comes before Instance, so the tracker fetched below is not one left in the statics by an
        // earlier test.
        MissionTracker::ResetStatics();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        m_Tracker = MissionTracker::Instance();
    }
    void TearDown() override
    {
        // The markers are destroyed while the tracker they subscribed to still exists; the tracker
        // and the recorder go after them.
        for (const Ref<NuvroEngine::GameObject>& made : m_Made)
            NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        if (m_Tracker != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Tracker->gameObject().Get());
        m_Tracker = nullptr;
        MissionTracker::ResetStatics();
        m_Animators.reset();
        PlayerDataTestFixture::TearDown();
    }
    // A marker with an animator and a reveal object, enabled (which sets it up).
    Ref<UnlockMarker> MakeMarker(bool restoreOnLoad)
    {
        Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Marker"));
        m_Made.push_back(object);
        // Inactive while the component is added and filled in, so the marker is not enabled before
        // it has its key, restore flag and reveal object. SetActive(true) at the end then sets it
        // up with those values.
        object->SetActive(false);
        Ref<UnlockMarker> marker = object->AddComponent<UnlockMarker>();
        marker->unlockKey = System::String::New(kKey);
        marker->revealName = System::String::New("Reveal");
        marker->restoreOnLoad = restoreOnLoad;
        marker->revealObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Revealed"));
        m_Made.push_back(marker->revealObject);
        marker->animator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        m_KeptAnimators.push_back(marker->animator);
        object->SetActive(true);
        return marker;
    }
    // Returns the start positions of the marker's recorded plays, oldest first: 0 is a reveal from
    // its beginning, 1 a jump to its end, and an empty result means nothing was played.
    std::vector<float> Plays(const Ref<UnlockMarker>& marker)
    {
        std::vector<float> times;
        for (const auto& play : m_Animators->Of(marker->animator.Get()).plays)
            times.push_back(play.normalizedTime);
        return times;
    }
    void Raise(const char* key) { m_Tracker->RaiseUnlock(System::String::New(key)); }

    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    Ref<MissionTracker> m_Tracker;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
    std::vector<Ref<NuvroEngine::Animator>> m_KeptAnimators;
};

TEST_F(UnlockMarkerTest, ARaisedKeySavesAndPlaysTheRevealEachTime)
{
    Ref<UnlockMarker> marker = MakeMarker(false);
    EXPECT_FALSE(marker->revealObject->activeSelf()) << "hidden until the reveal";
    Raise("OtherKey");
    EXPECT_TRUE(Plays(marker).empty()) << "another marker's key";
    EXPECT_FALSE(marker->revealObject->activeSelf());
    // Compares with "not 1" rather than a fixed number, so the check does not depend on what an
    // unsaved key reads as.
    EXPECT_NE(1, SaveSystem::GetInt(kKey));

    Raise(kKey);
    EXPECT_EQ(1, SaveSystem::GetInt(kKey));
    EXPECT_TRUE(marker->revealObject->activeSelf());
    // Clears the saved 1, so the check after the second raise can pass only if that raise writes
    // it again.
    SaveSystem::SetInt(kKey, 0);
    Raise(kKey);
    EXPECT_EQ(1, SaveSystem::GetInt(kKey)) << "saved again";
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f}), Plays(marker)) << "the reveal from its start, twice";
}

TEST_F(UnlockMarkerTest, ASavedRevealComesBackOnLoadOnlyWhenTheMarkerRestores)
{
    SaveSystem::SetInt(kKey, 1);
    // Both markers use the same key and the same saved 1; they differ only in restoreOnLoad.
    Ref<UnlockMarker> plain = MakeMarker(false);
    Ref<UnlockMarker> restoring = MakeMarker(true);
    EXPECT_FALSE(plain->revealObject->activeSelf()) << "waits for the key to be raised again";
    EXPECT_TRUE(Plays(plain).empty());
    EXPECT_TRUE(restoring->revealObject->activeSelf());
    EXPECT_EQ(std::vector<float>{1.0f}, Plays(restoring)) << "jumps to the reveal's end";

    // The save already holds 1 here, yet the plain marker still plays from 0: an earlier unlock
    // does not hold back the reveal.
    Raise(kKey);
    EXPECT_TRUE(plain->revealObject->activeSelf());
    EXPECT_EQ(std::vector<float>{0.0f}, Plays(plain));
}

TEST_F(UnlockMarkerTest, ADisabledAndEnabledMarkerListensOnce)
{
    Ref<UnlockMarker> marker = MakeMarker(false);
    // Start sets up after the end of the first frame, so these frames let its Setup follow the one
    // made on enabling.
    m_Loop.Frame(1.0 / 30.0);
    m_Loop.Frame(1.0 / 30.0);
    marker->gameObject()->SetActive(false);
    Raise(kKey);
    EXPECT_TRUE(Plays(marker).empty()) << "a disabled marker does not listen";
    marker->gameObject()->SetActive(true);
    // One more Setup on top of the one from enabling; a second subscription would show up as two
    // plays for the single raise below.
    marker->Setup();
    Raise(kKey);
    EXPECT_EQ(1u, Plays(marker).size());
}
} // namespace
