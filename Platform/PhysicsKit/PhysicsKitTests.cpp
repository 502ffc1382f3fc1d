/*
 * Checks the physics kit from object creation to long simulations: refusals and their reports,
 * filtering, triggers, contacts, cooking, scene queries and bit-exact stepping. The fixtures build
 * on each other: the base one owns the foundation, the physics object and the recording callbacks,
 * and derived ones add a box on a floor, a cooking object or a small scene to query. A step is
 * split in three, since simulate hands tasks to a queue that the test itself runs before it
 * fetches results. Scenes and actors are remembered and released in TearDown, where the
 * allocator's live count must return to zero.
 */
#include "Platform/PhysicsKit/PhysicsKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Platform/TestSupport/ByteDigest.h"

using namespace PhysicsKit;

namespace
{
// Stands in for the host's memory and counts the blocks that are out. TearDown compares the count
// with zero, so a kit object that is made and not given back fails the test that made it.
class CountingAllocator final : public AllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override
    {
        ++live;
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up to the next 16: 20 becomes 32, 32 stays 32. The blocks go back through std::free,
        // which accepts memory from aligned_alloc.
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* pointer) override
    {
        // A null pointer had no matching allocation, so it must leave the count alone; counting it
        // would hide a block still out.
        if (pointer == nullptr)
            return;
        --live;
        std::free(pointer);
    }
    int live = 0;
};

class RecordingErrors final : public ErrorCallback
{
public:
    // The text is copied into a std::string, so a report can be read after the call that raised it
    // has returned.
    void reportError(int32_t code, const char* message, const char*, int) override { reports.push_back({code, message}); }
    struct Report
    {
        int32_t code;
        std::string message;
    };
    std::vector<Report> reports;
};

// Runs tasks when the test says so, as a job system whose workers are all busy would.
class QueuedDispatcher final : public CpuDispatcher
{
public:
    // The task is queued without being run, so between simulate and RunAll a test can look at a
    // step that is under way.
    void submitTask(BaseTask& task) override { queued.push_back(&task); }
    uint32_t getWorkerCount() const override { return 1; }
    void RunAll()
    {
        // The queue is looked at afresh on each turn, so a task submitted while another runs or is
        // released still runs in this same call. That is how a completion task set free by a step
        // gets its turn.
        while (!queued.empty())
        {
            BaseTask* task = queued.front();
            // The task leaves the queue before it runs, so a submission made from inside run is
            // appended behind it and cannot disturb the entry being handled.
            queued.erase(queued.begin());
            // The name is noted before run and release, after which the task may be gone. The
            // vector keeps the order in which tasks ran.
            ran.push_back(task->getName());
            task->run();
            task->release();
        }
    }
    std::vector<BaseTask*> queued;
    std::vector<std::string> ran;
};

class DoneTask final : public LightCpuTask
{
public:
    void run() override { done = true; }
    const char* getName() const override { return "Done"; }
    bool done = false;
};

// What the filter shader was asked, and what it is to answer. A test sets answer and pairFlags
// before the step in which a pair is decided; changing them later has no effect on a pair until it
// is decided again.
struct FilterLog
{
    std::vector<std::pair<FilterObject, FilterObject>> calls;
    uint32_t answer = 0;
    uint32_t pairFlags = 0;
};

// userData must point to a FilterLog, which the tests hand over as the scene's filterShaderData.
// Giving each scene its own log is what lets a test tell apart the pairs of two scenes.
uint32_t LoggingShader(const FilterObject& first, const FilterObject& second, uint32_t& pairFlags, void* userData)
{
    FilterLog& log = *static_cast<FilterLog*>(userData);
    log.calls.emplace_back(first, second);
    pairFlags = log.pairFlags;
    return log.answer;
}

// Keeps trigger events in the order they arrive. The shapes are held as plain pointers for
// comparing with the shapes a test made, so the log owns nothing.
class TriggerLog final : public SimulationEventCallback
{
public:
    void onTrigger(Shape& trigger, Shape& other, bool entered) override { events.push_back({&trigger, &other, entered}); }
    struct Event
    {
        Shape* trigger;
        Shape* other;
        bool entered;
    };
    std::vector<Event> events;
};

class ContactLog final : public SimulationEventCallback
{
public:
    void onTrigger(Shape&, Shape&, bool) override {}
    void onContact(const ContactPairReport& report) override
    {
        // The braces fill Event by position, so the order here must match the order of its fields;
        // the empty last pair is the points vector, filled on the next line.
        Event event{report.actor0, report.actor1, report.shape0, report.shape1, report.events, report.hasImpulses, {}};
        // The contact points are copied by value out of the report, so an event can be examined
        // after the step has ended. With a count of 0 the vector stays empty.
        event.points.assign(report.points, report.points + report.pointCount);
        events.push_back(event);
    }
    struct Event
    {
        Actor* actor0;
        Actor* actor1;
        Shape* shape0;
        Shape* shape1;
        uint32_t events;
        bool hasImpulses;
        std::vector<ContactPoint> points;
    };
    // The event masks alone, in order of arrival, so that a whole run can be compared with one
    // expected list such as found, persists, lost.
    std::vector<uint32_t> Kinds() const
    {
        std::vector<uint32_t> kinds;
        for (const Event& event : events)
            kinds.push_back(event.events);
        return kinds;
    }
    std::vector<Event> events;
};

Pose At(float x, float y, float z)
{
    return Pose{Quat{}, Vec3{x, y, z}};
}

class PhysicsKitTest : public ::testing::Test
{
protected:
    // ASSERT_NE ends SetUp at the first object that cannot be made, so the lines after it may use
    // the pointers without a check.
    void SetUp() override
    {
        m_Foundation = CreateFoundation(kFoundationVersion, m_Allocator, m_Errors);
        ASSERT_NE(m_Foundation, nullptr);
        m_Physics = CreatePhysics(kPhysicsVersion, *m_Foundation, TolerancesScale());
        ASSERT_NE(m_Physics, nullptr);
        m_Material = m_Physics->createMaterial(0.6f, 0.6f, 0.0f);
    }
    void TearDown() override
    {
        // Scenes go before the actors in them, and both before the physics object and the
        // foundation they were made from. The fixture's material has no release of its own here,
        // yet the live count must still reach zero, so the physics object's release has to let it
        // go.
        for (Scene* scene : m_Scenes)
            scene->release();
        for (Actor* actor : m_Actors)
            actor->release();
        m_Physics->release();
        m_Foundation->release();
        // Disarms creation failures that a test asked for and did not use up, which would
        // otherwise strike in the SetUp of a later test in the same process.
        ClearCreationFailures();
        EXPECT_EQ(m_Allocator.live, 0) << "every kit object went back to the host's allocator";
    }

    // Makes a scene that filters through m_Filter and runs on the queued dispatcher. The result
    // goes on the release list without a check, so a test that expects a null scene has to empty
    // that list afterwards.
    Scene* MakeScene(uint32_t flags = 0)
    {
        SceneDesc desc(m_Physics->getTolerancesScale());
        desc.gravity = Vec3{0, -10, 0};
        desc.cpuDispatcher = &m_Dispatcher;
        desc.filterShader = &LoggingShader;
        desc.filterShaderData = &m_Filter;
        desc.flags = flags;
        Scene* scene = m_Physics->createScene(desc);
        m_Scenes.push_back(scene);
        return scene;
    }
    // Puts an actor on the release list and returns it with its own type, so creation and
    // registration fit in one expression. A test must not release a kept actor itself, as TearDown
    // will do so.
    template<typename ActorType>
    ActorType* Keep(ActorType* actor)
    {
        m_Actors.push_back(actor);
        return actor;
    }
    // Sizes are half extents, so 0.5 on each axis gives a cube of edge 1. The shape is made
    // exclusive, for the one actor it is attached to; a test that detaches it has to release it.
    Shape* AddBox(Actor& actor, const Vec3& halfExtents, uint32_t flags = kShapeSimulation | kShapeSceneQuery)
    {
        Shape* shape = m_Physics->createShape(Geometry::Box(halfExtents), &m_Material, 1, true, flags);
        EXPECT_NE(shape, nullptr);
        actor.attachShape(*shape);
        return shape;
    }
    // simulate queues the work, RunAll carries it out on the test's own thread, and fetchResults
    // closes the step. Leaving out the middle call would ask for the results of a step that has
    // not run.
    void Step(Scene& scene, float seconds = 0.02f)
    {
        ASSERT_TRUE(scene.simulate(seconds));
        m_Dispatcher.RunAll();
        ASSERT_TRUE(scene.fetchResults(true));
    }

    CountingAllocator m_Allocator;
    RecordingErrors m_Errors;
    QueuedDispatcher m_Dispatcher;
    FilterLog m_Filter;
    Foundation* m_Foundation = nullptr;
    Physics* m_Physics = nullptr;
    Material* m_Material = nullptr;
    std::vector<Scene*> m_Scenes;
    std::vector<Actor*> m_Actors;
};

TEST_F(PhysicsKitTest, OneFoundationAtTheKitsVersionsAndCreationsFailWhenAsked)
{
    EXPECT_EQ(CreateFoundation(kFoundationVersion, m_Allocator, m_Errors), nullptr) << "one foundation per process";
    EXPECT_EQ(CreatePhysics(kPhysicsVersion, *m_Foundation, TolerancesScale()), nullptr) << "one physics object";
    EXPECT_TRUE(InitExtensions(*m_Physics));

    // Arms one failure for each kind of creation named in the mask. Each call below uses up its
    // own, which is why the second createMaterial succeeds with no clearing in between.
    FailCreations(kCreateExtensions | kCreateMaterial | kCreateActor | kCreateShape | kCreateScene);
    EXPECT_FALSE(InitExtensions(*m_Physics));
    EXPECT_EQ(m_Physics->createMaterial(1, 1, 0), nullptr);
    EXPECT_EQ(m_Physics->createRigidDynamic(At(0, 0, 0)), nullptr);
    EXPECT_EQ(m_Physics->createShape(Geometry::Sphere(1), &m_Material, 1, true, kShapeSimulation), nullptr);
    EXPECT_EQ(MakeScene(), nullptr);
    // MakeScene has put the null scene on the release list, and TearDown would call release
    // through it.
    m_Scenes.clear();
    // Each hook fails one creation only.
    Material* material = m_Physics->createMaterial(1, 1, 0);
    EXPECT_NE(material, nullptr);
    material->release();
}

TEST_F(PhysicsKitTest, MaterialsStopAtTheCapAndTheFirstStaysFirst)
{
    std::vector<Material*> made;
    // The loop ends at the first null, which is how the kit says the cap is reached. The fixture's
    // own material counts towards the cap too, so fewer than kMaxMaterials are made here.
    while (Material* material = m_Physics->createMaterial(0.5f, 0.5f, 2.0f))
        made.push_back(material);
    EXPECT_EQ(m_Physics->getNbMaterials(), kMaxMaterials);
    // The materials were made with a restitution of 2.0, which is brought down to 1.0 instead of
    // being refused.
    EXPECT_EQ(made.front()->getRestitution(), 1.0f) << "restitution is held to [0, 1]";
    made.back()->release();
    EXPECT_NE(m_Physics->createMaterial(0, 0, 0), nullptr) << "a released material makes room";
    Material* first = nullptr;
    // The array has room for one entry, so one is written and 1 returned. It must be the material
    // made in SetUp, even after others were added, released and added again.
    ASSERT_EQ(m_Physics->getMaterials(&first, 1), 1u);
    EXPECT_EQ(first, m_Material);
}

TEST_F(PhysicsKitTest, DegenerateGeometryIsRefusedWithAReport)
{
    const float inf = std::numeric_limits<float>::infinity();
    const Geometry cases[] = {
        Geometry::Sphere(0),
        Geometry::Sphere(-1),
        Geometry::Sphere(std::numeric_limits<float>::quiet_NaN()),
        Geometry::Box(Vec3{1, 0, 1}),
        Geometry::Box(Vec3{1, inf, 1}),
        Geometry::Capsule(0, 1),
        Geometry::Capsule(1, -0.5f),
        Geometry(),
    };
    // A report is expected for each entry, so the count below matches the table's length; a
    // refusal without a report would make it fall short.
    for (const Geometry& geometry : cases)
        EXPECT_EQ(m_Physics->createShape(geometry, &m_Material, 1, true, kShapeSimulation), nullptr);
    ASSERT_EQ(m_Errors.reports.size(), std::size(cases));
    for (const auto& report : m_Errors.reports)
        EXPECT_EQ(report.code, kErrorInvalidParameter);

    Shape* capsule = m_Physics->createShape(Geometry::Capsule(0.5f, 0), &m_Material, 1, true, kShapeSimulation);
    ASSERT_NE(capsule, nullptr) << "a capsule of no height is a sphere";
    // A failed change must leave the shape as it was: the kind is still a capsule after the empty
    // box is refused.
    EXPECT_FALSE(capsule->setGeometry(Geometry::Box(Vec3{0, 0, 0})));
    EXPECT_EQ(capsule->getGeometry().kind, Geometry::kCapsule);
    EXPECT_EQ(m_Physics->createShape(Geometry::Sphere(1), nullptr, 0, true, kShapeSimulation), nullptr) << "no material";
    // A shape can be solid or a trigger but not both, so the two flags together are refused.
    EXPECT_EQ(m_Physics->createShape(Geometry::Sphere(1), &m_Material, 1, true, kShapeSimulation | kShapeTrigger), nullptr);
    capsule->release();

    // The mask takes one code out of the reported set. The sphere of radius 0 is still refused
    // after that; what changes is that the error callback hears nothing.
    m_Foundation->setErrorLevel(kErrorAll & ~kErrorInvalidParameter);
    m_Errors.reports.clear();
    EXPECT_EQ(m_Physics->createShape(Geometry::Sphere(0), &m_Material, 1, true, kShapeSimulation), nullptr);
    EXPECT_TRUE(m_Errors.reports.empty()) << "codes outside the error level are not reported";
}

TEST_F(PhysicsKitTest, AStepRunsAsATaskAndReleasesTheCompletionTaskAfterIt)
{
    Scene* scene = MakeScene();
    RigidDynamic* body = Keep(m_Physics->createRigidDynamic(At(0, 10, 0)));
    AddBox(*body, Vec3{0.5f, 0.5f, 0.5f});
    scene->addActor(*body);

    DoneTask completion;
    // The completion task is held from two sides, by the test and by the step it was passed to. It
    // can be submitted once both have let go, so dropping the test's reference first must not run
    // it.
    completion.setContinuation(*scene->getTaskManager(), nullptr);
    ASSERT_TRUE(scene->simulate(0.1f, &completion));
    completion.removeReference();
    EXPECT_FALSE(completion.done) << "the kit holds its reference until the step is done";
    EXPECT_FALSE(scene->simulate(0.1f)) << "one step at a time";
    // With false the call does not wait, so it returns at once with nothing to give while the step
    // is still sitting in the queue.
    EXPECT_FALSE(scene->fetchResults(false)) << "the step has not run";
    // One call runs both tasks: the step drops its reference to the completion task, which is then
    // queued behind it and picked up by the same loop.
    m_Dispatcher.RunAll();
    EXPECT_TRUE(completion.done);
    EXPECT_EQ(m_Dispatcher.ran, (std::vector<std::string>{"PhysicsKit.Step", "Done"}));
    EXPECT_TRUE(scene->fetchResults(true));
    // The first fetch closed the step, so a second finds none open. A step must be fetched before
    // the next one can be started.
    EXPECT_FALSE(scene->fetchResults(true)) << "nothing left to fetch";
    EXPECT_LT(body->getGlobalPose().p.y, 10.0f) << "the body fell";
    EXPECT_FALSE(scene->simulate(0.0f)) << "no step of zero time";
}

