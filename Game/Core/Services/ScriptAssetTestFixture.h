#pragma once
// Test fixture: the script loop with scriptable objects, for tests of the game's assets.
// Assets made with Make are destroyed when the test ends.

#include <vector>

#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

class ScriptAssetTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
    }
    void TearDown() override
    {
        for (ScriptRuntime::Ref<NuvroEngine::ScriptableObject>& asset : m_Assets)
            NuvroEngine::Object::DestroyImmediate(asset.Get(), true);
        m_Assets.clear();
        ScriptLoopTest::TearDown();
    }
    template<typename T>
    ScriptRuntime::Ref<T> Make()
    {
        ScriptRuntime::Ref<T> asset = NuvroEngine::ScriptableObject::CreateInstance<T>();
        m_Assets.push_back(asset);
        return asset;
    }

    std::vector<ScriptRuntime::Ref<NuvroEngine::ScriptableObject>> m_Assets;
};
