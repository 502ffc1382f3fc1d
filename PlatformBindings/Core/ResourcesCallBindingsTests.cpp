// The Resources calls' argument checks and results as scripts reach them.

#include "PlatformBindings/Core/ResourcesCallBindings.h"

#include <gtest/gtest.h>

#include <vector>

#include <functional>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "PlatformBindings/Core/AsyncOperationBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "ScriptApi/CoreModule/EngineCallbacks.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace
{
using ResourceObject = ScriptRuntime::Object*;

// Runs the body and turns the script exception it throws into "class parameter" text, so one
// string comparison checks both. A body that throws nothing gives "", which matches no expected
// text.
std::string ParameterRaisedBy(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        // The cast is unchecked, so the body may raise only argument exceptions; m_ParamName is
        // read through that type.
        const auto* raised = static_cast<const System::ArgumentException*>(exception.GetException());
        // An exception without a parameter name gives the class name and a trailing space.
        return ScriptRuntime::GetObjectClass(raised)->name + " " + (raised->m_ParamName.Get() != nullptr ? raised->m_ParamName->ToUtf8() : "");
    }
    return "";
}

// Adds the Resources calls and the AsyncOperation calls to the script host; the latter are needed
// because the tests release operations through InternalDestroy.
class ResourcesCallBindingsTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterResourcesCallInternalCalls();
        RegisterAsyncOperationInternalCalls();
    }
    void TearDown() override
    {
        // The preload queue goes before the script host is taken down, so no queued operation
        // outlives the host.
        DestroyPreloadManager();
        ScriptHostTest::TearDown();
    }
};

// Gives up the script object's reference to its native operation through the same call scripts
// use.
void ReleaseScriptOperation(ScriptRuntime::Object* operation)
{
    ScriptRuntime::InternalCall<void(intptr_t)> destroy("NuvroEngine.AsyncOperation::InternalDestroy");
    auto* script = static_cast<NuvroEngine::AsyncOperation*>(operation);
    const intptr_t pointer = script->m_Ptr;
    // The pointer is saved and the field cleared before the release, so the script object never
    // holds the address of a freed operation.
    script->m_Ptr = 0;
    destroy(pointer);
}

// Covers the order of the argument checks and the results when there is no index to search.
TEST_F(ResourcesCallBindingsTest, ArgumentsAreCheckedPathFirstAndNothingFoundGivesNullOrAnEmptyArray)
{
    ScriptRuntime::InternalCall<ScriptRuntime::Object*(ResourceObject, ResourceObject)> load("NuvroEngine.Resources::Load");
    ScriptRuntime::InternalCall<ScriptRuntime::Object*(ResourceObject, ResourceObject)> loadAll("NuvroEngine.Resources::LoadAll");
    ScriptRuntime::Ref<System::String> path = System::String::New("Icons\\A");
    ResourceObject type = Scripting::GetClassTypeObject(ScriptRuntime::ClassOf<NuvroEngine::Object>());
    ASSERT_NE(nullptr, type);

    EXPECT_EQ("ArgumentNullException systemTypeInstance", ParameterRaisedBy([&] { load(path.Get(), nullptr); }));
    // Both arguments are null here, so the name in the exception shows which check ran first.
    EXPECT_EQ("ArgumentNullException path", ParameterRaisedBy([&] { loadAll(nullptr, nullptr); })) << "the path is checked first";
    EXPECT_EQ("ArgumentNullException systemTypeInstance", ParameterRaisedBy([&] { loadAll(path.Get(), nullptr); }));

    // Without a resource index nothing matches.
    EXPECT_EQ(nullptr, load(path.Get(), type));
    // Held in a Ref because the array is used by several checks below.
    ScriptRuntime::Ref<ScriptRuntime::Object> all(loadAll(path.Get(), type));
    ASSERT_NE(nullptr, all.Get());
    EXPECT_EQ(0, Scripting::GetArrayLength(all.Get()));
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::Object>(), ScriptRuntime::GetObjectClass(all.Get())->elementClass) << "an array of engine objects";
}

// Follows two operations from the call that queues them to their last release, checking the
// reference count at each stage.
TEST_F(ResourcesCallBindingsTest, AsynchronousLoadsAndUnloadsAreQueuedAndHeldByNewScriptOperations)
{
    ResourceManager* resources = NewObject<ResourceManager>();
    SetManagerInContext(kResourceManager, resources);
    // The manager serves as its own asset: the entry needs some object with an instance ID, and
    // this one already exists.
    resources->AddResource("icons/a", PPtr<Object>(resources->GetInstanceID()));
    ScriptRuntime::InternalCall<ScriptRuntime::Object*(ResourceObject, ResourceObject)> loadAsync("NuvroEngine.Resources::LoadAsyncInternal");
    ScriptRuntime::InternalCall<ScriptRuntime::Object*()> unloadUnused("NuvroEngine.Resources::UnloadUnusedAssets");

    // The path is normalised as for Load; the type is left to the script side.
    ScriptRuntime::Ref<System::String> path = System::String::New("Icons\\A");
    // The null type raises nothing, because this call ignores its second argument.
    ScriptRuntime::Ref<ScriptRuntime::Object> request(loadAsync(path.Get(), nullptr));
    ASSERT_NE(nullptr, request.Get());
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::ResourceRequest>(), ScriptRuntime::GetObjectClass(request.Get()));
    // m_Ptr holds an AsyncOperation address as an integer, so it is cast back to that base first;
    // the dynamic cast then proves which operation was created.
    auto* load = dynamic_cast<LoadResourceOperation*>(reinterpret_cast<AsyncOperation*>(static_cast<NuvroEngine::AsyncOperation*>(request.Get())->m_Ptr));
    ASSERT_NE(nullptr, load);
    // The script path "Icons\A" reached the entry "icons/a", so the list holds exactly that
    // entry's ID.
    EXPECT_EQ(std::vector<int32_t>(load->GetObjectList().begin(), load->GetObjectList().end()), std::vector<int32_t>{resources->GetInstanceID()});
    EXPECT_EQ(2, load->GetReferenceCount()) << "one reference for the queue, one for the script object";

    ScriptRuntime::Ref<ScriptRuntime::Object> unload(unloadUnused());
    ASSERT_NE(nullptr, unload.Get());
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::AsyncOperation>(), ScriptRuntime::GetObjectClass(unload.Get()));
    auto* sweep = dynamic_cast<UnloadUnusedAssetsOperation*>(reinterpret_cast<AsyncOperation*>(static_cast<NuvroEngine::AsyncOperation*>(unload.Get())->m_Ptr));
    ASSERT_NE(nullptr, sweep);
    // One load and one unload are waiting, and neither has been taken from the queue yet.
    EXPECT_EQ(2u, GetPreloadManager().GetPendingCount());

    // Stopping the queue drops its references; the script objects' releases free the rest.
    StopPreloadManager();
    // Each count falls from 2 to 1, leaving the script object as the sole owner. Reading the count
    // is still valid for that reason, and has to come before the releases below.
    EXPECT_EQ(1, load->GetReferenceCount());
    EXPECT_EQ(1, sweep->GetReferenceCount());
    ReleaseScriptOperation(request.Get());
    ReleaseScriptOperation(unload.Get());
}
} // namespace