TEST_F(PhysicsKitTest, GravityStatisticsAndActorLists)
{
    Scene* scene = MakeScene();
    RigidDynamic* falling = Keep(m_Physics->createRigidDynamic(At(0, 0, 0)));
    RigidDynamic* floating = Keep(m_Physics->createRigidDynamic(At(5, 0, 0)));
    RigidDynamic* kinematic = Keep(m_Physics->createRigidDynamic(At(10, 0, 0)));
    RigidStatic* ground = Keep(m_Physics->createRigidStatic(At(0, -50, 0)));
    floating->setDisableGravity(true);
    // A kinematic body gets a statistic of its own but remains a dynamic actor in the lists: 2
    // dynamic and 1 kinematic below, and 3 for kActorRigidDynamic.
    kinematic->setRigidBodyFlag(kBodyKinematic, true);
    for (Actor* actor : std::initializer_list<Actor*>{falling, floating, kinematic, ground})
        scene->addActor(*actor);

    const SimulationStatistics statistics = scene->getSimulationStatistics();
    EXPECT_EQ(statistics.staticBodyCount, 1u);
    EXPECT_EQ(statistics.dynamicBodyCount, 2u);
    EXPECT_EQ(statistics.kinematicBodyCount, 1u);
    EXPECT_EQ(scene->getNbActors(kActorRigidDynamic), 3u);
    Actor* statics[2] = {};
    // The array has room for two, so the returned 1 is the number of static actors found and not
    // the size of the array.
    EXPECT_EQ(scene->getActors(kActorRigidStatic, statics, 2), 1u);
    EXPECT_EQ(statics[0], ground);

    kinematic->setKinematicTarget(At(10, 3, 0));
    // Half a second of free fall is 1.25 m when worked out exactly, and an integrator that updates
    // the velocity first goes further, so the bound of -1 holds either way. The floating body must
    // keep an exact 0.
    Step(*scene, 0.5f);
    EXPECT_LT(falling->getGlobalPose().p.y, -1.0f) << "a body without shapes falls";
    EXPECT_EQ(floating->getGlobalPose().p.y, 0.0f);
    EXPECT_FLOAT_EQ(kinematic->getGlobalPose().p.y, 3.0f) << "a kinematic body reaches its target in one step";
    EXPECT_EQ(ground->getGlobalPose().p.y, -50.0f);
}

TEST_F(PhysicsKitTest, ForcesAndMassProperties)
{
    Scene* scene = MakeScene();
    RigidDynamic* body = Keep(m_Physics->createRigidDynamic(At(0, 0, 0)));
    body->setDisableGravity(true);
    AddBox(*body, Vec3{1, 1, 1});
    ASSERT_TRUE(SetMassAndUpdateInertia(*body, 12.0f));
    EXPECT_EQ(body->getMass(), 12.0f);
    const Vec3 inertia = body->getMassSpaceInertiaTensor();
    // Half extents of 1 make edges of 2, so the moment is 12 * (4 + 4) / 12 = 8.
    EXPECT_NEAR(inertia.x, 8.0f, 1e-3f) << "a 2 m cube of 12 kg: m (h² + d²) / 12";
    scene->addActor(*body);

    body->addForce(Vec3{0, 0, 0}, kForce);
    // The torque is the arm crossed with the force: (1, 0, 0) x (0, 0, 24) = (0, -24, 0). Both
    // sums are read before the step, while they are still waiting to be applied.
    AddForceAtPosition(*body, Vec3{0, 0, 24}, Vec3{1, 0, 0});
    EXPECT_EQ(body->getAccumulatedForce().z, 24.0f);
    EXPECT_EQ(body->getAccumulatedTorque().y, -24.0f) << "a push off the centre also turns the body";
    Step(*scene, 0.5f);
    // 24 N on 12 kg for 0.5 s gives 24 / 12 * 0.5 = 1 m/s.
    EXPECT_NEAR(body->getLinearVelocity().z, 1.0f, 1e-4f) << "a = F / m over half a second";

    // Velocity changes and impulses show in the velocity without a step. The first ignores the
    // mass and adds 1; the second is divided by it, 12 / 12 = 1, which makes 2 in all.
    body->addForce(Vec3{1, 0, 0}, kVelocityChange);
    EXPECT_NEAR(body->getLinearVelocity().x, 1.0f, 1e-6f);
    body->addForce(Vec3{12, 0, 0}, kImpulse);
    EXPECT_NEAR(body->getLinearVelocity().x, 2.0f, 1e-5f);

    RigidDynamic* outside = Keep(m_Physics->createRigidDynamic(At(0, 0, 0)));
    m_Errors.reports.clear();
    outside->addForce(Vec3{1, 0, 0});
    ASSERT_EQ(m_Errors.reports.size(), 1u) << "a force on a body outside every scene is refused";
    EXPECT_EQ(m_Errors.reports[0].code, kErrorInvalidOperation);
}

TEST_F(PhysicsKitTest, AnActorStaysWhereItIsThroughEachMassFrameAndSpinsAboutItsCentre)
{
    // A point of the actor's frame, in the world.
    auto place = [](const Pose& pose, const Vec3& point) {
        // Turns the point without building a matrix: u is q x point and v is q x u, and the turned
        // point is point + 2 * (w * u + v). This holds for unit quaternions; the pose's position
        // is added last.
        const Quat& q = pose.q;
        const Vec3 u{q.y * point.z - q.z * point.y, q.z * point.x - q.x * point.z, q.x * point.y - q.y * point.x};
        const Vec3 v{q.y * u.z - q.z * u.y, q.z * u.x - q.x * u.z, q.x * u.y - q.y * u.x};
        return Vec3{point.x + 2 * (q.w * u.x + v.x) + pose.p.x, point.y + 2 * (q.w * u.y + v.y) + pose.p.y, point.z + 2 * (q.w * u.z + v.z) + pose.p.z};
    };
    auto expectNear = [](const Vec3& actual, const Vec3& expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    };
    Scene* scene = MakeScene();
    // The quaternion holds the sine and cosine of 22.5 degrees, a turn of 45 degrees about Y. A
    // start that is turned as well as moved shows up a mass frame applied in the wrong order,
    // which an unturned one would hide.
    const Pose start{Quat{0, 0.38268343f, 0, 0.92387953f}, Vec3{1, 2, 3}};
    RigidDynamic* body = Keep(m_Physics->createRigidDynamic(start));
    body->setDisableGravity(true);
    AddBox(*body, Vec3{1, 1, 1});
    scene->addActor(*body);
    const Pose frames[] = {
        {Quat{}, Vec3{0.5f, 0, 0}},
        {Quat{0.70710678f, 0, 0, 0.70710678f}, Vec3{0, -1, 0.25f}},
        {Quat{}, Vec3{}},
        {Quat{0, 0, 0.38268343f, 0.92387953f}, Vec3{0.75f, 0.5f, -0.5f}},
    };
    // The frames follow one another on the same body, so each is set on top of the last, including
    // a return to the plain centre. The origin and a second point one unit along X are both
    // checked, since an error in rotation can leave the origin in place.
    for (const Pose& frame : frames)
    {
        body->setCMassLocalPose(frame);
        const Pose pose = body->getGlobalPose();
        expectNear(pose.p, start.p);
        expectNear(place(pose, Vec3{1, 0, 0}), place(start, Vec3{1, 0, 0}));
        EXPECT_EQ(body->getCMassLocalPose().p.x, frame.p.x);
    }
    // Spun without a push, the actor turns about its centre of mass, which stays put.
    const Vec3 centre = place(start, frames[3].p);
    body->setAngularVelocity(Vec3{0, 2, 0});
    Step(*scene, 0.25f);
    const Pose turned = body->getGlobalPose();
    expectNear(place(turned, frames[3].p), centre);
    // The centre is about 0.9 m from the origin in the horizontal plane and the turn is about 0.5
    // rad, so the origin should travel some 0.45 m. The low bound leaves room for damping.
    EXPECT_GT(std::fabs(turned.p.x - start.p.x) + std::fabs(turned.p.z - start.p.z), 0.05f) << "the actor's origin swings about the centre";
}

// The kept pose comes out in the same bits as the pose worked out afresh, whatever moved the
// body since it was last kept, down to the sign of a zero.
TEST_F(PhysicsKitTest, AKeptPoseIsTheFreshPoseAfterEveryChangeOfTheBody)
{
    Scene* scene = MakeScene();
    RigidDynamic* body = Keep(m_Physics->createRigidDynamic(At(1, 2, 3)));
    AddBox(*body, Vec3{0.5f, 0.5f, 0.5f});
    scene->addActor(*body);
    const Pose elsewhere{Quat{0, 0.38268343f, 0, 0.92387953f}, Vec3{4, 5, 6}};
    // The changes run in order on one body, each from the state the one before it left. Reordering
    // them alters what is tested: the negative zero, for example, has to follow the same placement
    // with a positive one.
    const struct
    {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"nothing yet", [] {}},
        {"nothing since", [] {}},
        {"placed elsewhere", [&] { body->setGlobalPose(elsewhere); }},
        {"placed with a zero", [&] { body->setGlobalPose(Pose{Quat{0, 0, 0, 1}, Vec3{0, 5, 6}}); }},
        {"turned by the zero's negative", [&] { body->setGlobalPose(Pose{Quat{-0.0f, 0, 0, 1}, Vec3{0, 5, 6}}); }},
        {"turned where it stands", [&] { body->setGlobalPose(Pose{Quat{0, 0, 0.70710678f, 0.70710678f}, Vec3{0, 5, 6}}); }},
        {"its centre of mass moved", [&] { body->setCMassLocalPose(Pose{Quat{}, Vec3{0.25f, 0, 0}}); }},
        {"stepped", [&] { Step(*scene); }},
        {"stepped again", [&] { Step(*scene); }},
        {"placed back where it was", [&] { body->setGlobalPose(elsewhere); }},
        // The body's origin lands on 1024, where floats lie 2^-13 apart; the centre of mass
        // then moves by 2^-14, half that spacing, so the body is placed back on the same bits
        // while the actor's pose, worked out near 0.5, moves by that much.
        {"placed with its centre of mass far off",
         [&] {
             body->setCMassLocalPose(Pose{Quat{}, Vec3{1023.5f, 0, 0}});
             body->setGlobalPose(Pose{Quat{}, Vec3{0.5f, 5, 6}});
         }},
        {"its centre of mass moved while the body stayed put",
         [&] {
             // 1023.5 + 2^-14 is itself a float, since the spacing below 1024 is 2^-14. Adding the
             // actor's 0.5 gives 1024 + 2^-14, a tie that rounds to the even neighbour, 1024. A
             // cache that compared the body's placement alone would miss this change.
             body->setCMassLocalPose(Pose{Quat{}, Vec3{1023.5f + 0x1p-14f, 0, 0}});
             EXPECT_EQ(body->getGlobalPose().p.x, 0.5f - 0x1p-14f) << "the body's origin is still on 1024";
         }},
    };
    // memcmp tells -0.0f from 0.0f, which == treats as equal, so a kept pose with the wrong sign
    // on a zero fails here.
    auto sameBits = [](const Pose& a, const Pose& b) { return std::memcmp(&a, &b, sizeof(Pose)) == 0; };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change();
        const Pose fresh = body->getGlobalPose();
        // The first kept read has to notice the change and the second has to answer from storage;
        // both must match the pose worked out on the line above.
        EXPECT_TRUE(sameBits(body->getGlobalPoseKept(), fresh));
        EXPECT_TRUE(sameBits(body->getGlobalPoseKept(), fresh)) << "read again from what was kept";
    }
}

class FilterTest : public PhysicsKitTest
{
protected:
    // A 1 m box resting just above a wide static floor.
    void MakeBoxOnFloor(uint32_t sceneFlags = 0)
    {
        // The members are overwritten on each call, so a test may build several worlds in a loop.
        // The earlier scenes and actors stay on the release lists until TearDown.
        m_Scene = MakeScene(sceneFlags);
        m_Floor = Keep(m_Physics->createRigidStatic(At(0, -1, 0)));
        m_FloorShape = AddBox(*m_Floor, Vec3{10, 1, 10});
        // The floor's top is at -1 + 1 = 0 and the box's underside at 0.5 - 0.5 = 0, so the two
        // meet from the first step on.
        m_Box = Keep(m_Physics->createRigidDynamic(At(0, 0.5f, 0)));
        m_BoxShape = AddBox(*m_Box, Vec3{0.5f, 0.5f, 0.5f});
        // Words 1 and 2 mark the floor and the box in the filter log. A shape that is replaced
        // later starts without such a word unless the test sets it again.
        m_FloorShape->setSimulationFilterData(FilterData{1, 0, 0, 0});
        m_BoxShape->setSimulationFilterData(FilterData{2, 0, 0, 0});
        m_Scene->addActor(*m_Floor);
        m_Scene->addActor(*m_Box);
    }
    Scene* m_Scene = nullptr;
    RigidStatic* m_Floor = nullptr;
    RigidDynamic* m_Box = nullptr;
    Shape* m_FloorShape = nullptr;
    Shape* m_BoxShape = nullptr;
};

TEST_F(FilterTest, TheShaderDecidesEachNewPairOnceAndAgainAfterAFilterWrite)
{
    MakeBoxOnFloor();
    for (int i = 0; i < 5; ++i)
        Step(*m_Scene);
    // Five steps with the pair in touch and one call: the shader's answer is kept for as long as
    // the pair lives.
    ASSERT_EQ(m_Filter.calls.size(), 1u);
    const uint32_t words[2] = {m_Filter.calls[0].first.data.word0, m_Filter.calls[0].second.data.word0};
    // Either shape may be passed first, so both orders are accepted.
    EXPECT_TRUE((words[0] == 1 && words[1] == 2) || (words[0] == 2 && words[1] == 1));
    EXPECT_EQ(m_Filter.calls[0].first.attributes & kFilterTrigger, 0u);
    EXPECT_GT(m_Box->getGlobalPose().p.y, 0.4f) << "the floor holds the box";

    // Writing the same words makes the kit ask again; now the pair is suppressed.
    m_Filter.answer = kFilterSuppress;
    m_BoxShape->setSimulationFilterData(m_BoxShape->getSimulationFilterData());
    // Thirty steps are 0.6 s, a fall of about 1.8 m from 0.5. The box is then still inside the 2 m
    // thick floor, so the pair has not ended and the shader is asked just that one more time.
    for (int i = 0; i < 30; ++i)
        Step(*m_Scene);
    EXPECT_EQ(m_Filter.calls.size(), 2u);
    EXPECT_EQ(m_Scene->getFilterShaderCallCount(), 2u);
    EXPECT_LT(m_Box->getGlobalPose().p.y, 0.0f) << "a suppressed pair makes no contacts";
}

