// The script Display list over the engine's display calls: the placeholder before the
// engine reports, the list the engine sends, and the update notification.

#include "ScriptApi/CoreModule/Display.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "PlatformBindings/Device/DeviceBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace
{
using NuvroEngine::Display;
using NuvroEngine::Vector3;

// Kept at file scope because the handler is a plain function with no object to hold a count; SetUp
// sets it back to 0 so that one test's updates do not show in the next.
int s_Updates = 0;
void NoteUpdate() { ++s_Updates; }

class DisplayScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterDisplayInternalCalls();
        s_Updates = 0;
    }
    static ScriptRuntime::Ref<ScriptRuntime::Array<System::IntPtr>> Handles(std::initializer_list<uintptr_t> values)
    {
        auto handles = ScriptRuntime::NewArray<System::IntPtr>(int32_t(values.size()));
        // The order of the values is the order of the array: {0x10, 0x20} gives length 2 with 0x10
        // at index 0. An empty list gives an array of length 0, not a null reference, and
        // RecreateDisplayList answers those two differently.
        int32_t i = 0;
        for (uintptr_t value : values)
            (*handles)[i++] = System::IntPtr{reinterpret_cast<void*>(value)};
        return handles;
    }
};

TEST_F(DisplayScriptTest, BeforeTheEngineReportsTheMainDisplayIsAPlaceholderOfNoSize)
{
    ScriptRuntime::Ref<Display> main = Display::main();
    ASSERT_NE(nullptr, main.Get());
    EXPECT_EQ(nullptr, main->m_DisplayHandle.m_value);
    EXPECT_EQ(1, Display::displays()->Length());
    // The same object is expected, not merely an equal handle: main() is the list's first element.
    EXPECT_EQ(main.Get(), (*Display::displays())[0].Get());
    EXPECT_EQ(0, main->renderingWidth());
    EXPECT_EQ(0, main->renderingHeight());
    EXPECT_EQ(0, main->systemWidth());
    EXPECT_EQ(0, main->systemHeight());
    // With the placeholder the answer is zero in all three parts; the 9 passed as z does not come
    // back either.
    const Vector3 relative = Display::RelativeMouseAt(Vector3{120.7f, -3.2f, 9});
    EXPECT_EQ(0.0f, relative.x);
    EXPECT_EQ(0.0f, relative.y);
    EXPECT_EQ(0.0f, relative.z);
}

TEST_F(DisplayScriptTest, TheEnginesListReplacesThePlaceholderAndAnEmptyOneChangesNothing)
{
    Display::RecreateDisplayList(Handles({0x10, 0x20}));
    ScriptRuntime::Ref<Display> main = Display::main();
    EXPECT_EQ(reinterpret_cast<void*>(0x10), main->m_DisplayHandle.m_value);
    ASSERT_EQ(2, Display::displays()->Length());
    EXPECT_EQ(reinterpret_cast<void*>(0x20), (*Display::displays())[1]->m_DisplayHandle.m_value);

    // Comparing the object pointers shows that the old Display survives; a list rebuilt from the
    // same handles would hold a new object and fail here.
    Display::RecreateDisplayList(Handles({}));
    EXPECT_EQ(main.Get(), Display::main().Get());
    EXPECT_EQ(2, Display::displays()->Length());
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([] { Display::RecreateDisplayList(nullptr); }));
}

TEST_F(DisplayScriptTest, TheUpdateReachesTheHandlerWhenOneIsSet)
{
    // This first call comes before the test sets a handler and must pass quietly. Only the second
    // one counts, so the expected total is 1, not 2.
    Display::FireDisplaysUpdated();
    Display::onDisplaysUpdated() = &NoteUpdate;
    Display::FireDisplaysUpdated();
    EXPECT_EQ(1, s_Updates);
}
} // namespace
