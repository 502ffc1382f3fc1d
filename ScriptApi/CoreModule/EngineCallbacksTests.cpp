// The classes the engine calls by name: the boot configuration's wrapper.

#include "ScriptApi/CoreModule/EngineCallbacks.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace
{
class EngineCallbacksScriptTest : public ScriptHostTest
{
protected:
    // Calls the static method as the engine does, by name; the exception's class or "".
    static std::string WrapBootConfig(intptr_t pointer, ScriptRuntime::Ref<ScriptRuntime::Object>& result)
    {
        ScriptRuntime::Image* image = ScriptRuntime::OpenImage(ScriptRuntime::GetDomain(), "NuvroEngine.CoreModule.dll");
        // The last argument is the parameter count: WrapBootConfigData takes one. It is static, so
        // the Invoke below passes no instance.
        const ScriptRuntime::Method* wrap = ScriptRuntime::FindMethod(ScriptRuntime::FindClass(image, "NuvroEngine", "BootConfigData"), "WrapBootConfigData", 1);
        // Arguments travel as addresses of their values, so the pointer-sized integer is passed by
        // its own address.
        void* arguments[] = {&pointer};
        ScriptRuntime::Object* exception = nullptr;
        // A script exception comes back through the last argument instead of being thrown, which
        // lets the helper report its class name as text.
        result = ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Invoke(wrap, nullptr, arguments, &exception));
        return exception != nullptr ? ScriptRuntime::GetObjectClass(exception)->FullName() : "";
    }
};

TEST_F(EngineCallbacksScriptTest, TheBootConfigurationIsWrappedOnlyWithItsNativeObject)
{
    ScriptRuntime::Ref<ScriptRuntime::Object> wrapped;
    // A nonzero number serves as the native object, since the wrapper only compares it with zero
    // and stores it.
    EXPECT_EQ("", WrapBootConfig(0x40, wrapped));
    ASSERT_NE(nullptr, wrapped.Get());
    EXPECT_EQ("NuvroEngine.BootConfigData", ScriptRuntime::GetObjectClass(wrapped.Get())->FullName());
    EXPECT_EQ("System.ArgumentException", WrapBootConfig(0, wrapped));
}
} // namespace