TEST_F(FilterTest, TriggerShapesAreMarkedAndReportedOnTheFetchingThreadWithoutContacts)
{
    MakeBoxOnFloor();
    TriggerLog log;
    m_Scene->setSimulationEventCallback(&log);
    // Once detached, the exclusive shape belongs to no actor, so the test releases it itself; the
    // actor's release in TearDown would no longer reach it.
    m_Box->detachShape(*m_BoxShape);
    m_BoxShape->release();
    m_BoxShape = AddBox(*m_Box, Vec3{0.5f, 0.5f, 0.5f}, kShapeTrigger);
    m_Box->setDisableGravity(true);
    Step(*m_Scene);
    ASSERT_EQ(m_Filter.calls.size(), 1u);
    // The new shape was given no filter words, so its word0 is 0 while the floor's is 1. That is
    // how the trigger's side is found whichever way round the pair was passed.
    const FilterObject& triggerSide = m_Filter.calls[0].first.data.word0 == 0 ? m_Filter.calls[0].first : m_Filter.calls[0].second;
    EXPECT_EQ(triggerSide.attributes & kFilterTrigger, kFilterTrigger);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].trigger, m_BoxShape);
    EXPECT_EQ(log.events[0].other, m_FloorShape);
    EXPECT_TRUE(log.events[0].entered);

    // Moving the box by its pose takes it out of the floor without a collision; the next step must
    // notice that the overlap has ended and report one leave event.
    m_Box->setGlobalPose(At(0, 5, 0));
    Step(*m_Scene);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_FALSE(log.events[1].entered);

    m_Box->setDisableGravity(false);
    m_Box->setGlobalPose(At(0, 0.4f, 0));
    // From 0.4, 0.6 s of free fall ends near -1.4. Resting on the floor it would stay at about
    // 0.5, so the bound of -1 separates the two clearly.
    for (int i = 0; i < 30; ++i)
        Step(*m_Scene);
    EXPECT_LT(m_Box->getGlobalPose().p.y, -1.0f) << "a trigger shape makes no contacts";
}

// A body that stepped with no trigger shape gets one on its way: the trigger starts where
// the body has got to and goes on with it, meeting what lies ahead and not what it left.
TEST_F(PhysicsKitTest, ATriggerShapeAddedToAMovingBodyGoesOnWithIt)
{
    Scene* scene = MakeScene();
    TriggerLog log;
    scene->setSimulationEventCallback(&log);
    RigidStatic* behind = Keep(m_Physics->createRigidStatic(At(0, 0, 0)));
    Shape* behindShape = AddBox(*behind, Vec3{0.5f, 0.5f, 0.5f});
    RigidStatic* ahead = Keep(m_Physics->createRigidStatic(At(6, 0, 0)));
    Shape* aheadShape = AddBox(*ahead, Vec3{0.5f, 0.5f, 0.5f});
    RigidDynamic* body = Keep(m_Physics->createRigidDynamic(At(0, 0, 0)));
    body->setDisableGravity(true);
    body->setLinearVelocity(Vec3{10, 0, 0});
    scene->addActor(*behind);
    scene->addActor(*ahead);
    scene->addActor(*body);
    // At 10 m/s a step of 0.02 s covers 0.2 m, so ten steps take the body from 0 to 2. Without a
    // shape it passes out of the box it started in unnoticed.
    for (int i = 0; i < 10; ++i)
        Step(*scene);
    ASSERT_NEAR(body->getGlobalPose().p.x, 2.0f, 1e-3f);

    Shape* trigger = AddBox(*body, Vec3{0.5f, 0.5f, 0.5f}, kShapeTrigger);
    // From x = 2 to 4 the trigger spans 1.5 to 4.5 in all, between the far face of the box behind
    // at 0.5 and the near face of the one ahead at 5.5. An event here would mean the trigger was
    // placed where the body used to be.
    for (int i = 0; i < 10 && log.events.empty(); ++i)
        Step(*scene);
    EXPECT_TRUE(log.events.empty()) << "nothing lies within reach of x 2 to 4";
    // The trigger's front meets the face at 5.5 when the body is at 5, some five steps on. The
    // loop stops at the first event, so that one alone is examined.
    for (int i = 0; i < 20 && log.events.empty(); ++i)
        Step(*scene);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].trigger, trigger);
    EXPECT_EQ(log.events[0].other, aheadShape);
    EXPECT_NE(log.events[0].other, behindShape);
    EXPECT_TRUE(log.events[0].entered);
    EXPECT_GT(body->getGlobalPose().p.x, 5.0f);
}

// However a trigger shape comes into the world on a body that has moved, a query finds it
// where the body is now, before any step has placed it, and the steps carry it on.
TEST_F(PhysicsKitTest, ATriggerShapeEnteringTheWorldIsFoundWhereItsBodyIsNow)
{
    enum Way
    {
        kAttachedLate,
        kAttachedAgain,
        kTurnedIntoATrigger,
        kActorAddedAgain,
    };
    struct Case
    {
        const char* name;
        Way way;
    };
    const Case cases[] = {
        {"attached to a body that stepped without one", kAttachedLate},
        {"detached, and attached again after steps", kAttachedAgain},
        {"a solid shape made a trigger after steps", kTurnedIntoATrigger},
        {"its actor removed, placed anew and added again", kActorAddedAgain},
    };
    // Each way gets a scene and a body of its own. The scenes of earlier cases stay on the release
    // list but are not stepped again.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene* scene = MakeScene();
        RigidDynamic* body = Keep(m_Physics->createRigidDynamic(At(0, 0, 0)));
        body->setDisableGravity(true);
        body->setLinearVelocity(Vec3{10, 0, 0});
        scene->addActor(*body);
        Shape* trigger = nullptr;
        if (c.way == kAttachedAgain)
        {
            // This way needs one step with the trigger in the world before it is taken off, so
            // there is an old placement that must not come back when it is attached again.
            trigger = AddBox(*body, Vec3{0.5f, 0.5f, 0.5f}, kShapeTrigger);
            Step(*scene);
            body->detachShape(*trigger);
        }
        else if (c.way == kTurnedIntoATrigger)
            trigger = AddBox(*body, Vec3{0.5f, 0.5f, 0.5f}, 0);
        else if (c.way == kActorAddedAgain)
            trigger = AddBox(*body, Vec3{0.5f, 0.5f, 0.5f}, kShapeTrigger);
        for (int i = 0; i < 10; ++i)
            Step(*scene);
        const float x = body->getGlobalPose().p.x;
        EXPECT_GT(x, 1.5f);

        switch (c.way)
        {
        case kAttachedLate:
            trigger = AddBox(*body, Vec3{0.5f, 0.5f, 0.5f}, kShapeTrigger);
            break;
        case kAttachedAgain:
            body->attachShape(*trigger);
            break;
        case kTurnedIntoATrigger:
            trigger->setFlags(kShapeTrigger);
            break;
        case kActorAddedAgain:
            scene->removeActor(*body);
            // The actor is placed while it is outside the scene, so entering the scene has to pick
            // up the new pose. Its velocity has to survive the removal too, as the last part of
            // the test expects it to travel on.
            body->setGlobalPose(At(x, 0, 0));
            scene->addActor(*body);
            break;
        }

        std::vector<Shape*> found;
        // No step has run since the trigger came in, so the query cannot lean on one to put the
        // shape in place. The shapes carry kShapeTrigger without kShapeSceneQuery, and the overlap
        // is expected to return them all the same.
        OverlapScene(*scene, Geometry::Sphere(0.2f), At(x, 0, 0), nullptr, nullptr, found);
        EXPECT_EQ(found, std::vector<Shape*>{trigger}) << "the trigger shape is where the body is";
        found.clear();
        // The trigger's rear face is 0.5 behind the body, near x = 1.5 or beyond, while this
        // sphere reaches 0.2, so a hit would be a placement left over from the start.
        OverlapScene(*scene, Geometry::Sphere(0.2f), At(0, 0, 0), nullptr, nullptr, found);
        EXPECT_TRUE(found.empty()) << "nothing is left where the body started";

        for (int i = 0; i < 10; ++i)
            Step(*scene);
        const float later = body->getGlobalPose().p.x;
        // Ten more steps cover about 2 m. The position is read again and queried again, which
        // shows that the trigger moved with the body and not just once on entry.
        EXPECT_GT(later, x + 1.5f);
        found.clear();
        OverlapScene(*scene, Geometry::Sphere(0.2f), At(later, 0, 0), nullptr, nullptr, found);
        EXPECT_EQ(found, std::vector<Shape*>{trigger}) << "the steps carry the trigger shape on with the body";
    }
}

// Two worlds side by side, the second made last: each new pair reaches the filter data
// and the event callback of its own scene, whichever scene steps.
TEST_F(FilterTest, EachSceneHearsOnlyOfItsOwnPairs)
{
    MakeBoxOnFloor();
    Scene& first = *m_Scene;
    TriggerLog firstEvents;
    first.setSimulationEventCallback(&firstEvents);
    m_Box->detachShape(*m_BoxShape);
    m_BoxShape->release();
    m_BoxShape = AddBox(*m_Box, Vec3{0.5f, 0.5f, 0.5f}, kShapeTrigger);
    // The replacement shape needs its word set again, because the sum checked below relies on it:
    // 1 + 2 = 3 for the first scene, 3 + 4 = 7 for the second.
    m_BoxShape->setSimulationFilterData(FilterData{2, 0, 0, 0});
    m_Box->setDisableGravity(true);

    FilterLog secondFilter;
    SceneDesc desc(m_Physics->getTolerancesScale());
    desc.gravity = Vec3{0, -10, 0};
    desc.cpuDispatcher = &m_Dispatcher;
    desc.filterShader = &LoggingShader;
    desc.filterShaderData = &secondFilter;
    Scene* second = m_Physics->createScene(desc);
    ASSERT_NE(second, nullptr);
    m_Scenes.push_back(second);
    TriggerLog secondEvents;
    second->setSimulationEventCallback(&secondEvents);
    RigidStatic* floor = Keep(m_Physics->createRigidStatic(At(0, -1, 0)));
    AddBox(*floor, Vec3{10, 1, 10})->setSimulationFilterData(FilterData{3, 0, 0, 0});
    RigidDynamic* box = Keep(m_Physics->createRigidDynamic(At(0, 0.5f, 0)));
    AddBox(*box, Vec3{0.5f, 0.5f, 0.5f})->setSimulationFilterData(FilterData{4, 0, 0, 0});
    second->addActor(*floor);
    second->addActor(*box);

    // Adding the two words gives the same number whichever side the shader was given first. It
    // reads calls[0], so it may be called only after a check that there is a call.
    const auto words = [](const FilterLog& log) { return log.calls[0].first.data.word0 + log.calls[0].second.data.word0; };
    // The scene made last is stepped first. If pairs were handed to whichever scene came last, or
    // to the first one, a log would fill here that should be empty, or miss its own pair.
    Step(*second);
    EXPECT_TRUE(m_Filter.calls.empty()) << "the first scene has not stepped";
    ASSERT_EQ(secondFilter.calls.size(), 1u);
    EXPECT_EQ(words(secondFilter), 7u);
    Step(first);
    ASSERT_EQ(m_Filter.calls.size(), 1u);
    EXPECT_EQ(words(m_Filter), 3u);
    EXPECT_EQ(secondFilter.calls.size(), 1u);
    ASSERT_EQ(firstEvents.events.size(), 1u);
    EXPECT_EQ(firstEvents.events[0].trigger, m_BoxShape);
    EXPECT_TRUE(secondEvents.events.empty());
}

TEST_F(FilterTest, StaticAndKinematicActorsMeetOnlyWhereTheSceneAsks)
{
    for (const bool kinematicStatic : {false, true})
    {
        SCOPED_TRACE(kinematicStatic);
        // m_Filter serves both rounds, so the calls of the first have to go before the second is
        // counted.
        m_Filter.calls.clear();
        MakeBoxOnFloor(kinematicStatic ? kSceneKinematicStaticPairs : 0u);
        m_Box->setRigidBodyFlag(kBodyKinematic, true);
        Step(*m_Scene);
        EXPECT_EQ(m_Filter.calls.size(), kinematicStatic ? 1u : 0u);
        if (!m_Filter.calls.empty())
        {
            // Word 2 marks the box, the side that was made kinematic; the pair's order is not
            // fixed, so the side is looked up before its attributes are checked.
            const FilterObject& moving = m_Filter.calls[0].first.data.word0 == 2 ? m_Filter.calls[0].first : m_Filter.calls[0].second;
            EXPECT_EQ(moving.attributes & kFilterKinematic, kFilterKinematic);
        }
    }
}

TEST_F(PhysicsKitTest, RegionsCutTheWorldBoxAcrossTheUpAxis)
{
    BroadPhaseRegion regions[4];
    // Two cuts each way make 2 * 2 = 4 regions, and axis 1 is Y, the one left whole. The 4 m along
    // X halve into -2 to 0 and 0 to 2, and the last region starts at 0 along Z.
    ASSERT_EQ(CreateRegionsFromWorldBounds(regions, 4, Vec3{-2, -1, -2}, Vec3{2, 1, 2}, 2, 1), 4u);
    EXPECT_EQ(regions[0].minimum.x, -2.0f);
    EXPECT_EQ(regions[0].maximum.x, 0.0f);
    EXPECT_EQ(regions[0].minimum.y, -1.0f);
    EXPECT_EQ(regions[0].maximum.y, 1.0f) << "the up axis is not cut";
    EXPECT_EQ(regions[3].minimum.z, 0.0f);
    Scene* scene = MakeScene();
    const uint32_t handle = scene->addBroadPhaseRegion(regions[1]);
    EXPECT_NE(handle, 0xFFFFFFFFu);
    // A region whose minimum lies beyond its maximum is refused with the same value that a full
    // scene gives, 0xFFFFFFFF, and does not add to the count.
    EXPECT_EQ(scene->addBroadPhaseRegion(BroadPhaseRegion{Vec3{1, 1, 1}, Vec3{0, 0, 0}}), 0xFFFFFFFFu);
    EXPECT_EQ(scene->getNbBroadPhaseRegions(), 1u);
    EXPECT_TRUE(scene->removeBroadPhaseRegion(handle));
    // The one region was just removed, so the scene has to take the full number again. The same
    // bounds are used each time: regions may coincide, and the limit is on how many there are.
    for (uint32_t i = 0; i < kMaxBroadPhaseRegions; ++i)
        ASSERT_NE(scene->addBroadPhaseRegion(regions[0]), 0xFFFFFFFFu);
    EXPECT_EQ(scene->addBroadPhaseRegion(regions[0]), 0xFFFFFFFFu) << "one past the most a scene holds";
}

