// The particle attractor on the real player loop over fake particle systems: one listing
// per system, the start delay, the flight's growing steps, arrivals and their events,
// systems simulating in local space, the completion that drops only its own handlers,
// a system whose maximum grew after it was listed, and the emission helpers.

#include "Game/Core/Helpers/ParticleAttractor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Helpers/FakeParticleCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Core::ParticleAttractor;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Writes each call it receives as a word into one list, so a test can compare which handlers ran
// and in what order with a single check.
class AttractorListener : public ScriptRuntime::Object
{
public:
    void OnArrived() { m_Events.push_back("arrived"); }
    // A sender other than m_Expected is written as a different word, so a wrong system breaks the
    // comparison of the event list.
    void OnArrivedFrom(Ref<NuvroEngine::ParticleSystem> system) { m_Events.push_back(system.Get() == m_Expected ? "arrived from" : "arrived from another"); }
    void OnCompleted() { m_Events.push_back("completed"); }
    void OnCompletedBy(Ref<ParticleAttractor>) { m_Events.push_back("completed by"); }
    std::vector<std::string> m_Events;
    // Used for comparing identity, not for access. AddSystem points it at the newest system, so
    // arrivals from an earlier one would read as "arrived from another".
    const NuvroEngine::ParticleSystem* m_Expected = nullptr;
};

class ParticleAttractorTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        m_Particles = std::make_unique<Game::Core::FakeParticleCalls>();
        // The loop's first frame has a fixed step of its own.
        m_Loop.Frame(0.1);
        Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("attractor"));
        m_Attractor = holder->AddComponent<ParticleAttractor>();
        m_Listener = ScriptRuntime::New<AttractorListener>();
        Listen();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the script references go first, then the fake particle calls,
        // and the base fixture last.
        m_Attractor = nullptr;
        m_Listener = nullptr;
        m_Particles.reset();
        ScriptLoopTest::TearDown();
    }
    // Subscribes one handler to each of the four events. The completion pair is dropped when a
    // flight completes, so a test that wants to hear a second completion has to call this again.
    void Listen()
    {
        AttractorListener* listener = m_Listener.Get();
        m_Attractor->add_ParticleArrived(ParticleAttractor::PlainHandler(listener, &AttractorListener::OnArrived));
        m_Attractor->add_ParticleArrivedFrom(ParticleAttractor::SystemHandler(listener, &AttractorListener::OnArrivedFrom));
        m_Attractor->add_Completed(ParticleAttractor::PlainHandler(listener, &AttractorListener::OnCompleted));
        m_Attractor->add_CompletedBy(ParticleAttractor::AttractorHandler(listener, &AttractorListener::OnCompletedBy));
    }
    // Each vector becomes the position of one live particle, and an empty list gives a system with
    // nothing live. The position is that of the system itself, which matters once it simulates in
    // local space.
    Ref<NuvroEngine::ParticleSystem> AddSystem(std::vector<Vector3> particles, Vector3 position = {0, 0, 0})
    {
        Ref<NuvroEngine::ParticleSystem> system = m_Particles->AddSystem(position);
        m_Particles->System(system.Get()).particles = std::move(particles);
        m_Listener->m_Expected = system.Get();
        return system;
    }
    // Returns the fake's own list by reference, so a test sees removals after a frame and can also
    // assign a whole new set of particles.
    std::vector<Vector3>& ParticlesOf(const Ref<NuvroEngine::ParticleSystem>& system) { return m_Particles->System(system.Get()).particles; }

    std::unique_ptr<Game::Core::FakeParticleCalls> m_Particles;
    Ref<ParticleAttractor> m_Attractor;
    Ref<AttractorListener> m_Listener;
};

