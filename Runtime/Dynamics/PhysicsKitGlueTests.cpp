/*
 * Exercises the engine side of the kit: error reports turned into log records, start-up failures,
 * the dispatcher's worker count and a completion task driven through a real step. Reports are sent
 * straight to the block's error stream or provoked by a bad kit call, and LogCapture collects what
 * reaches the log. Tests that change shared state, such as the report switch, the module or the
 * job system, put it back at their end.
 */
#include "Runtime/Dynamics/PhysicsKitGlue.h"

#include <string>

#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using PhysicsKitGlueTest = PhysicsTest;

TEST_F(PhysicsKitGlueTest, KitReportsBecomeLogRecordsByCode)
{
    ErrorStream& errors = GetPhysicsKitBlock().errorStream;
    struct Case
    {
        int32_t code;
        std::vector<LogType> types;
    };
    const Case cases[] = {
        {PhysicsKit::kErrorDebugWarning, {}},
        {PhysicsKit::kErrorPerformanceWarning, {}},
        {PhysicsKit::kErrorDebugInfo, {kLogTypeLog, kLogTypeError}},
        {PhysicsKit::kErrorInvalidParameter, {kLogTypeError}},
        {PhysicsKit::kErrorInternal, {kLogTypeError}},
    };
    for (const Case& entry : cases)
    {
        // A new capture for each case keeps the records of one code out of the next one's count.
        LogCapture log;
        errors.reportError(entry.code, "bad pose", "kit.cpp", 77);
        ASSERT_EQ(log.Records().size(), entry.types.size()) << entry.code;
        for (size_t i = 0; i < entry.types.size(); ++i)
        {
            EXPECT_EQ(log.Records()[i].type, entry.types[i]);
            EXPECT_EQ(log.Records()[i].message, "[Physics.PhysX] bad pose");
        }
        if (!entry.types.empty())
        {
            EXPECT_EQ(log.Records().back().file, "kit.cpp");
            EXPECT_EQ(log.Records().back().line, 77) << "the error carries the kit's source location";
        }
    }
}

// A message of 20000 characters leaves 10239 with the prefix counted, one less than the buffer
// because of the closing zero.
TEST_F(PhysicsKitGlueTest, LongReportsAreCutAndReportsCanBeSilenced)
{
    const std::string message(20000, 'x');
    {
        LogCapture log;
        GetPhysicsKitBlock().errorStream.reportError(PhysicsKit::kErrorInvalidOperation, message.c_str(), "", 0);
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].message.size(), 10239u);
        EXPECT_EQ(log.Records()[0].message.rfind("[Physics.PhysX] x", 0), 0u);
    }
    m_Manager->SetReportKitErrors(false);
    LogCapture log;
    GetPhysicsKitBlock().errorStream.reportError(PhysicsKit::kErrorInvalidOperation, "dropped", "", 0);
    EXPECT_TRUE(log.Records().empty()) << "while the world runs, the manager can silence the kit";
    // The switch is turned back on so that kit errors are logged again after this test.
    m_Manager->SetReportKitErrors(true);
}

TEST_F(PhysicsKitGlueTest, DegenerateShapesReachTheLogNotTheLibrary)
{
    // A box with a zero half extent is refused by the kit with one error, and the caller gets
    // null.
    LogCapture log;
    PhysicsKit::Material* material = PhysicsManager::GetDefaultKitMaterial();
    EXPECT_EQ(Kit().createShape(PhysicsKit::Geometry::Box(PhysicsKit::Vec3{0, 1, 1}), &material, 1, true, PhysicsKit::kShapeSimulation), nullptr);
    EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
    EXPECT_TRUE(log.Contains("[Physics.PhysX] createShape: geometry is not valid."));
}

TEST_F(PhysicsKitGlueTest, AKitThatCannotStartIsAFatalError)
{
    struct Case
    {
        uint32_t failing;
        const char* message;
    };
    const Case cases[] = {
        {PhysicsKit::kCreateFoundation, "Couldn't load physics"},
        {PhysicsKit::kCreatePhysics, "Couldn't load physics"},
        {PhysicsKit::kCreateExtensions, "PxInitExtensions failed!"},
    };
    // The failed starts below log fatal errors; an empty hook takes the debug break's place until
    // the loop is over.
    SetDebugBreakHook([] {});
    for (const Case& entry : cases)
    {
        // Every round begins with the module down, so the chosen creation is reached again by
        // StartPhysicsModule.
        CleanupPhysicsModule();
        EXPECT_EQ(GetKitPhysics(), nullptr);
        EXPECT_EQ(GetPhysicsModuleInterface(), nullptr) << "the interface slot empties with the module";
        EXPECT_EQ(GetRaycastInterface(), nullptr) << "so does the world-query slot";
        PhysicsKit::FailCreations(entry.failing);
        LogCapture log;
        EXPECT_FALSE(StartPhysicsModule());
        EXPECT_TRUE(log.Contains(entry.message));
        EXPECT_FALSE(IsPhysicsWorldInitialized());
        EXPECT_EQ(GetKitPhysics(), nullptr);
        PhysicsKit::ClearCreationFailures();
        // Simulating with the kit down must simply return.
        Simulate(GetDefaultPhysicsSceneHandle(), 0.02f);
    }
    SetDebugBreakHook(nullptr);
    // Starts the module again after the last failed round and checks that the default scene and
    // both interface slots are back.
    EXPECT_TRUE(StartPhysicsModule());
    EXPECT_NE(GetPhysicsScene(GetDefaultPhysicsSceneHandle()), nullptr);
    EXPECT_NE(GetPhysicsModuleInterface(), nullptr);
    EXPECT_NE(GetRaycastInterface(), nullptr);
}

TEST_F(PhysicsKitGlueTest, TheDispatcherCountsTheMainThreadAndTheCompletionTaskWaitsForTheStep)
{
    CreateJobSystem("Job", "Worker", 2);
    EXPECT_EQ(GetPhysicsKitBlock().dispatcher.getWorkerCount(), 3u);
    PhysicsScene& scene = DefaultScene();
    PhysicsKit::RigidDynamic* body = AddKitBody(scene, 0, 5.0f);
    CompletionTask task;
    PrepareCompletionTask(task, *scene.kitScene);
    // This one reference is the test's own. It keeps the task from running before simulate has
    // been called with it.
    EXPECT_EQ(task.getReference(), 1);
    ASSERT_TRUE(scene.kitScene->simulate(0.02f, &task));
    // Gives up the test's reference; without this the wait below would not end.
    task.removeReference();
    WaitForCompletionTask(task);
    EXPECT_TRUE(task.done.load());
    EXPECT_TRUE(scene.kitScene->fetchResults(true));
    EXPECT_STREQ(task.getName(), "Completion Task");
    body->release();
    // The job system goes last, once the step is fetched and the body released, since kit tasks
    // run on its workers.
    DestroyJobSystem();
}
} // namespace