TEST_F(PhysicsKitTest, UserDataAndShapesRoundTrip)
{
    RigidStatic* actor = Keep(m_Physics->createRigidStatic(At(1, 2, 3)));
    int owner = 0;
    actor->userData = &owner;
    Shape* shape = AddBox(*actor, Vec3{1, 1, 1});
    shape->userData = &owner;
    shape->setLocalPose(At(0, 1, 0));
    Shape* shapes[2] = {};
    // There is room for two and one is returned, which is the same shape by its userData and by
    // the actor it names.
    ASSERT_EQ(actor->getShapes(shapes, 2), 1u);
    EXPECT_EQ(shapes[0]->userData, &owner);
    EXPECT_EQ(shapes[0]->getActor(), actor);
    EXPECT_EQ(shapes[0]->getLocalPose().p.y, 1.0f);
    EXPECT_EQ(actor->userData, &owner);
    RigidStatic* other = Keep(m_Physics->createRigidStatic(At(0, 0, 0)));
    EXPECT_FALSE(other->attachShape(*shape)) << "an exclusive shape has one actor";
    EXPECT_FALSE(shape->setContactOffset(0.0f)) << "the contact offset must exceed the rest offset";
}
} // namespace

namespace
{
TEST_F(PhysicsKitTest, ValuesThatAreNotFiniteNeverReachTheLibrary)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Scene* scene = MakeScene();
    RigidDynamic* body = Keep(m_Physics->createRigidDynamic(At(0, 0, 0)));
    scene->addActor(*body);
    // Most values here are infinite or not a number, but two are finite and still out of range: a
    // damping of -1 and a quaternion of length 2. Each setter must refuse its value with a single
    // invalid-parameter report.
    const std::function<void()> setters[] = {
        [&] { body->setLinearDamping(nan); },
        [&] { body->setAngularDamping(-1.0f); },
        [&] { body->setSleepThreshold(inf); },
        [&] { body->setMaxAngularVelocity(nan); },
        [&] { body->setMaxDepenetrationVelocity(nan); },
        [&] { body->setMass(nan); },
        [&] { body->setMassSpaceInertiaTensor(Vec3{1, nan, 1}); },
        [&] { body->setLinearVelocity(Vec3{inf, 0, 0}); },
        [&] { body->setAngularVelocity(Vec3{0, nan, 0}); },
        [&] { body->setGlobalPose(Pose{Quat{0, 0, 0, 2}, Vec3{}}); },
        [&] { body->setGlobalPose(At(nan, 0, 0)); },
        [&] { body->setCMassLocalPose(At(0, inf, 0)); },
        [&] { body->addForce(Vec3{nan, 0, 0}); },
        [&] { scene->setGravity(Vec3{0, nan, 0}); },
    };
    for (const auto& set : setters)
    {
        // Cleared before each setter, so the count of one belongs to that call and not to an
        // earlier one.
        m_Errors.reports.clear();
        set();
        ASSERT_EQ(m_Errors.reports.size(), 1u);
        EXPECT_EQ(m_Errors.reports[0].code, kErrorInvalidParameter) << m_Errors.reports[0].message;
    }
    // A refused value could still have been stored, so the world is stepped and the pose checked:
    // one NaN in the velocity, mass or gravity would soon spread to the position.
    Step(*scene);
    EXPECT_TRUE(std::isfinite(body->getGlobalPose().p.x) && std::isfinite(body->getGlobalPose().p.y));
    SceneDesc desc(m_Physics->getTolerancesScale());
    desc.cpuDispatcher = &m_Dispatcher;
    desc.gravity = Vec3{0, inf, 0};
    EXPECT_EQ(m_Physics->createScene(desc), nullptr);
}
} // namespace

namespace
{
// Heights 0, 10, 20 along the rows (X) and flat along the columns (Z), with a flag bit.
struct SlopeField
{
    SlopeField(uint32_t rows, uint32_t columns)
    {
        for (uint32_t row = 0; row < rows; ++row)
            for (uint32_t column = 0; column < columns; ++column)
                samples.push_back(uint32_t(row * 10) | 0x10000u);
        desc.rows = rows;
        desc.columns = columns;
        // The description points into this object's own vector, so it is set after the samples are
        // in, and a description copied from it stays usable only while this object lives.
        desc.samples = samples.data();
    }
    std::vector<uint32_t> samples;
    HeightFieldDesc desc;
};

TEST_F(PhysicsKitTest, HeightFieldsStartAtTheShapesOriginAndCarryBodies)
{
    const SlopeField slope(3, 2);
    HeightField* field = m_Physics->createHeightField(slope.desc);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getHeight(2, 1), 20) << "the flag bits are not part of the height";

    // Rows 2 apart along X, columns 4 apart along Z, a height unit of 0.1.
    Scene* scene = MakeScene();
    RigidStatic* ground = Keep(m_Physics->createRigidStatic(At(10, 0, 0)));
    // A shape with rows 2 apart and columns 4 apart covers x from 10 to 14 and z from 0 to 4 in
    // the world, starting at the actor's origin and not centred on it.
    Shape* shape = m_Physics->createShape(Geometry::HeightFieldOf(*field, 0.1f, 2.0f, 4.0f), &m_Material, 1, true, kShapeSimulation | kShapeSceneQuery);
    ASSERT_NE(shape, nullptr);
    ground->attachShape(*shape);
    field->release(); // the shape keeps the samples
    scene->addActor(*ground);

    struct Case
    {
        float x, z;
        bool hits;
        float height;
    };
    // The ground rises 10 units of 0.1, one metre, for each row of 2 m, so the height is half the
    // distance from x = 10: 0.5 at 11 and 1.95 at 13.9. The last two rays pass just outside the
    // field, one on each axis.
    const Case cases[] = {{10.0f, 1.0f, true, 0.0f}, {11.0f, 2.0f, true, 0.5f}, {13.9f, 3.9f, true, 1.95f}, {9.5f, 1.0f, false, 0.0f}, {11.0f, 4.5f, false, 0.0f}};
    for (const Case& c : cases)
    {
        RaycastHit hit;
        const bool hits = RaycastShape(*shape, ground->getGlobalPose(), Vec3{c.x, 10, c.z}, Vec3{0, -1, 0}, 100.0f, hit);
        ASSERT_EQ(hits, c.hits) << c.x << ", " << c.z;
        if (hits)
        {
            EXPECT_NEAR(hit.position.y, c.height, 1e-3f) << c.x << ", " << c.z;
        }
    }

    RigidDynamic* box = Keep(m_Physics->createRigidDynamic(At(11, 3, 2)));
    AddBox(*box, Vec3{0.25f, 0.25f, 0.25f});
    SetMassAndUpdateInertia(*box, 1.0f);
    scene->addActor(*box);
    // Sixty steps are 1.2 s, in which a body falling freely would drop about 7 m. The upper bound
    // shows that the box came down from 3 as well as that it was stopped.
    for (int i = 0; i < 60; ++i)
        Step(*scene);
    // Falling through, it would be some metres below the ground by now.
    EXPECT_GT(box->getGlobalPose().p.y, 0.1f) << "the box lies on the slope";
    EXPECT_LT(box->getGlobalPose().p.y, 1.5f);
}

TEST_F(PhysicsKitTest, WorldBoundsTurnAndMoveEachGeometrysOwnBox)
{
    const SlopeField slope(3, 2);
    HeightField* field = m_Physics->createHeightField(slope.desc);
    ASSERT_NE(field, nullptr);
    constexpr float s = 0.70710677f;
    // Sine and cosine of 45 degrees make a quarter turn about Y, which takes X to -Z and Z to X. A
    // box of half extents (1, 2, 3) then reaches (3, 2, 1), and the height field that ran from 0
    // to 4 along X runs from -4 to 0 along Z.
    const Quat quarterAboutY{0, s, 0, s};
    struct Case
    {
        Geometry geometry;
        Pose pose;
        Vec3 minimum, maximum;
    };
    const Case cases[] = {
        {Geometry::Sphere(2), At(1, 2, 3), {-1, 0, 1}, {3, 4, 5}},
        {Geometry::Box(Vec3{1, 2, 3}), At(0, 0, 0), {-1, -2, -3}, {1, 2, 3}},
        {Geometry::Box(Vec3{1, 2, 3}), Pose{quarterAboutY, Vec3{10, 0, 0}}, {7, -2, -1}, {13, 2, 1}},
        // Along X: the radius and the half height together.
        {Geometry::Capsule(0.5f, 1), At(0, 0, 0), {-1.5f, -0.5f, -0.5f}, {1.5f, 0.5f, 0.5f}},
        // Two rows 2 apart along X, one column 4 along Z, heights 0 to 20 units of 0.1.
        {Geometry::HeightFieldOf(*field, 0.1f, 2.0f, 4.0f), At(10, 1, 0), {10, 1, 0}, {14, 3, 4}},
        {Geometry::HeightFieldOf(*field, 0.1f, 2.0f, 4.0f), Pose{quarterAboutY, Vec3{0, 0, 0}}, {0, 0, -4}, {4, 2, 0}},
    };
    for (const Case& c : cases)
    {
        Vec3 minimum, maximum;
        ASSERT_TRUE(ComputeWorldBounds(c.geometry, c.pose, minimum, maximum)) << c.geometry.kind;
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR((&minimum.x)[axis], (&c.minimum.x)[axis], 1e-5f) << c.geometry.kind << " axis " << axis;
            EXPECT_NEAR((&maximum.x)[axis], (&c.maximum.x)[axis], 1e-5f) << c.geometry.kind << " axis " << axis;
        }
    }
    // On a bad geometry the call returns false and leaves the outputs as they were, so a caller's
    // earlier values survive; 7 is there to show a write.
    Vec3 untouched{7, 7, 7};
    EXPECT_FALSE(ComputeWorldBounds(Geometry::Sphere(-1), At(0, 0, 0), untouched, untouched));
    EXPECT_EQ(untouched.x, 7.0f);
    field->release();
}

TEST_F(PhysicsKitTest, HeightFieldsNeedTwoSamplesEachWayAndPositiveScales)
{
    const SlopeField slope(2, 2);
    HeightFieldDesc desc = slope.desc;
    desc.columns = 1;
    EXPECT_EQ(m_Physics->createHeightField(desc), nullptr);
    desc.columns = 2;
    // A sample is four bytes, so a stride of 2 would make samples overlap and is refused; a stride
    // of 4 packs them tightly.
    desc.sampleStride = 2;
    EXPECT_EQ(m_Physics->createHeightField(desc), nullptr);
    desc.sampleStride = 4;
    HeightField* field = m_Physics->createHeightField(desc);
    ASSERT_NE(field, nullptr);
    for (const Geometry& geometry :
         {Geometry::HeightFieldOf(*field, 0.0f, 1.0f, 1.0f), Geometry::HeightFieldOf(*field, 1.0f, -1.0f, 1.0f),
          Geometry::HeightFieldOf(*field, 1.0f, 1.0f, std::numeric_limits<float>::quiet_NaN())})
        EXPECT_EQ(m_Physics->createShape(geometry, &m_Material, 1, true, kShapeSimulation), nullptr);
    field->release();
    // Two refused descriptions and three refused geometries, one report each. The third geometry
    // has a NaN scale, which a plain test for less than or equal to zero would let through.
    EXPECT_EQ(m_Errors.reports.size(), 5u);
}
// Cooked bytes kept in memory, read from the start.
class ByteStream final : public OutputStream, public InputData
{
public:
    uint32_t write(const void* source, uint32_t count) override
    {
        // Writing appends and leaves the read position alone, so a stream that has just been
        // cooked into is read from its first byte.
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(source), static_cast<const uint8_t*>(source) + count);
        return count;
    }
    uint32_t read(void* destination, uint32_t count) override
    {
        // Asks for no more than is left, so a read past the end comes back short, and with 0 once
        // the bytes run out. The position moves on with each read, so a stream can be read through
        // once.
        count = std::min<uint32_t>(count, uint32_t(bytes.size()) - position);
        std::copy_n(bytes.data() + position, count, static_cast<uint8_t*>(destination));
        position += count;
        return count;
    }
    uint32_t getLength() const override { return uint32_t(bytes.size()); }
    std::vector<uint8_t> bytes;
    uint32_t position = 0;
};

// A unit cube as a renderer would give it: four corners per face, 24 points.
std::vector<Vec3> CubeFacePoints()
{
    std::vector<Vec3> points;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-0.5f, 0.5f})
            for (float u : {-0.5f, 0.5f})
                for (float v : {-0.5f, 0.5f})
                {
                    float p[3];
                    // The indices wrap round, so the same loops serve the three axes: for axis 2,
                    // side goes to z, u to x and v to y. Each corner lies on three faces and so
                    // appears three times, 24 points for 8 corners.
                    p[axis] = side;
                    p[(axis + 1) % 3] = u;
                    p[(axis + 2) % 3] = v;
                    points.push_back(Vec3{p[0], p[1], p[2]});
                }
    return points;
}

ConvexMeshDesc ConvexOf(const std::vector<Vec3>& points)
{
    ConvexMeshDesc desc;
    // The description points at the vector's own memory. The vector must outlive it, though a
    // temporary is good until the end of the call it is written in.
    desc.points = BoundedData{uint32_t(points.size()), sizeof(Vec3), points.data()};
    desc.flags = kConvexComputeConvex;
    return desc;
}

// A 10 × 10 floor of two triangles at y = 0, wound to face up, with one more vertex that
// no triangle uses.
struct FloorMesh
{
    std::vector<Vec3> points{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {9, 9, 9}};
    // Two triangles share the diagonal from corner 0 to corner 2. Point 4 is used by neither; it
    // still counts as a vertex, which shows in the vertex counts and in the mesh's bounds.
    std::vector<uint32_t> triangles{0, 2, 1, 0, 3, 2};
    // Points into this object, like the convex description above. The triangle count is the number
    // of indices divided by 3, and the stride is three 32-bit indices, 12 bytes.
    TriangleMeshDesc Desc() const
    {
        TriangleMeshDesc desc;
        desc.points = BoundedData{uint32_t(points.size()), sizeof(Vec3), points.data()};
        desc.triangles = BoundedData{uint32_t(triangles.size() / 3), 3 * sizeof(uint32_t), triangles.data()};
        return desc;
    }
};

class PhysicsKitCookingTest : public PhysicsKitTest
{
protected:
    void SetUp() override
    {
        PhysicsKitTest::SetUp();
        m_Cooking = CreateCooking(kPhysicsVersion, *m_Foundation, CookingParams(m_Physics->getTolerancesScale()));
        ASSERT_NE(m_Cooking, nullptr);
    }
    void TearDown() override
    {
        // The cooking object goes before the base TearDown, which releases the foundation it was
        // made from and then expects no block to be out.
        m_Cooking->release();
        PhysicsKitTest::TearDown();
    }
    Cooking* m_Cooking = nullptr;
};

