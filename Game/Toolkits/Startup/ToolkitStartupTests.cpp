// The toolkits' start-up as the player runs it, by the run-on-load names: the 2D
// toolkit's error lines reach the engine's log and each toolkit gets one driver, also
// when the start-up runs twice.

#include "Game/Toolkits/Startup/ToolkitStartup.h"

#include <string>

#include "Game/Toolkits/Gestures/GestureDriver.h"
#include "Game/Toolkits/Gestures/GestureHost.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Sprite2D/UIDriver.h"
#include "Game/Toolkits/Tween/TweenDriver.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/ScriptingRunOnLoadMethods.h"

namespace
{
using GameToolkits::ToolkitStartup;

class ToolkitStartupTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The assembly's name goes in before the base SetUp runs, so it is already listed when the
        // fixture starts.
        m_MoreImages.push_back(ToolkitStartup::kAssemblyName);
        ScriptLoopTest::SetUp();
    }
    void TearDown() override
    {
        // The hosts are reached through static calls, so what one test leaves there would carry
        // over to the next. They are reset before the base TearDown, while the fixture is still
        // up.
        Tweening::TweenHost::Reset();
        Sprite2DToolkit::Sprite2DHost::Reset();
        TouchGestures::GestureHost::Reset();
        ScriptLoopTest::TearDown();
    }
    static void RunStartup()
    {
        // Goes by the four names instead of calling StartToolkits directly, so the test also
        // covers the registration the player depends on.
        Scripting::InvokeRunOnLoadMethod(ToolkitStartup::kAssemblyName, ToolkitStartup::kNamespaceName, ToolkitStartup::kClassName,
                                         ToolkitStartup::kMethodName);
    }
    // The script behaviours of the class on live game objects of that name.
    static int DriversOf(ScriptingClassPtr driverClass, const char* objectName)
    {
        dynamic_array<Object*> found(kMemTempAlloc);
        // Gathers behaviours of every script class; the loop below narrows them down.
        Object::FindAllDerivedObjects(NovaBehaviour::GetTypeStatic(), found, false);
        int count = 0;
        for (Object* object : found)
        {
            NovaBehaviour* behaviour = static_cast<NovaBehaviour*>(object);
            // A behaviour without a game object is left out before its name is read. The name
            // becomes a std::string so that the text is compared and not the pointers.
            if (behaviour->GetClass() == driverClass && behaviour->GetGameObject() != nullptr &&
                std::string(behaviour->GetGameObject()->GetName()) == objectName)
                ++count;
        }
        return count;
    }
};

TEST_F(ToolkitStartupTest, TheStartupMakesOneDriverPerToolkitAndSendsToolkitErrorsToTheLog)
{
    const struct
    {
        ScriptingClassPtr driverClass;
        const char* objectName;
    } drivers[] = {
        {ScriptRuntime::ClassOf<Tweening::TweenDriver>(), "Tweening"},
        {ScriptRuntime::ClassOf<Sprite2DToolkit::UIDriver>(), "Sprite2D"},
        {ScriptRuntime::ClassOf<TouchGestures::GestureDriver>(), "Gestures"},
    };
    // Starting from zero shows that the drivers counted later come from the start-up.
    for (const auto& driver : drivers)
        ASSERT_EQ(0, DriversOf(driver.driverClass, driver.objectName)) << driver.objectName;

    LogCapture startLog;
    RunStartup();
    for (const auto& driver : drivers)
        EXPECT_EQ(1, DriversOf(driver.driverClass, driver.objectName)) << driver.objectName;
    // Checked before the second run, which logs the message again and would make the count 2.
    EXPECT_EQ(1, startLog.Count(ToolkitStartup::kStartedMessage));
    RunStartup();
    for (const auto& driver : drivers)
        EXPECT_EQ(1, DriversOf(driver.driverClass, driver.objectName)) << driver.objectName << ": a second start makes none";

    // A new capture, so only what follows is counted. The error is raised through the 2D toolkit's
    // own call and gets to the engine's log by way of the start-up's Install.
    LogCapture log;
    Sprite2D::LogError("no sprite named 'gone'");
    EXPECT_EQ(1, log.Count("no sprite named 'gone'"));
}
} // namespace
