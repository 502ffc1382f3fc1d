// The script Resources over the engine's resource calls: either separator and any
// letter case find the same asset, a request's asset loads at once before the load is
// done, and a request gives its native load back when it dies.

#include "ScriptApi/CoreModule/Resources.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "PlatformBindings/Core/AsyncOperationBindings.h"
#include "PlatformBindings/Core/ResourcesCallBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
class ResourcesScriptTest : public ScriptHostTest
{
protected:
    void RegisterTestClasses() override
    {
        ScriptHostTest::RegisterTestClasses();
        RegisterGameObjectClasses();
    }
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterResourcesCallInternalCalls();
        RegisterAsyncOperationInternalCalls();
        m_Resources = NewObject<ResourceManager>();
        SetManagerInContext(kResourceManager, m_Resources);
        m_Enemy = CreateGameObjectWithComponents("Enemy", "Transform", nullptr);
        m_Resources->AddResource("prefabs/enemy", PPtr<Object>(m_Enemy->GetInstanceID()));
        m_EnemyWrapper = ScriptRuntime::Ref<ScriptRuntime::Object>(Scripting::NewObjectForNative(ScriptRuntime::ClassOf<NuvroEngine::GameObject>(), m_Enemy));
    }
    void TearDown() override
    {
        DestroyPreloadManager();
        m_EnemyWrapper = nullptr;
        ScriptHostTest::TearDown();
    }

    ResourceManager* m_Resources = nullptr;
    GameObject* m_Enemy = nullptr;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_EnemyWrapper;
};

TEST_F(ResourcesScriptTest, EitherSeparatorAndAnyCaseLoadTheSameAsset)
{
    using NuvroEngine::Resources;
    ScriptRuntime::Ref<NuvroEngine::Object> slashed = Resources::Load(System::String::New("Prefabs/Enemy"));
    ASSERT_NE(nullptr, slashed.Get());
    EXPECT_EQ(m_Enemy, slashed->GetCachedPointer());
    EXPECT_EQ(slashed.Get(), Resources::Load(System::String::New("prefabs\\enemy")).Get());
    EXPECT_EQ(nullptr, Resources::Load(System::String::New("prefabs/friend")).Get());

    ScriptRuntime::Ref<Resources::ObjectArray> all = Resources::LoadAll(System::String::New("Prefabs"));
    ASSERT_NE(nullptr, all.Get());
    ASSERT_EQ(1, all->Length());
    EXPECT_EQ(slashed.Get(), (*all.Get())[0].Get());
}

TEST_F(ResourcesScriptTest, ARequestLoadsItsAssetAtOnceAndGivesItsLoadBackWhenItDies)
{
    using NuvroEngine::Resources;
    ScriptRuntime::Ref<NuvroEngine::ResourceRequest> request = Resources::LoadAsync(System::String::New("Prefabs\\Enemy"));
    ASSERT_NE(nullptr, request.Get());
    EXPECT_EQ("Prefabs\\Enemy", request->m_Path->ToUtf8());
    auto* load = reinterpret_cast<AsyncOperation*>(request->m_Ptr);
    ASSERT_NE(nullptr, load);
    EXPECT_FALSE(load->IsDone());
    ScriptRuntime::Ref<NuvroEngine::Object> asset = request->asset();
    ASSERT_NE(nullptr, asset.Get());
    EXPECT_EQ(m_Enemy, asset->GetCachedPointer());

    // Once the queue has let go and the load has let go of its script object, the script
    // object's death gives back the last reference.
    StopPreloadManager();
    ASSERT_EQ(1, load->GetReferenceCount());
    load->Retain();
    load->ReleaseScriptWrapper();
    request = nullptr;
    ScriptRuntime::CollectGarbage();
    EXPECT_EQ(1, load->GetReferenceCount());
    load->Release();
}
} // namespace