TEST_F(PhysicsKitCookingTest, HullsMergeFacesAndStayWithinTheirLimits)
{
    const std::vector<Vec3> cube = CubeFacePoints();
    // Starts as a failure, so the success read below must have been written by the call.
    ConvexCookingResult result = kConvexCookingFailure;
    ConvexMesh* mesh = m_Cooking->createConvexMesh(ConvexOf(cube), *m_Physics, &result);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(result, kConvexCookingSuccess);
    EXPECT_EQ(mesh->getNbVertices(), 8u) << "duplicates and face points go";
    EXPECT_EQ(mesh->getNbPolygons(), 6u) << "the two triangles of each side are one polygon";
    mesh->release();

    // 2000 points on a sphere: a hull of every point would exceed both limits.
    std::vector<Vec3> sphere;
    for (int i = 0; i < 2000; ++i)
    {
        // z runs evenly from just under 1 to just over -1, and ring is the circle's radius at that
        // height, so each point has length 1. Turning 2.4 rad from one to the next spreads them
        // round the sphere.
        const float z = 1.0f - 2.0f * (float(i) + 0.5f) / 2000.0f;
        const float ring = std::sqrt(1.0f - z * z);
        sphere.push_back(Vec3{ring * std::cos(2.4f * float(i)), ring * std::sin(2.4f * float(i)), z});
    }
    mesh = m_Cooking->createConvexMesh(ConvexOf(sphere), *m_Physics, &result);
    ASSERT_NE(mesh, nullptr);
    EXPECT_LE(mesh->getNbVertices(), 255u);
    EXPECT_LE(mesh->getNbPolygons(), 256u);
    EXPECT_GT(mesh->getNbVertices(), 64u) << "simplified no further than needed";
    for (uint32_t v = 0; v < mesh->getNbVertices(); ++v)
    {
        const Vec3& p = mesh->getVertices()[v];
        // Each input point has length 1, and a point made by averaging neighbours would lie inside
        // the sphere, so this shows that simplifying picks from the input.
        EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f, 1e-4f) << "hull vertices are points of the input";
    }
    mesh->release();

    ConvexMeshDesc lowLimit = ConvexOf(cube);
    // Six is fewer than the cube's eight corners, so the hull has to be cut down to fit; a low
    // limit is no error and leaves no report.
    lowLimit.vertexLimit = 6;
    mesh = m_Cooking->createConvexMesh(lowLimit, *m_Physics, &result);
    ASSERT_NE(mesh, nullptr);
    EXPECT_LE(mesh->getNbVertices(), 6u);
    mesh->release();
    EXPECT_TRUE(m_Errors.reports.empty());
}

TEST_F(PhysicsKitCookingTest, FlatPointsAndBadDescriptionsMakeNoHull)
{
    const std::vector<Vec3> flat{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0.5f, 0, 0.5f}};
    const std::vector<Vec3> three{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<Vec3> notFinite = CubeFacePoints();
    notFinite[3].y = std::numeric_limits<float>::infinity();
    ConvexMeshDesc noCompute = ConvexOf(CubeFacePoints());
    noCompute.flags = 0;
    ConvexMeshDesc shortStride = ConvexOf(CubeFacePoints());
    shortStride.points.stride = 8;
    const std::vector<Vec3> cube = CubeFacePoints();
    // The descriptions were built from temporary vectors that are gone by now, so their data
    // pointers are set to a vector that lives to the end of the test.
    noCompute.points.data = shortStride.points.data = cube.data();
    struct Case
    {
        const char* name;
        ConvexMeshDesc desc;
        ConvexCookingResult result;
        size_t reports;
    };
    // Points that span no volume are an ordinary result with a code of its own and no report. Bad
    // input, such as an infinite coordinate or a stride of 8 under a 12-byte point, gives the
    // general failure and one report.
    const Case cases[] = {
        {"flat", ConvexOf(flat), kConvexCookingZeroAreaTestFailed, 0},
        {"three points", ConvexOf(three), kConvexCookingZeroAreaTestFailed, 0},
        {"not finite", ConvexOf(notFinite), kConvexCookingFailure, 1},
        {"hull not asked for", noCompute, kConvexCookingFailure, 1},
        {"short stride", shortStride, kConvexCookingFailure, 1},
    };
    for (const Case& c : cases)
    {
        m_Errors.reports.clear();
        // Set to success beforehand, so a call that failed without writing its result would be
        // caught.
        ConvexCookingResult result = kConvexCookingSuccess;
        EXPECT_EQ(m_Cooking->createConvexMesh(c.desc, *m_Physics, &result), nullptr) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        ByteStream bytes;
        EXPECT_FALSE(m_Cooking->cookConvexMesh(c.desc, bytes, &result)) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_TRUE(bytes.bytes.empty()) << c.name;
        // Each description is tried twice, once to create and once to cook, so the reports come to
        // twice the table's number. The refused cook must also have written no byte.
        EXPECT_EQ(m_Errors.reports.size(), 2 * c.reports) << c.name;
    }
    EXPECT_EQ(m_Physics->getNbConvexMeshes(), 0u);
}

TEST_F(PhysicsKitCookingTest, TrianglesAreCheckedCleanedAndFlipped)
{
    FloorMesh floor;
    // One more unused vertex makes six. Cleaning drops triangles, not vertices, so the count of
    // six below includes two that no triangle uses.
    floor.points.push_back(Vec3{1, 1, 1});
    // A third triangle with no area: two corners in one place.
    floor.triangles.insert(floor.triangles.end(), {0, 0, 1});
    TriangleMesh* cleaned = m_Cooking->createTriangleMesh(floor.Desc(), *m_Physics);
    ASSERT_NE(cleaned, nullptr);
    EXPECT_EQ(cleaned->getNbTriangles(), 2u) << "cleaning drops the triangle without area";
    EXPECT_EQ(cleaned->getNbVertices(), 6u);
    cleaned->release();

    CookingParams params = m_Cooking->getParams();
    // From here on triangles without area are kept, which leaves three in the mesh. The setting
    // stays in force for the two bad meshes at the end.
    params.meshPreprocessParams = kMeshDisableCleaning;
    m_Cooking->setParams(params);
    TriangleMeshDesc flipped = floor.Desc();
    flipped.flags = kMeshFlipNormals;
    TriangleMesh* kept = m_Cooking->createTriangleMesh(flipped, *m_Physics);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->getNbTriangles(), 3u) << "without cleaning every triangle stays";
    // Flipping swaps the last two corners of a triangle: the first one, given as 0, 2, 1, comes
    // back as 0, 1, 2.
    EXPECT_EQ(std::vector<uint32_t>(kept->getTriangles(), kept->getTriangles() + 3), (std::vector<uint32_t>{0, 1, 2})) << "wound the other way";
    kept->release();

    FloorMesh outside;
    // Five points have the indices 0 to 4, so 5 is the first one outside. The other bad mesh has
    // valid indices, but both its triangles repeat a corner; a mesh without any area is refused
    // even with cleaning off.
    outside.triangles[4] = 5;
    FloorMesh noArea;
    noArea.triangles = {0, 0, 1, 2, 2, 2};
    for (const FloorMesh* bad : {&outside, &noArea})
    {
        m_Errors.reports.clear();
        EXPECT_EQ(m_Cooking->createTriangleMesh(bad->Desc(), *m_Physics), nullptr);
        EXPECT_EQ(m_Errors.reports.size(), 1u);
    }
    EXPECT_EQ(m_Physics->getNbTriangleMeshes(), 0u);
}

