// The Resources calls' argument checks and results as scripts reach them.

#include "Runtime/ScriptBindings/Core/ResourcesCallBindings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace
{
using ResourceObject = ScriptRuntime::Object*;

std::string ParameterRaisedBy(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        const auto* raised = static_cast<const System::ArgumentException*>(exception.GetException());
        return ScriptRuntime::GetObjectClass(raised)->name + " " + (raised->m_ParamName.Get() != nullptr ? raised->m_ParamName->ToUtf8() : "");
    }
    return "";
}

class ResourcesCallBindingsTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterResourcesCallInternalCalls();
    }
};

TEST_F(ResourcesCallBindingsTest, ArgumentsAreCheckedPathFirstAndNothingFoundGivesNullOrAnEmptyArray)
{
    ScriptRuntime::InternalCall<ScriptRuntime::Object*(ResourceObject, ResourceObject)> load("NuvroEngine.Resources::Load");
    ScriptRuntime::InternalCall<ScriptRuntime::Object*(ResourceObject, ResourceObject)> loadAll("NuvroEngine.Resources::LoadAll");
    ScriptRuntime::Ref<System::String> path = System::String::New("Icons\\A");
    ResourceObject type = Scripting::GetClassTypeObject(ScriptRuntime::ClassOf<NuvroEngine::Object>());
    ASSERT_NE(nullptr, type);

    EXPECT_EQ("ArgumentNullException systemTypeInstance", ParameterRaisedBy([&] { load(path.Get(), nullptr); }));
    EXPECT_EQ("ArgumentNullException path", ParameterRaisedBy([&] { loadAll(nullptr, nullptr); })) << "the path is checked first";
    EXPECT_EQ("ArgumentNullException systemTypeInstance", ParameterRaisedBy([&] { loadAll(path.Get(), nullptr); }));

    // Without a resource index nothing matches.
    EXPECT_EQ(nullptr, load(path.Get(), type));
    ScriptRuntime::Ref<ScriptRuntime::Object> all(loadAll(path.Get(), type));
    ASSERT_NE(nullptr, all.Get());
    EXPECT_EQ(0, Scripting::GetArrayLength(all.Get()));
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::Object>(), ScriptRuntime::GetObjectClass(all.Get())->elementClass) << "an array of engine objects";
}
} // namespace
