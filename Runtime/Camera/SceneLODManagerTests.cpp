#include "Runtime/Camera/SceneLODManager.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Graphics/LODGroupTestSupport.h"

namespace
{
class SceneLODManagerTest : public LODGroupTest
{
protected:
    // Whether culling with the camera's LOD data of slot 0 keeps the renderer's node.
    bool IsVisible(const RenderNodeLodData& data, Renderer* renderer)
    {
        LODVisibility visibility;
        visibility.activeMasks = data.activeLodMasks;
        visibility.groupCount = data.count;
        CullingParameters parameters;
        parameters.cullingMask = ~0u;
        parameters.sceneMask = ~uint64_t(0);
        parameters.lodVisibilityCount = 1;
        SceneNode node = m_Scene.GetNode(renderer->GetSceneHandle());
        node.sceneHandle = ~uint64_t(0);
        return IsNodeVisible(node, parameters, &visibility);
    }
};
} // namespace

TEST_F(SceneLODManagerTest, CullingKeepsTheRenderersOfTheActiveLevelAfterTheGroupsMovesAreTakenIn)
{
    LineRenderer* nearRenderer = MakeRenderer("near");
    LineRenderer* farRenderer = MakeRenderer("far");
    GameObject* gameObject = MakeGameObject("group");
    LODGroup* group = Add<LODGroup>(gameObject);
    group->Reset(); // levels at 0.6, 0.3 and 0.1 of the view height
    group->GetLODs()[0].renderers.push_back(LODRenderer{PPtr<Renderer>(nearRenderer)});
    group->GetLODs()[1].renderers.push_back(LODRenderer{PPtr<Renderer>(farRenderer)});
    TransformOf(gameObject)->SetPosition(Vector3f(0, 0, 1));
    gameObject->Activate();
    group->OnLoaded(0);

    LODManager& manager = GetSceneLODManager();
    LODParameters camera; // at the origin, 60 degrees: level 0 up to 1.44, level 1 up to 2.89, culled past 8.66
    struct Case
    {
        float z;
        bool nearVisible;
        bool farVisible;
    } cases[] = {{1.0f, true, false}, {2.0f, false, true}, {20.0f, false, false}, {1.0f, true, false}};
    double time = 0.0;
    for (const Case& c : cases)
    {
        TransformOf(gameObject)->SetPosition(Vector3f(0, 0, c.z));
        manager.ApplyTransformChanges();
        time += 1.0;
        const RenderNodeLodData data = manager.ComputeCameraLOD(7, camera, time);
        manager.PurgeCameras();
        ASSERT_GT(data.count, group->GetGroupIndex());
        EXPECT_EQ(IsVisible(data, nearRenderer), c.nearVisible) << "z " << c.z;
        EXPECT_EQ(IsVisible(data, farRenderer), c.farVisible) << "z " << c.z;
    }
}

TEST_F(SceneLODManagerTest, TheSceneGroupsTakeTheFirstSlotOnlyWhileNoOtherManagerHoldsIt)
{
    class OtherManager : public LODManager
    {
    public:
        RenderNodeLodData ComputeCameraLOD(int32_t, const LODParameters&, double) override { return RenderNodeLodData(); }
    } other;
    ResetLODManagerSlots();
    InstallSceneLODManager();
    EXPECT_EQ(GetLODManagerSlots().sceneManager, &GetSceneLODManager());
    GetLODManagerSlots().sceneManager = &other;
    InstallSceneLODManager();
    EXPECT_EQ(GetLODManagerSlots().sceneManager, &other);
    ResetLODManagerSlots();
    InstallSceneLODManager();
}