// Cooked bytes come from outside when read back: every cut, and every count or index that
// does not fit the bytes, is refused with a report and allocates nothing it cannot fill.
TEST_F(PhysicsKitCookingTest, CookedBytesRoundTripAndEveryDamageIsRefused)
{
    ByteStream convexBytes, triangleBytes;
    ASSERT_TRUE(m_Cooking->cookConvexMesh(ConvexOf(CubeFacePoints()), convexBytes));
    ASSERT_TRUE(m_Cooking->cookTriangleMesh(FloorMesh().Desc(), triangleBytes));
    // A hull takes 20 bytes of header, 12 for each of 8 vertices, one byte for the size of each of
    // 6 polygons and one for each of 24 corner indices, 146 in all. Triangles take 16 bytes, then
    // 60 for five vertices and 24 for six 32-bit indices, 100 in all.
    EXPECT_EQ(convexBytes.bytes.size(), 20u + 8 * 12 + 6 + 24);
    EXPECT_EQ(triangleBytes.bytes.size(), 16u + 5 * 12 + 2 * 12);

    ConvexMesh* convex = m_Physics->createConvexMesh(convexBytes);
    ASSERT_NE(convex, nullptr);
    EXPECT_EQ(convex->getNbVertices(), 8u);
    EXPECT_EQ(convex->getNbPolygons(), 6u);
    convex->release();
    TriangleMesh* triangles = m_Physics->createTriangleMesh(triangleBytes);
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(triangles->getTriangles(), triangles->getTriangles() + 6), FloorMesh().triangles);
    triangles->release();
    EXPECT_TRUE(m_Errors.reports.empty());

    // True when no mesh was made and exactly one report was raised, so neither a silent refusal
    // nor a run of reports for one fault will pass.
    auto refused = [&](const std::vector<uint8_t>& bytes, bool convexKind) {
        ByteStream damaged;
        damaged.bytes = bytes;
        m_Errors.reports.clear();
        const bool made = convexKind ? m_Physics->createConvexMesh(damaged) != nullptr : m_Physics->createTriangleMesh(damaged) != nullptr;
        return !made && m_Errors.reports.size() == 1;
    };
    // Each shorter length is tried, from no bytes to one byte missing, so the cut falls inside
    // every field as well as between fields.
    for (size_t cut = 0; cut < convexBytes.bytes.size(); ++cut)
        EXPECT_TRUE(refused(std::vector<uint8_t>(convexBytes.bytes.begin(), convexBytes.bytes.begin() + cut), true)) << "convex cut at " << cut;
    for (size_t cut = 0; cut < triangleBytes.bytes.size(); ++cut)
        EXPECT_TRUE(refused(std::vector<uint8_t>(triangleBytes.bytes.begin(), triangleBytes.bytes.begin() + cut), false)) << "triangles cut at " << cut;

    // Takes the bytes by value, so the good ones stay as they are, and overwrites four of them
    // with the lowest byte first. Calls can be nested to change two words.
    auto withWord = [](std::vector<uint8_t> bytes, size_t offset, uint32_t value) {
        for (int k = 0; k < 4; ++k)
            bytes[offset + k] = uint8_t(value >> (8 * k));
        return bytes;
    };
    const uint32_t infinity = 0x7F800000u;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool convexKind;
    };
    // The offsets follow the layout above. In a hull, word 8 counts vertices, 12 polygons and 16
    // indices; in a triangle mesh, 8 counts vertices and 12 triangles. The counts are tried just
    // outside their limits, such as 3 and 256 vertices, and far beyond what the bytes could hold.
    const Case cases[] = {
        {"triangle bytes as a hull", triangleBytes.bytes, true},
        {"hull bytes as triangles", convexBytes.bytes, false},
        {"another format", withWord(convexBytes.bytes, 4, 2), true},
        {"hull of 3 vertices", withWord(convexBytes.bytes, 8, 3), true},
        {"hull of 256 vertices", withWord(convexBytes.bytes, 8, 256), true},
        {"hull of 257 polygons", withWord(convexBytes.bytes, 12, 257), true},
        {"polygon indices beyond the bytes", withWord(convexBytes.bytes, 16, 0xFFFFFFFFu), true},
        {"polygon sizes not adding up", withWord(convexBytes.bytes, 16, 23), true},
        {"hull vertex not finite", withWord(convexBytes.bytes, 20, infinity), true},
        {"a billion triangles", withWord(triangleBytes.bytes, 12, 1000000000u), false},
        {"no triangle", withWord(triangleBytes.bytes, 12, 0), false},
        {"vertices beyond the bytes", withWord(triangleBytes.bytes, 8, 100000), false},
        {"index outside the vertices", withWord(triangleBytes.bytes, 16 + 60, 5), false},
        {"triangle vertex not finite", withWord(triangleBytes.bytes, 16 + 4, infinity), false},
        {"no triangle with area", withWord(withWord(triangleBytes.bytes, 16 + 60 + 4, 0), 16 + 60 + 16, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(refused(c.bytes, c.convexKind)) << c.name;
    std::vector<uint8_t> badIndex = convexBytes.bytes;
    // The last byte is a corner index. Eight vertices have the indices 0 to 7, so 8 is the first
    // one outside.
    badIndex.back() = 8;
    EXPECT_TRUE(refused(badIndex, true)) << "polygon vertex outside the hull";
    std::vector<uint8_t> smallPolygon = convexBytes.bytes;
    // Byte 20 + 96 = 116 is the first polygon's size, which was 4 for a side of the cube; a
    // polygon needs at least three corners.
    smallPolygon[20 + 8 * 12] = 2;
    EXPECT_TRUE(refused(smallPolygon, true)) << "a polygon of two vertices";
    EXPECT_EQ(m_Physics->getNbConvexMeshes() + m_Physics->getNbTriangleMeshes(), 0u);
}

TEST_F(PhysicsKitCookingTest, MeshShapesCollideAnswerRaysAndKeepTheirMeshes)
{
    Scene* scene = MakeScene();
    TriangleMesh* floorMesh = m_Cooking->createTriangleMesh(FloorMesh().Desc(), *m_Physics);
    ConvexMesh* cube = m_Cooking->createConvexMesh(ConvexOf(CubeFacePoints()), *m_Physics);
    ASSERT_TRUE(floorMesh != nullptr && cube != nullptr);

    RigidStatic* ground = Keep(m_Physics->createRigidStatic(At(0, 0, 0)));
    Shape* floor = m_Physics->createShape(Geometry::TriangleMeshOf(*floorMesh, Vec3{1, 1, 1}), &m_Material, 1, true, kShapeSimulation | kShapeSceneQuery);
    ASSERT_NE(floor, nullptr);
    ground->attachShape(*floor);
    scene->addActor(*ground);
    RigidDynamic* box = Keep(m_Physics->createRigidDynamic(At(0, 2, 0)));
    Shape* hull = m_Physics->createShape(Geometry::ConvexMeshOf(*cube, Vec3{1, 1, 1}), &m_Material, 1, true, kShapeSimulation | kShapeSceneQuery);
    ASSERT_NE(hull, nullptr);
    box->attachShape(*hull);
    EXPECT_TRUE(SetMassAndUpdateInertia(*box, 1.0f));
    scene->addActor(*box);
    // The test gives up its own references while the shapes are in use. From here on the shapes
    // alone keep the meshes alive, and the rest of the test uses them through the shapes.
    floorMesh->release();
    cube->release();
    EXPECT_EQ(m_Physics->getNbTriangleMeshes(), 1u) << "the shape keeps its mesh";
    // The hull falls 1.5 m, which takes about 0.55 s of the 1.8 s stepped here, and comes to rest
    // with its centre half an edge above the floor.
    for (int i = 0; i < 90; ++i)
        Step(*scene);
    EXPECT_NEAR(box->getGlobalPose().p.y, 0.5f, 0.1f) << "the hull rests on the triangles";

    // Rays, with the mesh scaled: a negative axis mirrors the floor, which still answers.
    struct Case
    {
        Vec3 scale;
        Vec3 origin;
        bool hits;
    };
    // The floor reaches 5 m each way, so 4.9 hits and 5.1 misses; scaled by 2 it reaches 10, and
    // 9.9 hits. All the rays start 3 above it, which is the distance expected.
    const Case cases[] = {{{1, 1, 1}, {4.9f, 3, 0}, true}, {{1, 1, 1}, {5.1f, 3, 0}, false}, {{2, 1, 2}, {9.9f, 3, 9.9f}, true}, {{-1, 1, 1}, {-4.9f, 3, 1}, true}};
    for (const Case& c : cases)
    {
        // The shape is given the mesh that it alone keeps, with another scale. The new geometry
        // must hold on to the mesh before the old one lets go, or the mesh would be gone in
        // between.
        ASSERT_TRUE(floor->setGeometry(Geometry::TriangleMeshOf(*floor->getGeometry().triangleMesh, c.scale)));
        RaycastHit hit;
        ASSERT_EQ(RaycastShape(*floor, At(0, 0, 0), c.origin, Vec3{0, -1, 0}, 10.0f, hit), c.hits) << c.origin.x << " under " << c.scale.x;
        if (c.hits)
        {
            EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
        }
    }
    RaycastHit hit;
    // The pose is an argument, so the hull is tested at the origin although its actor rests on the
    // floor.
    EXPECT_TRUE(RaycastShape(*hull, At(0, 0, 0), Vec3{0, 5, 0}, Vec3{0, -1, 0}, 10.0f, hit));
    EXPECT_NEAR(hit.position.y, 0.5f, 0.05f);

    // Mesh bounds: the box of the scaled vertices (the unused one too), turned and moved.
    TriangleMesh& mesh = *floor->getGeometry().triangleMesh;
    Vec3 minimum, maximum;
    ASSERT_TRUE(ComputeWorldBounds(Geometry::TriangleMeshOf(mesh, Vec3{-1, 1, 2}), At(0, 1, 0), minimum, maximum));
    // The points run from -5 to 9 along X and Z and from 0 to 9 along Y. Scaled by (-1, 1, 2) and
    // raised by 1, that gives -9 to 5, 1 to 10 and -10 to 18; the negative scale swaps which end
    // is the minimum.
    EXPECT_EQ(std::vector<float>({minimum.x, minimum.y, minimum.z, maximum.x, maximum.y, maximum.z}), std::vector<float>({-9, 1, -10, 5, 10, 18}));
    ASSERT_TRUE(ComputeWorldBounds(hull->getGeometry(), Pose{Quat{0, 0.38268343f, 0, 0.9238795f}, Vec3{}}, minimum, maximum));
    EXPECT_NEAR(maximum.x, 0.70710677f, 1e-5f) << "a cube turned 45 degrees reaches its corner";
    EXPECT_NEAR(maximum.y, 0.5f, 1e-5f);

    // Scales the library cannot take never reach it.
    ConvexMesh& hullMesh = *hull->getGeometry().convexMesh;
    // A mirrored hull is refused although a mirrored triangle mesh was accepted above. A scale of
    // zero or NaN on any axis is refused as well.
    for (const Geometry& geometry : {Geometry::ConvexMeshOf(hullMesh, Vec3{-1, 1, 1}), Geometry::TriangleMeshOf(mesh, Vec3{1, 0, 1}),
                                     Geometry::TriangleMeshOf(mesh, Vec3{1, std::numeric_limits<float>::quiet_NaN(), 1})})
        EXPECT_FALSE(floor->setGeometry(geometry));
}
} // namespace

namespace
{
// A static unit box at the origin, a dynamic unit box 3 above it, a trigger box at x = 5 and
// a solid box at x = -5 that queries do not see.
class SceneQueryTest : public PhysicsKitCookingTest
{
protected:
    void SetUp() override
    {
        PhysicsKitCookingTest::SetUp();
        m_Scene = MakeScene();
        RigidStatic* ground = Keep(m_Physics->createRigidStatic(At(0, 0, 0)));
        m_Ground = AddBox(*ground, Vec3{0.5f, 0.5f, 0.5f});
        m_Scene->addActor(*ground);
        RigidDynamic* body = Keep(m_Physics->createRigidDynamic(At(0, 3, 0)));
        m_Body = AddBox(*body, Vec3{0.5f, 0.5f, 0.5f});
        // Without gravity the body stays at 3, so the distances in the tests below can be worked
        // out from fixed positions. The fixture takes no step: queries must answer for actors that
        // have just been added.
        body->setDisableGravity(true);
        m_Scene->addActor(*body);
        RigidStatic* sensor = Keep(m_Physics->createRigidStatic(At(5, 0, 0)));
        m_Trigger = AddBox(*sensor, Vec3{0.5f, 0.5f, 0.5f}, kShapeTrigger | kShapeSceneQuery);
        m_Scene->addActor(*sensor);
        RigidStatic* hidden = Keep(m_Physics->createRigidStatic(At(-5, 0, 0)));
        AddBox(*hidden, Vec3{0.5f, 0.5f, 0.5f}, kShapeSimulation);
        m_Scene->addActor(*hidden);
    }
    // Returning false leaves a shape out. The data is the shape to skip, and a null there matches
    // no shape, so the same function also serves queries without an exception.
    static bool NotThe(const Shape& shape, void* data) { return &shape != data; }
    std::vector<SceneQueryHit> Ray(const Vec3& origin, const Vec3& direction, float maxDistance, Shape* leftOut = nullptr)
    {
        std::vector<SceneQueryHit> hits;
        RaycastScene(*m_Scene, origin, direction, maxDistance, &NotThe, leftOut, hits);
        // Sorted by distance here, so the tests do not depend on the order in which the scene
        // yields its hits.
        std::sort(hits.begin(), hits.end(), [](const SceneQueryHit& a, const SceneQueryHit& b) { return a.distance < b.distance; });
        return hits;
    }

    Scene* m_Scene = nullptr;
    Shape* m_Ground = nullptr;
    Shape* m_Body = nullptr;
    Shape* m_Trigger = nullptr;
};

TEST_F(SceneQueryTest, RaysHitEachShapeOnceWithinTheirReachAndNeverFromInside)
{
    const float largest = std::numeric_limits<float>::max();
    struct Case
    {
        const char* what;
        Vec3 origin;
        Vec3 direction;
        float maxDistance;
        std::vector<float> distances;
    };
    // The top faces are at 3.5 and 0.5, so a ray from 10 meets them after 6.5 and 9.5. A ray that
    // starts inside a box, or on its face, does not hit that box; going up from the ground's
    // centre it finds the body's underside at 2.5.
    const Case cases[] = {
        {"down through both boxes, unlimited", {0, 10, 0}, {0, -1, 0}, largest, {6.5f, 9.5f}},
        {"short of the body", {0, 10, 0}, {0, -1, 0}, 6.0f, {}},
        {"from inside the ground: only the body above", {0, 0, 0}, {0, 1, 0}, 10.0f, {2.5f}},
        {"starting on the ground's top face", {0, 0.5f, 0}, {0, -1, 0}, 10.0f, {}},
        {"the trigger is a query shape", {5, 10, 0}, {0, -1, 0}, largest, {9.5f}},
        {"a shape without the query flag is not", {-5, 10, 0}, {0, -1, 0}, largest, {}},
        {"sideways along x from far away", {-1e6f, 3, 0}, {1, 0, 0}, largest, {1e6f - 0.5f}},
    };
    for (const Case& c : cases)
    {
        const std::vector<SceneQueryHit> hits = Ray(c.origin, c.direction, c.maxDistance);
        ASSERT_EQ(hits.size(), c.distances.size()) << c.what;
        for (size_t i = 0; i < hits.size(); ++i)
        {
            // The tolerance grows with the distance, because a float near one million has a
            // spacing of about 0.06, far coarser than the millimetre allowed for short rays.
            EXPECT_NEAR(hits[i].distance, c.distances[i], c.distances[i] * 1e-5f + 1e-3f) << c.what;
            EXPECT_EQ(hits[i].faceIndex, -1) << c.what;
        }
    }
    const std::vector<SceneQueryHit> down = Ray(Vec3{0, 10, 0}, Vec3{0, -1, 0}, largest);
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0].shape, m_Body);
    EXPECT_NEAR(down[0].normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(down[0].position.y, 3.5f, 1e-3f);
    // The host's filter leaves the body out before the exact test.
    const std::vector<SceneQueryHit> filtered = Ray(Vec3{0, 10, 0}, Vec3{0, -1, 0}, largest, m_Body);
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(filtered[0].shape, m_Ground);
}

TEST_F(SceneQueryTest, RaysMeetTurnedBoxesAndSpheresOnTheirSurfaces)
{
    // A unit box turned half a right angle about y at z = 10 (a square standing on a
    // corner in the x-z plane), and a sphere of radius 2 at z = -10.
    const float s = std::sqrt(0.5f);
    RigidStatic* turned = Keep(m_Physics->createRigidStatic(Pose{Quat{0, 0.38268343f, 0, 0.92387953f}, Vec3{0, 0, 10}}));
    Shape* box = AddBox(*turned, Vec3{1, 1, 1});
    m_Scene->addActor(*turned);
    RigidStatic* round = Keep(m_Physics->createRigidStatic(At(0, 0, -10)));
    Shape* sphere = m_Physics->createShape(Geometry::Sphere(2.0f), &m_Material, 1, true, kShapeSimulation | kShapeSceneQuery);
    round->attachShape(*sphere);
    m_Scene->addActor(*round);
    struct Case
    {
        const char* what;
        Vec3 origin;
        Vec3 direction;
        float maxDistance;
        const Shape* shape;
        float distance;
        Vec3 normal;
    };
    // The turned box's corner points reach sqrt(2) from its centre, and a ray 0.5 to the side
    // meets it at sqrt(2) - 0.5 = 0.914 before the centre, after 9.086; a reach of 9 falls short.
    // The ray 1 beside the sphere's axis meets it sqrt(4 - 1) = 1.732 before its centre, with a
    // normal of (0.5, 0, 0.866).
    const Case cases[] = {
        {"onto a turned face", {-10, 0, 10.5f}, {1, 0, 0}, 20.0f, box, 10.0f - (std::sqrt(2.0f) - 0.5f), {-s, 0, s}},
        {"onto the other face", {-10, 0, 9.5f}, {1, 0, 0}, 20.0f, box, 10.0f - (std::sqrt(2.0f) - 0.5f), {-s, 0, -s}},
        {"short of the box", {-10, 0, 10.5f}, {1, 0, 0}, 9.0f, nullptr, 0, {}},
        {"out of the box", {0, 0, 10}, {1, 0, 0}, 20.0f, nullptr, 0, {}},
        {"onto the sphere off its centre", {1, 0, 0}, {0, 0, -1}, 20.0f, sphere, 10.0f - std::sqrt(3.0f), {0.5f, 0, std::sqrt(0.75f)}},
        {"past the sphere", {2.5f, 0, 0}, {0, 0, -1}, 20.0f, nullptr, 0, {}},
        {"out of the sphere", {0, 0, -10}, {0, 0, 1}, 5.0f, nullptr, 0, {}},
        {"the sphere behind the ray", {1, 0, 0}, {0, 0, 1}, 9.0f, nullptr, 0, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<SceneQueryHit> hits = Ray(c.origin, c.direction, c.maxDistance);
        // Leaves the fixture's own boxes out of the count, so the cases are about the two shapes
        // made here.
        std::erase_if(hits, [&](const SceneQueryHit& hit) { return hit.shape != box && hit.shape != sphere; });
        ASSERT_EQ(hits.size(), c.shape != nullptr ? 1u : 0u) << c.what;
        if (c.shape == nullptr)
            continue;
        EXPECT_EQ(hits[0].shape, c.shape) << c.what;
        EXPECT_NEAR(hits[0].distance, c.distance, 1e-5f) << c.what;
        EXPECT_NEAR(hits[0].normal.x, c.normal.x, 1e-5f) << c.what;
        EXPECT_NEAR(hits[0].normal.y, c.normal.y, 1e-5f) << c.what;
        EXPECT_NEAR(hits[0].normal.z, c.normal.z, 1e-5f) << c.what;
        // Position and distance are returned separately, so they are checked against each other:
        // the origin plus the direction times the distance must give the point.
        EXPECT_NEAR(hits[0].position.x, c.origin.x + c.direction.x * c.distance, 1e-4f) << c.what;
        EXPECT_NEAR(hits[0].position.z, c.origin.z + c.direction.z * c.distance, 1e-4f) << c.what;
        EXPECT_EQ(hits[0].faceIndex, -1) << c.what;
    }
}

TEST_F(SceneQueryTest, ABodyMovedSinceTheLastStepIsQueriedWhereItIsNow)
{
    // No step follows the move. Box top at 6.5, ray from 10: a distance of 3.5 is the new place,
    // while 6.5 would be the old one.
    m_Body->getActor()->setGlobalPose(At(0, 6, 0));
    const std::vector<SceneQueryHit> hits = Ray(Vec3{0, 10, 0}, Vec3{0, -1, 0}, 100.0f);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].shape, m_Body);
    EXPECT_NEAR(hits[0].distance, 3.5f, 1e-3f);
}

