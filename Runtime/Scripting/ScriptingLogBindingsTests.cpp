/*
 * Fetches the script log's internal call by name and signature, calls it directly and checks the
 * records that arrive in a LogCapture. One test covers the mode, file and line for each log type;
 * the other covers the context's instance ID and a null text. Both go through InternalLog of the
 * fixture, which registers the call before looking it up.
 */
#include "Runtime/Scripting/ScriptingLogBindings.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/TextAsset.h"

namespace ScriptLogTestClasses
{
class LogContext : public ScriptRuntime::Object
{
public:
    // Public so that the registration below can take its address.
    void* m_CachedPtr;
};
}

NUVRO_SCRIPT_CLASS(ScriptLogTestClasses::LogContext, ScriptRuntime::Object, "NuvroEngine.LogTestModule.dll", "NuvroEngine", "LogContext")
{
    c.Field("m_CachedPtr", &ScriptLogTestClasses::LogContext::m_CachedPtr);
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
}

namespace
{
using InternalLogCall = void(int32_t, ScriptingStringPtr, ScriptingObjectPtr);

class ScriptLogTest : public ScriptHostTest
{
protected:
    void RegisterTestClasses() override
    {
        ScriptHostTest::RegisterTestClasses();
        // The context test creates a real TextAsset, so that class is registered along with the
        // fixture's own.
        RegisterTextAssetClass();
    }
    // The lookup yields an untyped const pointer, hence the two casts. InternalLogCall must match
    // the parameters of the bound function, since it is both the signature searched for and the
    // type called through.
    InternalLogCall* InternalLog()
    {
        RegisterScriptLogInternalCalls();
        return reinterpret_cast<InternalLogCall*>(const_cast<void*>(
            ScriptRuntime::FindInternalCall("NuvroEngine.DebugLogHandler::Internal_Log", ScriptRuntime::InternalCallSignature<InternalLogCall>())));
    }
};

TEST_F(ScriptLogTest, EachScriptLogTypeBecomesItsScriptModeWithTheBindingsFileAndLine)
{
    InternalLogCall* internalLog = InternalLog();
    ASSERT_NE(nullptr, internalLog);
    // The values 7 and -1 lie outside the types 0 to 4 and share the assertion mode with 1.
    const struct
    {
        int32_t logType;
        int32_t mode;
    } cases[] = {
        {0, kLogModeScriptingError},   {1, kLogModeScriptingAssertion}, {2, kLogModeScriptingWarning},
        {3, kLogModeScriptingLog},     {4, kLogModeScriptingException}, {7, kLogModeScriptingAssertion},
        {-1, kLogModeScriptingAssertion},
    };
    for (const auto& entry : cases)
    {
        // A new capture for each case keeps the expected number of records at one.
        LogCapture log;
        internalLog(entry.logType, System::String::New("PlayProbe Awake").Get(), nullptr);
        ASSERT_EQ(1u, log.Records().size()) << entry.logType;
        const CapturedLog& record = log.Records()[0];
        EXPECT_EQ("PlayProbe Awake", record.message);
        EXPECT_EQ(entry.mode | kLogModeMayIgnoreLineNumber, record.mode) << entry.logType;
        EXPECT_EQ("./Runtime/Export/Debug.bindings", record.file);
        EXPECT_EQ(45, record.line);
        EXPECT_EQ(0, record.instanceID);
    }
}

TEST_F(ScriptLogTest, TheRecordCarriesTheContextsInstanceIDAndANullTextLogsEmpty)
{
    InternalLogCall* internalLog = InternalLog();
    ASSERT_NE(nullptr, internalLog);
    TextAsset* native = NewObject<TextAsset>();
    const int instanceID = native->GetInstanceID();
    ScriptRuntime::Ref<ScriptRuntime::Object> context(Scripting::NewObjectForNative(ScriptRuntime::ClassOf<ScriptLogTestClasses::LogContext>(), native));
    LogCapture log;
    internalLog(3, System::String::New("with context").Get(), context.Get());
    internalLog(3, nullptr, nullptr);
    // Destroys only the native side; the Ref still holds the wrapper, so the third call passes a
    // context that is not null and yet expects ID 0.
    Object::DestroyPersistentAware(native);
    internalLog(3, System::String::New("destroyed context").Get(), context.Get());
    ASSERT_EQ(3u, log.Records().size());
    EXPECT_EQ(instanceID, log.Records()[0].instanceID);
    EXPECT_EQ("", log.Records()[1].message);
    EXPECT_EQ(0, log.Records()[2].instanceID) << "a destroyed object's wrapper has no instance ID";
}
} // namespace