TEST_F(ParticleAttractorTest, ASystemIsListedOnceAndWaitsItsDelayBeforeAnythingMoves)
{
    EXPECT_FLOAT_EQ(10.0f, m_Attractor->startSpeed);
    EXPECT_FLOAT_EQ(1.1f, m_Attractor->speedGrowth);
    // Set before Attract, because the entry already carries its delay of 0.21 right after the
    // call, before a frame has run.
    m_Attractor->startDelay = 0.2f;
    Ref<NuvroEngine::ParticleSystem> system = AddSystem({{100, 0, 0}});
    m_Attractor->Attract(system);
    m_Attractor->Attract(system);
    EXPECT_EQ(1, m_Attractor->Count());
    // The startDelay of 0.2 plus a fixed 0.01. The tests that leave startDelay alone therefore
    // spend one frame of 0.1 s on the delay before anything moves.
    EXPECT_FLOAT_EQ(0.21f, (*m_Attractor->systems)[0]->delay);

    // 0.21 s of delay: frames of 0.1 s leave 0.11, 0.01, then it runs out without a move.
    for (int frame = 0; frame < 3; ++frame)
    {
        m_Loop.Frame(0.1);
        EXPECT_FLOAT_EQ(100.0f, ParticlesOf(system)[0].x) << frame;
    }
    // A system that is still waiting counts as running, although none of its particles has moved.
    EXPECT_TRUE(m_Attractor->isRunning);
    m_Loop.Frame(0.1);
    // The first moving step is startSpeed itself, 10 units for this frame: 100 - 10 = 90.
    EXPECT_NEAR(90.0f, ParticlesOf(system)[0].x, 1e-4f);
}