TEST_F(SceneQueryTest, SphereSweepsAndOverlaps)
{
    std::vector<SceneQueryHit> swept;
    SweepSphereScene(*m_Scene, Vec3{0, 10, 0}, 0.5f, Vec3{0, -1, 0}, 100.0f, nullptr, nullptr, swept);
    std::sort(swept.begin(), swept.end(), [](const SceneQueryHit& a, const SceneQueryHit& b) { return a.distance < b.distance; });
    ASSERT_EQ(swept.size(), 2u);
    EXPECT_EQ(swept[0].shape, m_Body);
    // The distance is how far the sphere's centre travels: it stops its radius above the top face,
    // at 3.5 + 0.5 = 4, after 6. The position is the touching point on the box, not the centre.
    EXPECT_NEAR(swept[0].distance, 6.0f, 1e-2f);
    EXPECT_NEAR(swept[0].position.y, 3.5f, 1e-2f);
    EXPECT_NEAR(swept[1].distance, 9.0f, 1e-2f);

    // Starting inside the ground: distance 0 at the origin, facing back along the sweep.
    swept.clear();
    // The sphere's underside starts at 0.3, within the ground box. Moving up by 1 its top ends at
    // 2.3, short of the body's underside at 2.5, so the ground is the one hit.
    SweepSphereScene(*m_Scene, Vec3{0, 0.8f, 0}, 0.5f, Vec3{0, 1, 0}, 1.0f, nullptr, nullptr, swept);
    ASSERT_EQ(swept.size(), 1u);
    EXPECT_EQ(swept[0].shape, m_Ground);
    EXPECT_EQ(swept[0].distance, 0.0f);
    EXPECT_EQ(swept[0].position.x, 0.0f);
    EXPECT_EQ(swept[0].position.y, 0.0f);
    EXPECT_EQ(swept[0].position.z, 0.0f);
    EXPECT_EQ(swept[0].normal.y, -1.0f);

    struct Case
    {
        const char* what;
        Geometry geometry;
        Pose pose;
        size_t count;
    };
    const float halfTurnSin = std::sin(0.3926991f), halfTurnCos = std::cos(0.3926991f);
    // The gap between the boxes runs from 0.5 to 2.5, so from its middle at 1.5 each is 1 away: a
    // radius of 1.2 reaches both and 0.8 neither. The box at 1.1 leaves a gap of 0.1; turned 45
    // degrees it reaches 0.707 instead of 0.5 and closes it.
    const Case cases[] = {
        {"sphere between the boxes, reaching both", Geometry::Sphere(1.2f), At(0, 1.5f, 0), 2},
        {"sphere between the boxes, reaching neither", Geometry::Sphere(0.8f), At(0, 1.5f, 0), 0},
        {"sphere over the trigger", Geometry::Sphere(0.1f), At(5, 0, 0), 1},
        {"box beside the ground", Geometry::Box(Vec3{0.5f, 0.5f, 0.5f}), At(1.1f, 0, 0), 0},
        {"the same box turned 45 degrees about y reaches it", Geometry::Box(Vec3{0.5f, 0.5f, 0.5f}), Pose{Quat{0, halfTurnSin, 0, halfTurnCos}, Vec3{1.1f, 0, 0}}, 1},
    };
    for (const Case& c : cases)
    {
        std::vector<Shape*> shapes;
        OverlapScene(*m_Scene, c.geometry, c.pose, nullptr, nullptr, shapes);
        EXPECT_EQ(shapes.size(), c.count) << c.what;
    }
}

// Spheres, capsules and boxes meet the primitives exactly at faces, edges and corners,
// where the simulation's margin would round a box off: each query shape is placed at a
// distance from a surface point along the outward direction there, a tenth of a millimetre
// short of touching or beyond it.
TEST_F(SceneQueryTest, OverlapsMeetPrimitivesExactlyAtFacesEdgesAndCorners)
{
    const auto rotate = [](const Quat& q, const Vec3& v) {
        // t is twice q x v, and the turned vector is v + w * t + q x t. This needs a unit
        // quaternion.
        const Vec3 t{2 * (q.y * v.z - q.z * v.y), 2 * (q.z * v.x - q.x * v.z), 2 * (q.x * v.y - q.y * v.x)};
        return Vec3{v.x + q.w * t.x + (q.y * t.z - q.z * t.y), v.y + q.w * t.y + (q.z * t.x - q.x * t.z), v.z + q.w * t.z + (q.x * t.y - q.y * t.x)};
    };
    const auto unit = [](float x, float y, float z) {
        const float length = std::sqrt(x * x + y * y + z * z);
        return Vec3{x / length, y / length, z / length};
    };
    // The rotation that takes the X axis (a capsule's) onto the unit vector.
    const auto turnXTo = [](const Vec3& to) {
        // The formula below takes the axis from X crossed with the target and w from 1 plus their
        // dot product. For a target opposite to X all of these go to zero and the length could not
        // be divided by, so a half turn about Z is given instead.
        if (to.x < -0.999f)
            return Quat{0, 0, 1, 0};
        const float w = 1 + to.x, length = std::sqrt(w * w + to.y * to.y + to.z * to.z);
        return Quat{0, -to.z / length, to.y / length, w / length};
    };
    const auto place = [&](const Pose& pose, const Vec3& local) {
        const Vec3 turned = rotate(pose.q, local);
        return Vec3{pose.p.x + turned.x, pose.p.y + turned.y, pose.p.z + turned.z};
    };
    // A box turned about a slanted axis, a sphere and a capsule standing upright, far apart.
    const Vec3 slant = unit(1, 2, 3);
    const float halfAngle = 0.4f;
    const Pose turnedPose{Quat{slant.x * std::sin(halfAngle), slant.y * std::sin(halfAngle), slant.z * std::sin(halfAngle), std::cos(halfAngle)},
                          Vec3{20, 0, 0}};
    const Pose spherePose = At(0, 0, 20);
    // A capsule lies along its own X axis; a quarter turn about Z stands it up along Y.
    const Pose capsulePose{Quat{0, 0, std::sin(0.7853982f), std::cos(0.7853982f)}, Vec3{0, 0, -20}};
    Shape* turned = AddBox(*Keep(m_Physics->createRigidStatic(turnedPose)), Vec3{0.5f, 0.25f, 1.0f});
    Shape* sphere = m_Physics->createShape(Geometry::Sphere(0.5f), &m_Material, 1, true, kShapeSimulation | kShapeSceneQuery);
    Shape* capsule = m_Physics->createShape(Geometry::Capsule(0.25f, 0.5f), &m_Material, 1, true, kShapeSimulation | kShapeSceneQuery);
    m_Actors.back()->attachShape(*turned);
    RigidStatic* sphereActor = Keep(m_Physics->createRigidStatic(spherePose));
    sphereActor->attachShape(*sphere);
    RigidStatic* capsuleActor = Keep(m_Physics->createRigidStatic(capsulePose));
    capsuleActor->attachShape(*capsule);
    // The turned box's actor was kept first of the three, so it is third from the end of the list
    // once the other two have been added.
    for (Actor* actor : {static_cast<Actor*>(m_Actors[m_Actors.size() - 3]), static_cast<Actor*>(sphereActor), static_cast<Actor*>(capsuleActor)})
        m_Scene->addActor(*actor);

    struct Target
    {
        const char* what;
        Shape* shape;
        Pose pose;
        Vec3 surface; // in the shape's own frame
        Vec3 outward; // in the shape's own frame, unit
    };
    // Surface points and directions are in the shape's own frame and are turned into the world
    // later. At an edge or corner any direction between the adjoining faces' normals will do, as
    // the nearest point of the box is still that same edge point or corner.
    const Target targets[] = {
        {"the box's face", m_Ground, At(0, 0, 0), {0.5f, 0.1f, -0.2f}, {1, 0, 0}},
        {"the box's edge", m_Ground, At(0, 0, 0), {0.5f, 0.5f, 0.1f}, unit(1, 1, 0)},
        {"the box's corner", m_Ground, At(0, 0, 0), {0.5f, 0.5f, 0.5f}, unit(1, 1, 1)},
        {"the box's corner, beside the edges", m_Ground, At(0, 0, 0), {-0.5f, 0.5f, -0.5f}, unit(-1, 3, -2)},
        {"the turned box's face", turned, turnedPose, {0.2f, 0.25f, 0.5f}, {0, 1, 0}},
        {"the turned box's edge", turned, turnedPose, {0.5f, -0.25f, 0.3f}, unit(2, -1, 0)},
        {"the turned box's corner", turned, turnedPose, {-0.5f, 0.25f, 1.0f}, unit(-1, 1, 1)},
        {"the sphere", sphere, spherePose, {0.5f / std::sqrt(3.0f), 0.5f / std::sqrt(3.0f), 0.5f / std::sqrt(3.0f)}, unit(1, 1, 1)},
        {"the capsule's side", capsule, capsulePose, {0.3f, 0.25f, 0}, {0, 1, 0}},
        {"the capsule's end", capsule, capsulePose, {0.75f, 0, 0}, {1, 0, 0}},
        {"the capsule's end, aslant", capsule, capsulePose, {0.5f + 0.25f / std::sqrt(2.0f), 0, -0.25f / std::sqrt(2.0f)}, unit(1, 0, -1)},
    };
    const float kGap = 1e-4f;
    for (const Target& target : targets)
        for (float gap : {-kGap, kGap})
        {
            const bool touching = gap < 0;
            const Vec3 outward = rotate(target.pose.q, target.outward);
            const Vec3 surface = place(target.pose, target.surface);
            const auto along = [&](float distance) {
                return Vec3{surface.x + outward.x * distance, surface.y + outward.y * distance, surface.z + outward.z * distance};
            };
            // A sphere whose centre lies its radius (and the gap) off the surface.
            std::vector<Shape*> shapes;
            // With the centre at radius plus gap along the outward direction, the sphere falls
            // short of the surface by 0.1 mm when the gap is positive and dips in by as much when
            // it is negative. A rounded corner or a padded face would flip one of the two answers.
            OverlapScene(*m_Scene, Geometry::Sphere(0.2f), Pose{Quat{}, along(0.2f + gap)}, nullptr, nullptr, shapes);
            EXPECT_EQ(shapes, touching ? std::vector<Shape*>{target.shape} : std::vector<Shape*>{}) << "a sphere at " << target.what << ", gap " << gap;
            // A capsule lying across the outward direction, its side as near.
            const Vec3 across = std::fabs(outward.x) < 0.9f ? unit(0, -outward.z, outward.y) : unit(-outward.y, outward.x, 0);
            shapes.clear();
            OverlapScene(*m_Scene, Geometry::Capsule(0.1f, 0.05f), Pose{turnXTo(across), along(0.1f + gap)}, nullptr, nullptr, shapes);
            EXPECT_EQ(shapes, touching ? std::vector<Shape*>{target.shape} : std::vector<Shape*>{}) << "a capsule at " << target.what << ", gap " << gap;
        }

    // Boxes against the box at the origin: corner to corner, a turned box's edge to a face
    // and a turned box's face to an edge.
    const float rootHalf = std::sqrt(0.5f);
    const Quat eighthAboutX{std::sin(0.3926991f), 0, 0, std::cos(0.3926991f)};
    const struct
    {
        const char* what;
        Pose pose;
        // Two corners meet when the centres are 0.5 + 0.1 = 0.6 apart on each axis. The small box
        // turned 45 degrees reaches 0.1 * sqrt(2) = 0.141 to its edge; turned about X instead, its
        // face is 0.1 from its centre along the diagonal, 0.0707 on each of Y and Z.
        size_t count;
    } boxes[] = {
        {"corner to corner, apart", At(0.6f + kGap, 0.6f + kGap, 0.6f + kGap), 0},
        {"corner to corner, overlapping", At(0.6f - kGap, 0.6f - kGap, 0.6f - kGap), 1},
        {"an edge of the turned box to the face, apart", Pose{Quat{0, 0, std::sin(0.3926991f), std::cos(0.3926991f)}, Vec3{0.5f + 0.1f * std::sqrt(2.0f) + kGap, 0, 0}}, 0},
        {"an edge of the turned box to the face, overlapping", Pose{Quat{0, 0, std::sin(0.3926991f), std::cos(0.3926991f)}, Vec3{0.5f + 0.1f * std::sqrt(2.0f) - kGap, 0, 0}}, 1},
        {"a face of the turned box to the edge, apart", Pose{eighthAboutX, Vec3{0, 0.5f + (0.1f + kGap) * rootHalf, 0.5f + (0.1f + kGap) * rootHalf}}, 0},
        {"a face of the turned box to the edge, overlapping", Pose{eighthAboutX, Vec3{0, 0.5f + (0.1f - kGap) * rootHalf, 0.5f + (0.1f - kGap) * rootHalf}}, 1},
    };
    for (const auto& c : boxes)
    {
        std::vector<Shape*> shapes;
        OverlapScene(*m_Scene, Geometry::Box(Vec3{0.1f, 0.1f, 0.1f}), c.pose, nullptr, nullptr, shapes);
        EXPECT_EQ(shapes.size(), c.count) << c.what;
    }

    // The sphere of 0.2 at (0.6, 0.6, 0.6), 0.1732 from the corner, finds the box.
    std::vector<Shape*> shapes;
    OverlapScene(*m_Scene, Geometry::Sphere(0.2f), At(0.6f, 0.6f, 0.6f), nullptr, nullptr, shapes);
    EXPECT_EQ(shapes, std::vector<Shape*>{m_Ground});
}

TEST_F(SceneQueryTest, MeshHitsNameTheMeshsOwnTriangle)
{
    CookingParams params = m_Cooking->getParams();
    // Cleaning would drop the first triangle and renumber the rest; with it off, the floor's
    // triangles keep the numbers 1 and 2 that the hits must name.
    params.meshPreprocessParams = kMeshDisableCleaning;
    m_Cooking->setParams(params);
    // The first triangle has no area, so the kit's tree holds only the other two.
    FloorMesh floor;
    floor.triangles.insert(floor.triangles.begin(), {0, 0, 1});
    TriangleMesh* mesh = m_Cooking->createTriangleMesh(floor.Desc(), *m_Physics);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getNbTriangles(), 3u);
    RigidStatic* ground = Keep(m_Physics->createRigidStatic(At(0, -10, 0)));
    Shape* shape = m_Physics->createShape(Geometry::TriangleMeshOf(*mesh, Vec3{1, 1, 1}), &m_Material, 1, true, kShapeSimulation | kShapeSceneQuery);
    ground->attachShape(*shape);
    m_Scene->addActor(*ground);
    // (x > z) lies in the mesh's second triangle, (z > x) in its third.
    const std::pair<Vec3, int32_t> cases[] = {{{4, -5, -4}, 1}, {{-4, -5, 4}, 2}};
    for (const auto& [origin, triangle] : cases)
    {
        const std::vector<SceneQueryHit> hits = Ray(origin, Vec3{0, -1, 0}, 100.0f);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].shape, shape);
        EXPECT_EQ(hits[0].faceIndex, triangle) << origin.x;
        // Rebuilt from its barycentric coordinates, the hit lies where the ray met the floor.
        const Vec3* corners = mesh->getVertices();
        const uint32_t* corner = mesh->getTriangles() + 3 * triangle;
        // The three weights add up to 1: w goes with the triangle's first corner, u with the
        // second and v with the third. Taking the corners in another order, or from the wrong
        // triangle, would miss the ray's x or z.
        const float w = 1.0f - hits[0].u - hits[0].v;
        EXPECT_NEAR(w * corners[corner[0]].x + hits[0].u * corners[corner[1]].x + hits[0].v * corners[corner[2]].x, origin.x, 1e-4f);
        EXPECT_NEAR(w * corners[corner[0]].z + hits[0].u * corners[corner[1]].z + hits[0].v * corners[corner[2]].z, origin.z, 1e-4f);
        // Zeros in both would name the first corner, so this catches coordinates that were not
        // filled in.
        EXPECT_GT(hits[0].u + hits[0].v, 0.0f);
        std::vector<SceneQueryHit> swept;
        SweepSphereScene(*m_Scene, origin, 0.25f, Vec3{0, -1, 0}, 100.0f, nullptr, nullptr, swept);
        ASSERT_EQ(swept.size(), 1u);
        EXPECT_EQ(swept[0].faceIndex, triangle) << origin.x;
    }
    // From below, the floor's triangles face away: hit only when back faces count.
    for (bool backfaces : {true, false})
    {
        std::vector<SceneQueryHit> hits;
        RaycastScene(*m_Scene, Vec3{4, -20, -4}, Vec3{0, 1, 0}, 100.0f, nullptr, nullptr, hits, backfaces);
        // The upward ray may meet other shapes too, so the hits on the mesh alone are counted.
        EXPECT_EQ(std::count_if(hits.begin(), hits.end(), [&](const SceneQueryHit& hit) { return hit.shape == shape; }), backfaces ? 1 : 0);
    }
    mesh->release();
}
} // namespace

