#pragma once
// Test support: a game-object fixture with the renderer, line renderer and LOD group
// classes, a test renderer scene and transform dispatch, and LOD groups built over line
// renderers.

#include <gtest/gtest.h>

#include <initializer_list>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Graphics/LODGroup.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Transform/TransformTestSupport.h"

class LODGroupTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterRendererClass();
        RegisterLineRendererClass();
        RegisterLODGroupClass();
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        SetRendererScene(&m_Scene);
    }
    void TearDown() override
    {
        GameObjectTest::TearDown();
        SetRendererScene(nullptr);
    }
    LineRenderer* MakeRenderer(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name);
        LineRenderer* renderer = Add<LineRenderer>(gameObject);
        gameObject->Activate();
        return renderer;
    }
    // A group whose LOD i lists the renderers of lists[i], activated.
    LODGroup* MakeGroup(const char* name, std::initializer_list<std::initializer_list<Renderer*>> lists, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        GameObject* gameObject = MakeGameObject(name);
        TransformOf(gameObject)->SetLocalScale(scale);
        LODGroup* group = Add<LODGroup>(gameObject);
        group->Reset();
        size_t i = 0;
        for (const auto& list : lists)
        {
            for (Renderer* renderer : list)
                group->GetLODs()[i].renderers.push_back(LODRenderer{PPtr<Renderer>(renderer)});
            ++i;
        }
        gameObject->Activate();
        group->OnLoaded(0);
        return group;
    }
    const SceneNode& NodeOf(Renderer* renderer) { return m_Scene.GetNode(renderer->GetSceneHandle()); }

    ScopedTransformDispatches m_Dispatches;
    TestRendererScene m_Scene;
};