TEST_F(ParticleAttractorTest, AParticleCoversTheGrowingSumOfStepsAndArrivesInItsFourthMovingFrame)
{
    // One particle is far away and one already sits on the target, which gives an early and a late
    // arrival in the same flight.
    Ref<NuvroEngine::ParticleSystem> system = AddSystem({{100, 0, 0}, {0, 0, 0}});
    m_Attractor->Attract(system);
    m_Loop.Frame(0.1); // the delay of 0.01 runs out
    // Even the particle on the target stays while the delay runs, since arrivals are found in
    // moving frames.
    ASSERT_EQ(2u, ParticlesOf(system).size());

    // The speed grows by 1.1 a frame (10, 11, 12.1, 13.31) and a step is the sum so far: 10, 21,
    // 33.1, 46.41. From 100 that leaves 90, then 69, then 35.9.
    const float expected[] = {90.0f, 69.0f, 35.9f};
    for (float distance : expected)
    {
        m_Loop.Frame(0.1);
        ASSERT_EQ(1u, ParticlesOf(system).size());
        EXPECT_NEAR(distance, ParticlesOf(system)[0].x, 1e-3f);
        // The exact float comparison holds because distance is a copy of the array element.
        if (distance == expected[0])
        {
            EXPECT_EQ((std::vector<std::string>{"arrived", "arrived from"}), m_Listener->m_Events) << "the one at the target arrives at once";
        }
    }
    // The fourth step of 46.41 is longer than the 35.9 left, so the particle arrives and is
    // removed.
    m_Loop.Frame(0.1);
    EXPECT_TRUE(ParticlesOf(system).empty());
    EXPECT_EQ((std::vector<std::string>{"arrived", "arrived from", "arrived", "arrived from"}), m_Listener->m_Events);
    EXPECT_EQ(1, m_Attractor->Count()) << "not complete until a frame finds nothing live";

    m_Loop.Frame(0.1);
    EXPECT_EQ((std::vector<std::string>{"arrived", "arrived from", "arrived", "arrived from", "completed", "completed by"}), m_Listener->m_Events);
    EXPECT_EQ(0, m_Attractor->Count());
    EXPECT_FALSE(m_Attractor->isRunning);
    EXPECT_EQ(0u, m_Attractor->Completed.Count());
    EXPECT_EQ(0u, m_Attractor->CompletedBy.Count());
    EXPECT_EQ(1u, m_Attractor->ParticleArrived.Count()) << "the arrival handlers stay";
    EXPECT_EQ(1u, m_Attractor->ParticleArrivedFrom.Count());

    // The next flight tells arrivals but no completion to a listener that did not subscribe again.
    m_Listener->m_Events.clear();
    Ref<NuvroEngine::ParticleSystem> next = AddSystem({{5, 0, 0}});
    m_Attractor->Attract(next);
    // A step of 10 covers the distance of 5, so the frames are the delay, the arrival, the one
    // that finds nothing live, and a spare.
    for (int frame = 0; frame < 4; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_EQ((std::vector<std::string>{"arrived", "arrived from"}), m_Listener->m_Events);
    EXPECT_EQ(0, m_Attractor->Count());
}

TEST_F(ParticleAttractorTest, ALocalSpaceSystemAimsAtTheTargetInItsOwnSpace)
{
    // The system stands at x = 10, so the attractor at the origin is (-10, 0, 0) to it.
    Ref<NuvroEngine::ParticleSystem> system = AddSystem({{0, 20, 0}}, {10, 0, 0});
    // Simulation space 0 is the local one, where particle positions are relative to the system.
    m_Particles->System(system.Get()).simulationSpace = 0;
    m_Attractor->Attract(system);
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    // Ten units of the 22.36 towards (-10, 0, 0).
    const float t = 10.0f / std::sqrt(500.0f);
    EXPECT_NEAR(-10.0f * t, ParticlesOf(system)[0].x, 1e-4f);
    EXPECT_NEAR(20.0f - 20.0f * t, ParticlesOf(system)[0].y, 1e-4f);
    EXPECT_NEAR(-10.0f, m_Attractor->targetPosition.x, 1e-4f);
}

TEST_F(ParticleAttractorTest, ParticlesPastTheMaximumAtListingAreKeptWhenTheMaximumGrew)
{
    Ref<NuvroEngine::ParticleSystem> system = AddSystem({{100, 0, 0}, {0, 100, 0}});
    m_Particles->System(system.Get()).maxParticles = 2;
    m_Attractor->Attract(system);
    // Raised after the listing on purpose: storage sized for the two particles allowed then would
    // be too small for the four that are live now.
    m_Particles->System(system.Get()).maxParticles = 5;
    ParticlesOf(system) = {{100, 0, 0}, {0, 100, 0}, {0, 0, 100}, {-100, 0, 0}};
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    ASSERT_EQ(4u, ParticlesOf(system).size());
    // Indices 2 and 3 are the particles beyond the old maximum. Both must survive and take the
    // same first step of 10 as the others.
    EXPECT_NEAR(90.0f, ParticlesOf(system)[2].z, 1e-4f);
    EXPECT_NEAR(-90.0f, ParticlesOf(system)[3].x, 1e-4f);
}

TEST_F(ParticleAttractorTest, TheEmissionHelpersSwitchAndSetTheRate)
{
    Ref<NuvroEngine::ParticleSystem> system = AddSystem({});
    ParticleAttractor::SetEmissionEnabled(system, false);
    EXPECT_FALSE(m_Particles->System(system.Get()).emissionEnabled);
    ParticleAttractor::SetEmissionEnabled(system, true);
    EXPECT_TRUE(m_Particles->System(system.Get()).emissionEnabled);
    ParticleAttractor::SetEmissionRate(system, 7.5f);
    EXPECT_FLOAT_EQ(7.5f, ParticleAttractor::GetEmissionRate(system));
    // Read from the fake as well as through the getter, so a setter and getter that agreed on the
    // wrong place would still fail.
    EXPECT_FLOAT_EQ(7.5f, m_Particles->System(system.Get()).emissionRate);
}
} // namespace

// Stands outside the unnamed namespace, whose members can still be named from the enclosing scope
// of the same source file.
NUVRO_SCRIPT_CLASS(AttractorListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Core.Tests", "AttractorListener")
{
    c.Method("OnArrived", &AttractorListener::OnArrived);
    c.Method("OnArrivedFrom", &AttractorListener::OnArrivedFrom);
    c.Method("OnCompleted", &AttractorListener::OnCompleted);
    c.Method("OnCompletedBy", &AttractorListener::OnCompletedBy);
}