namespace
{
constexpr uint32_t kAllTouchReports = kPairNotifyTouchFound | kPairNotifyTouchPersists | kPairNotifyTouchLost | kPairNotifyContactPoints;

class ContactReportTest : public FilterTest
{
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        // Set before a test makes its world, since the flags are read when a pair is first
        // decided. A test that wants other flags overwrites them before it builds or steps a
        // scene.
        m_Filter.pairFlags = kPairSolveContact | kAllTouchReports;
    }
};
} // namespace

TEST_F(ContactReportTest, APairIsFoundKeptAndLostWithPointsNormalsAndImpulses)
{
    MakeBoxOnFloor();
    ContactLog log;
    m_Scene->setSimulationEventCallback(&log);
    for (int i = 0; i < 20; ++i)
        Step(*m_Scene);
    ASSERT_GE(log.events.size(), 2u);
    const ContactLog::Event& found = log.events[0];
    EXPECT_EQ(found.events, kPairNotifyTouchFound);
    EXPECT_EQ(found.actor0, m_Floor) << "the actor made first is side 0";
    EXPECT_EQ(found.actor1, m_Box);
    EXPECT_EQ(found.shape0, m_FloorShape);
    EXPECT_EQ(found.shape1, m_BoxShape);
    ASSERT_FALSE(found.points.empty());
    EXPECT_TRUE(found.hasImpulses);
    // After the one found report, each further report must be a persist: a box at rest that lost
    // touch for a step would show up as lost and found again.
    for (size_t i = 1; i < log.events.size(); ++i)
        EXPECT_EQ(log.events[i].events, kPairNotifyTouchPersists) << "step " << i;
    // Resting: the normal points towards the floor (side 0), the floor takes the weight.
    const ContactLog::Event& resting = log.events.back();
    Vec3 impulse;
    for (const ContactPoint& point : resting.points)
    {
        EXPECT_NEAR(point.normal.y, -1.0f, 1e-3f);
        EXPECT_NEAR(point.position.y, 0.0f, 0.05f);
        EXPECT_LT(point.separation, 0.02f);
        impulse.y += point.impulse.y;
    }
    // The impulse is the weight times the step, 10 * 0.02 = 0.2 for a mass of 1, pointing down at
    // the floor. It is shared among the contact points, so they are summed before the comparison.
    EXPECT_NEAR(impulse.y, -10.0f * 0.02f, 0.05f) << "the box's weight over one step pushes on the floor";

    log.events.clear();
    m_Box->setGlobalPose(At(0, 5, 0));
    Step(*m_Scene);
    // The second step shows that the loss is reported once and not repeated while the pair stays
    // apart.
    Step(*m_Scene);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].events, kPairNotifyTouchLost);
    EXPECT_TRUE(log.events[0].points.empty());
    EXPECT_EQ(log.events[0].shape1, m_BoxShape);
}

// The pair's flags choose the events and whether points come with them.
TEST_F(ContactReportTest, OnlyTheEventsThePairAsksForAreReported)
{
    struct Case
    {
        uint32_t flags;
        std::vector<uint32_t> kinds;
        bool points;
    };
    // The same run happens for each row: four steps in touch and one after the box is lifted away.
    // With everything asked for, that is one found, three persists and one lost; the other rows
    // leave out what their flags do not name.
    const Case cases[] = {
        {kPairSolveContact, {}, false},
        {kPairSolveContact | kPairNotifyTouchFound | kPairNotifyTouchLost, {kPairNotifyTouchFound, kPairNotifyTouchLost}, false},
        {kPairSolveContact | kPairNotifyTouchFound | kPairNotifyTouchLost | kPairNotifyContactPoints, {kPairNotifyTouchFound, kPairNotifyTouchLost}, true},
        {kPairSolveContact | kPairNotifyTouchLost, {kPairNotifyTouchLost}, false},
        {kPairSolveContact | kAllTouchReports,
         {kPairNotifyTouchFound, kPairNotifyTouchPersists, kPairNotifyTouchPersists, kPairNotifyTouchPersists, kPairNotifyTouchLost},
         true},
    };
    for (const Case& c : cases)
    {
        m_Filter.pairFlags = c.flags;
        MakeBoxOnFloor();
        ContactLog log;
        m_Scene->setSimulationEventCallback(&log);
        // One centimetre into the floor, so the touch is certain in the first of the four steps.
        m_Box->setGlobalPose(At(0, 0.49f, 0));
        for (int i = 0; i < 4; ++i)
            Step(*m_Scene);
        m_Box->setGlobalPose(At(0, 5, 0));
        Step(*m_Scene);
        EXPECT_EQ(log.Kinds(), c.kinds) << "flags " << c.flags;
        if (!log.events.empty())
        {
            EXPECT_EQ(!log.events[0].points.empty(), c.points) << "flags " << c.flags;
        }
        // The box must be clear of the floor after the last step, or the missing touch would prove
        // nothing.
        EXPECT_GT(m_Box->getGlobalPose().p.y, 4.0f);
        // The log ends with this turn of the loop, but the scene lives on until TearDown, so it
        // must not keep a pointer to it.
        m_Scene->setSimulationEventCallback(nullptr);
    }
}

TEST_F(ContactReportTest, EachShapeOfACompoundIsItsOwnPairAndAShapeThatGoesIsNotReportedLost)
{
    m_Scene = MakeScene();
    m_Floor = Keep(m_Physics->createRigidStatic(At(0, -1, 0)));
    m_FloorShape = AddBox(*m_Floor, Vec3{10, 1, 10});
    m_Box = Keep(m_Physics->createRigidDynamic(At(0, 0.5f, 0)));
    Shape* left = AddBox(*m_Box, Vec3{0.5f, 0.5f, 0.5f});
    // The two cubes span -2.5 to -1.5 and 1.5 to 2.5 along X, so they are far enough apart for the
    // sign and size of a point's x to tell which cube it belongs to.
    left->setLocalPose(At(-2, 0, 0));
    Shape* right = AddBox(*m_Box, Vec3{0.5f, 0.5f, 0.5f});
    right->setLocalPose(At(2, 0, 0));
    m_Scene->addActor(*m_Floor);
    m_Scene->addActor(*m_Box);
    ContactLog log;
    m_Scene->setSimulationEventCallback(&log);
    Step(*m_Scene);
    Step(*m_Scene);
    std::vector<Shape*> found;
    for (const ContactLog::Event& event : log.events)
        if (event.events == kPairNotifyTouchFound)
            found.push_back(event.shape1);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found[0], found[1]);
    EXPECT_TRUE((found[0] == left || found[0] == right) && (found[1] == left || found[1] == right));
    for (const ContactLog::Event& event : log.events)
        for (const ContactPoint& point : event.points)
            EXPECT_GT(event.shape1 == left ? -point.position.x : point.position.x, 1.0f) << "each point belongs to the shape it is near";

    log.events.clear();
    m_Box->detachShape(*right);
    right->release();
    // The body touches the floor with one cube left. An event that still named the other would
    // hold a pointer to a shape that has been released.
    Step(*m_Scene);
    for (const ContactLog::Event& event : log.events)
        EXPECT_EQ(event.shape1, left) << "the released shape leaves without a lost report";
}

TEST_F(ContactReportTest, SleepingPairsKeepTouchingWithoutPersistReports)
{
    MakeBoxOnFloor();
    ContactLog log;
    m_Scene->setSimulationEventCallback(&log);
    // Up to 200 steps, 4 s, are allowed for the box to fall asleep, and the loop stops as soon as
    // it does. The assertion after it tells a box that stays awake from a wrong report.
    for (int i = 0; i < 200 && !m_Box->isSleeping(); ++i)
        Step(*m_Scene);
    ASSERT_TRUE(m_Box->isSleeping());
    log.events.clear();
    for (int i = 0; i < 5; ++i)
        Step(*m_Scene);
    EXPECT_TRUE(log.events.empty()) << "no persists and no lost reports while both sleep";
    m_Box->wakeUp();
    Step(*m_Scene);
    // Waking continues the touch, so the report is a persist; a found report would mean that the
    // pair was dropped during sleep.
    EXPECT_EQ(log.Kinds(), std::vector<uint32_t>{kPairNotifyTouchPersists});
}

// Reports follow the pairs that ask for them, as pairs are decided again and actors go.
TEST_F(ContactReportTest, ReportsFollowEachPairsLatestDecisionAndOutliveOtherActors)
{
    m_Filter.pairFlags = kPairSolveContact;
    MakeBoxOnFloor();
    ContactLog log;
    m_Scene->setSimulationEventCallback(&log);
    struct Case
    {
        uint32_t flags;
        std::vector<uint32_t> kinds;
    };
    // The rows follow one another on a single pair, so each starts from what the last one left.
    // Turning reports on gives a found report for a touch that already existed, and turning them
    // off closes it with a lost one.
    const Case cases[] = {
        {kPairSolveContact, {}},
        {kPairSolveContact | kAllTouchReports, {kPairNotifyTouchFound, kPairNotifyTouchPersists}},
        {kPairSolveContact, {kPairNotifyTouchLost}},
        // Touching again, first in a step whose found report the pair does not ask for.
        {kPairSolveContact | kPairNotifyTouchPersists, {kPairNotifyTouchPersists}},
    };
    for (const Case& c : cases)
    {
        m_Filter.pairFlags = c.flags;
        // Writing the same filter words back makes the kit ask the shader again, which is how the
        // new flags reach a pair that already exists.
        m_BoxShape->setSimulationFilterData(m_BoxShape->getSimulationFilterData());
        log.events.clear();
        Step(*m_Scene);
        Step(*m_Scene);
        EXPECT_EQ(log.Kinds(), c.kinds) << "flags " << c.flags;
    }

    // A second box decided without reports comes and goes; the first pair keeps reporting.
    m_Filter.pairFlags = kPairSolveContact;
    // Made without Keep, because the test releases this actor itself. At x = 4 it stands on the
    // same floor but clear of the first box, so its one pair is with the floor, decided under the
    // flags just set.
    RigidDynamic* other = m_Physics->createRigidDynamic(At(4, 0.5f, 0));
    AddBox(*other, Vec3{0.5f, 0.5f, 0.5f});
    m_Scene->addActor(*other);
    Step(*m_Scene);
    m_Scene->removeActor(*other);
    other->release();
    log.events.clear();
    // The first pair was last decided to report persists alone, so one step gives exactly one.
    // Losing it would mean that the other actor's removal took the wrong pair out of the reporting
    // list.
    Step(*m_Scene);
    EXPECT_EQ(log.Kinds(), std::vector<uint32_t>{kPairNotifyTouchPersists});
}

namespace
{
// The bits of the values given, in one digest.
struct BitDigest : ByteDigest
{
    using ByteDigest::Add;
    // Works on the bytes of the number, so values that compare equal but differ in bits, such as
    // 0.0f and -0.0f, give different input to the digest.
    void Add(float number) { Add(&number, sizeof number); }
    void Add(const Vec3& vector)
    {
        Add(vector.x);
        Add(vector.y);
        Add(vector.z);
    }
};
} // namespace

// Leaning columns of boxes settling on a floor, with and without touch reports: every
// step leaves the recorded bits of every pose, velocity and reported contact. The digests
// hold for the system's build of the Bullet library; a new build of it may move the bits,
// and the digests are then recorded again from it.
TEST_F(ContactReportTest, SteppedStacksLeaveRecordedBits)
{
    struct Case
    {
        uint32_t flags;
        uint64_t digest;
    };
    const Case cases[] = {
        {kPairSolveContact, 16419701915523588458ull},
        {kPairSolveContact | kAllTouchReports, 1573630959515320933ull},
    };
    for (const Case& c : cases)
    {
        m_Filter.pairFlags = c.flags;
        Scene* scene = MakeScene();
        RigidStatic* floor = Keep(m_Physics->createRigidStatic(At(0, -1, 0)));
        AddBox(*floor, Vec3{20, 1, 20});
        scene->addActor(*floor);
        std::vector<RigidDynamic*> boxes;
        for (int i = 0; i < 60; ++i)
        {
            // Six columns of ten boxes, each level 0.15 further along X than the one below. Box 13
            // is in column 1 on level 2, at x = 1.5 + 0.3 = 1.8 and y = 2.5.
            const int column = i % 6;
            const int level = i / 6;
            RigidDynamic* box = Keep(m_Physics->createRigidDynamic(At(float(column) * 1.5f + 0.15f * float(level), 0.5f + float(level), 0.03f * float(column))));
            AddBox(*box, Vec3{0.5f, 0.5f, 0.5f});
            scene->addActor(*box);
            boxes.push_back(box);
        }
        ContactLog log;
        scene->setSimulationEventCallback(&log);
        BitDigest digest;
        for (int step = 0; step < 120; ++step)
        {
            Step(*scene, 1.0f / 60.0f);
            // Boxes are digested in the order they were made, with thirteen numbers each. Changing
            // that order, or the order of the numbers, changes the digest even if the simulation
            // is the same.
            for (RigidDynamic* box : boxes)
            {
                const Pose pose = box->getGlobalPose();
                digest.Add(pose.p);
                digest.Add(pose.q.x);
                digest.Add(pose.q.y);
                digest.Add(pose.q.z);
                digest.Add(pose.q.w);
                digest.Add(box->getLinearVelocity());
                digest.Add(box->getAngularVelocity());
            }
            for (const ContactLog::Event& event : log.events)
            {
                // Addresses differ from run to run, so a side is recorded as the actor's index
                // among the boxes. The floor is not in the list, so the search ends at its end and
                // gives 60.
                const uint32_t sides[2] = {uint32_t(std::find(boxes.begin(), boxes.end(), event.actor0) - boxes.begin()),
                                           uint32_t(std::find(boxes.begin(), boxes.end(), event.actor1) - boxes.begin())};
                digest.Add(sides, sizeof sides);
                digest.Add(&event.events, sizeof event.events);
                for (const ContactPoint& point : event.points)
                {
                    digest.Add(point.position);
                    digest.Add(point.normal);
                    digest.Add(point.separation);
                    digest.Add(point.impulse);
                }
            }
            // With reports on, every step must bring at least one, and with them off none. Without
            // this check a run that reported nothing would show up as a wrong digest and no hint
            // of the cause.
            EXPECT_EQ(log.events.empty(), (c.flags & kAllTouchReports) == 0) << "step " << step;
            // Emptied after each step, so an event enters the digest once, next to the poses of
            // its own step.
            log.events.clear();
        }
        EXPECT_EQ(digest.value, c.digest) << "flags " << c.flags;
        scene->setSimulationEventCallback(nullptr);
    }
}
