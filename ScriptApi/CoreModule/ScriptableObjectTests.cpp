// Data objects made from scripts: new hands the unbound object to the engine once, and
// the generic CreateInstance answers null or an object of its type.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace ScriptableObjectScriptTests
{
// Settings and Other share a base class but not each other, so an object of one can be returned as
// a ScriptableObject and still fail the cast to the other.
class Settings : public NuvroEngine::ScriptableObject
{
};
class Other : public NuvroEngine::ScriptableObject
{
};

// These are bare pointers that hold no reference; they are compared and not followed.
std::vector<ScriptRuntime::Object*> s_HandedOver;
void RecordCreateScriptableObject(ScriptRuntime::Object* self)
{
    s_HandedOver.push_back(self);
}
// The engine's answer to CreateInstance, set by each case.
ScriptRuntime::Ref<ScriptRuntime::Object> s_Made;
ScriptRuntime::Ref<ScriptRuntime::Object> AnswerCreateFromType(ScriptRuntime::Object*)
{
    // The requested type is ignored, so a test can make the engine answer with null or with an
    // object of the wrong class.
    return s_Made;
}
} // namespace ScriptableObjectScriptTests

// The script names differ from the C++ class names; the registered ones are what the runtime knows
// these classes by.
NUVRO_SCRIPT_CLASS(ScriptableObjectScriptTests::Settings, NuvroEngine::ScriptableObject, "Tests.dll", "Tests", "ScriptableSettings") {}
NUVRO_SCRIPT_CLASS(ScriptableObjectScriptTests::Other, NuvroEngine::ScriptableObject, "Tests.dll", "Tests", "ScriptableOther") {}

namespace
{
using ScriptableObjectScriptTests::Other;
using ScriptableObjectScriptTests::Settings;

class ScriptableObjectScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("ScriptableObject script tests");
        ScriptRuntime::AddInternalCall("NuvroEngine.ScriptableObject::CreateScriptableObject", &ScriptableObjectScriptTests::RecordCreateScriptableObject);
        // The generic CreateInstance ends up in this call, while new goes through the one above
        // it.
        ScriptRuntime::AddInternalCall("NuvroEngine.ScriptableObject::CreateScriptableObjectInstanceFromType", &ScriptableObjectScriptTests::AnswerCreateFromType);
        ScriptableObjectScriptTests::s_HandedOver.clear();
    }
    void TearDown() override
    {
        // A static reference would outlive the domain its object belongs to, so it is dropped
        // before Shutdown.
        ScriptableObjectScriptTests::s_Made = nullptr;
        ScriptableObjectScriptTests::s_HandedOver.clear();
        ScriptRuntime::Shutdown();
    }
};

TEST_F(ScriptableObjectScriptTest, NewHandsTheObjectToTheEngineOnce)
{
    auto settings = ScriptRuntime::New<Settings>();
    // Comparing the whole list checks two things at once: the engine got this very object, and it
    // got it a single time.
    EXPECT_EQ((std::vector<ScriptRuntime::Object*>{settings.Get()}), ScriptableObjectScriptTests::s_HandedOver);
}

TEST_F(ScriptableObjectScriptTest, TheGenericCreateInstanceAnswersNullOrItsTypeAndRefusesAnother)
{
    // No answer has been set yet, so the engine gives null, which comes back as null and not as a
    // failed cast.
    EXPECT_EQ(nullptr, NuvroEngine::ScriptableObject::CreateInstance<Settings>().Get());
    ScriptableObjectScriptTests::s_Made = ScriptRuntime::New<Settings>();
    EXPECT_EQ(ScriptableObjectScriptTests::s_Made.Get(), NuvroEngine::ScriptableObject::CreateInstance<Settings>().Get());
    std::string raised;
    try
    {
        // The engine still answers with the Settings object while Other is asked for, so the
        // result must be refused and not passed on under the wrong type.
        NuvroEngine::ScriptableObject::CreateInstance<Other>();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        raised = ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
    }
    EXPECT_EQ("System.InvalidCastException", raised);
}
} // namespace
