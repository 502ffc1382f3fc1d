/*
 * Carries a cloth frame from start to end: BeginClothUpdate smooths the frame time, gathers the
 * renderers and schedules one job; the job skins them, steps the kit scene and copies the results
 * out; EndClothUpdate waits and lets the renderers take what was written. These steps share the
 * one ClothFrameState, whose scene pointer decides whether a job is scheduled at all. Stepping and
 * releasing the scene happen under the cloth lock, which must not be held while waiting for the
 * job, since the job takes it too.
 */
#include "Runtime/Cloth/ClothModule.h"

#include <vector>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Cloth/Cloth.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
// Between ScheduleJob and SyncFences the job reads the renderers and the smoothed time and may
// release the scene, so the main thread must leave the renderer list alone until then.
struct ClothFrameState
{
    PhysicsKit::ClothScene* scene = nullptr;
    RandomGenerator random{1};
    dynamic_array<SkinnedMeshRenderer*> renderers{kMemPhysics};
    JobFence fence;
    bool scheduled = false;
    float smoothedFrameTime = 0.0f;
};

ClothFrameState& Frame()
{
    static ClothFrameState state;
    return state;
}

Mutex& ClothLock()
{
    static Mutex lock;
    return lock;
}

ClothModule* s_ClothModule = nullptr;

// The caller holds the cloth lock. Results still waiting are fetched first, so that the scene is
// not released with a step outstanding; a null scene makes the call do nothing.
void ReleaseClothSceneLocked(ClothFrameState& frame)
{
    if (frame.scene == nullptr)
        return;
    if (frame.scene->checkResults())
        frame.scene->fetchResults(false);
    frame.scene->release();
    frame.scene = nullptr;
}

void SimulateCloth(ClothFrameState& frame, float frameTime)
{
    PhysicsKit::ClothScene& scene = *frame.scene;
    // A frame time of 0 skips the step although the smoothed time may still be above 0: after 0.17
    // it is 0.051. The copy below runs either way, so the results are also written in a paused
    // frame.
    if (frameTime > 0.0f)
    {
        scene.simulate(frame.smoothedFrameTime);
        scene.fetchResults(true);
    }
    // Few cloths fit on the stack.
    constexpr uint32_t kOnStack = 250;
    PhysicsKit::Cloth* onStack[kOnStack];
    std::vector<PhysicsKit::Cloth*> onHeap;
    const uint32_t count = scene.getNbCloths();
    PhysicsKit::Cloth** cloths = onStack;
    // 249 cloths still fit the stack array; from 250 on the pointers go to the heap.
    if (count >= kOnStack)
    {
        onHeap.resize(count);
        cloths = onHeap.data();
    }
    scene.getCloths(cloths, count);
    for (uint32_t i = 0; i < count; ++i)
        if (Nuvro::Cloth* cloth = static_cast<Nuvro::Cloth*>(cloths[i]->userData))
            cloth->CopyResults();
}

struct ClothJobData
{
    float frameTime = 0.0f;
};
ClothJobData s_ClothJob;

void SimulateClothJob(void* data)
{
    ClothFrameState& frame = Frame();
    const float frameTime = static_cast<ClothJobData*>(data)->frameTime;
    // The renderers with a cloth are skinned here: each hands its cloth the skinned vertices.
    SkinnedMeshRenderer::SkinClothRenderers(frame.renderers.data(), uint32_t(frame.renderers.size()));
    // With no renderer collected the job ends before it looks at the scene, so an empty scene is
    // not released in such a frame.
    if (frame.renderers.empty())
        return;
    // Taken after skinning and kept through getCloths and CopyResults, so a cloth released under
    // this lock cannot vanish between being listed and being copied.
    Mutex::AutoLock lock(ClothLock());
    if (frame.scene == nullptr)
        return;
    if (frame.scene->getNbCloths() != 0)
        SimulateCloth(frame, frameTime);
    else
        ReleaseClothSceneLocked(frame);
}

bool ClothFrameMayRun()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    return IsPlayerRenderingEnabled() && device != nullptr && device->IsValidState();
}

void PhysicsSkinnedClothBeginUpdate()
{
    if (ClothFrameMayRun())
        BeginClothUpdate(GetTimeManagerPtr() != nullptr ? GetTimeManager().GetDeltaTime() : 0.0f);
}

void PhysicsSkinnedClothFinishUpdate()
{
    if (ClothFrameMayRun())
        EndClothUpdate();
}
} // namespace

PhysicsKit::ClothScene* GetClothScene()
{
    return s_ClothModule != nullptr ? s_ClothModule->GetClothScene() : nullptr;
}

PhysicsKit::ClothScene* PeekClothScene()
{
    return Frame().scene;
}

Mutex& GetClothLock()
{
    return ClothLock();
}

uint32_t NextClothRandom()
{
    return Frame().random.Get();
}

float GetSmoothedClothFrameTime()
{
    return Frame().smoothedFrameTime;
}

void BeginClothUpdate(float frameTime)
{
    ClothFrameState& frame = Frame();
    // Done before the scene check, so the average also runs while there is no scene. A stored 0
    // counts as no history. Frame times 0.1, 0.2, 0 give 0.1, then 0.14 + 0.03 = 0.17, then 0.3 *
    // 0.17 = 0.051.
    frame.smoothedFrameTime = frame.smoothedFrameTime == 0.0f ? frameTime : 0.7f * frameTime + 0.3f * frame.smoothedFrameTime;
    if (frame.scene == nullptr)
        return;
    // Each renderer checks its cloth's mesh, records its root pose and prepares its skinning
    // here, on the main thread; the job only deforms and simulates.
    SkinnedMeshRenderer::CollectClothRenderers(frame.renderers);
    SkinnedMeshRenderer::PrepareClothSkinning(frame.renderers.data(), uint32_t(frame.renderers.size()));
    // The job gets only a pointer to this static record, so the time must be stored before
    // scheduling and stay unchanged until the fence is synced.
    s_ClothJob.frameTime = frameTime;
    frame.fence = JobFence();
    ScheduleJob(frame.fence, &SimulateClothJob, &s_ClothJob);
    frame.scheduled = true;
}

void EndClothUpdate()
{
    ClothFrameState& frame = Frame();
    // Nothing scheduled: also the case while the frame's renderers are being prepared, when a
    // rebuilt cloth may ask for the job to finish.
    if (!frame.scheduled)
        return;
    SyncFences(&frame.fence, 1);
    // Cleared before the renderers finish, so a nested call from there returns at once instead of
    // finishing the same list twice.
    frame.scheduled = false;
    frame.fence = JobFence();
    // The renderers upload what the job wrote into their vertices and take the cloth's bounds.
    SkinnedMeshRenderer::FinishClothSkinning(frame.renderers.data(), uint32_t(frame.renderers.size()));
    frame.renderers.clear();
}

// Gravity is read only when the scene is made: the physics manager's, or 9.81 downwards without
// one. Later changes have to come through SetClothSceneGravity.
PhysicsKit::ClothScene* ClothModule::GetClothScene()
{
    ClothFrameState& frame = Frame();
    if (frame.scene != nullptr)
        return frame.scene;
    Vector3f gravity(0.0f, -9.81f, 0.0f);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        gravity = manager->m_Gravity;
    frame.scene = PhysicsKit::CreateClothScene(PhysicsKit::Vec3{gravity.x, gravity.y, gravity.z});
    return frame.scene;
}

void ClothModule::SetClothSceneGravity(const Vector3f& gravity)
{
    if (PhysicsKit::ClothScene* scene = Frame().scene)
        scene->setGravity(PhysicsKit::Vec3{gravity.x, gravity.y, gravity.z});
}

// The tangents are ignored. With copyBack the particles' current results are written at once,
// without a step of the scene.
void ClothModule::SetSkinnedInput(Nuvro::Cloth& cloth, const void* positions, const void* normals, const void*, int32_t stride, bool copyBack)
{
    cloth.SetSkinnedInput(positions, normals, stride);
    if (copyBack)
        cloth.CopyResults();
}

bool ClothModule::CheckMeshChanged(Nuvro::Cloth& cloth, SkinnedMeshRenderer& renderer)
{
    return cloth.CheckMeshChanged(renderer);
}

// Lets a caller finish the frame early; the player loop's own finish then finds nothing scheduled
// and returns.
void ClothModule::FinishUpdate()
{
    EndClothUpdate();
}

void ClothModule::UpdateCollisionSpheres(Nuvro::Cloth& cloth)
{
    cloth.UpdateCollisionSpheres();
}

void ClothModule::Initialize()
{
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdatePhysicsSkinnedClothBeginUpdate, &PhysicsSkinnedClothBeginUpdate);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdatePhysicsSkinnedClothFinishUpdate, &PhysicsSkinnedClothFinishUpdate);
    Frame().scene = nullptr;
}

void ClothModule::Cleanup()
{
    // The job is waited for before the lock is taken: it needs the same lock, so waiting with it
    // held would deadlock.
    EndClothUpdate();
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdatePhysicsSkinnedClothBeginUpdate, nullptr);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdatePhysicsSkinnedClothFinishUpdate, nullptr);
    Mutex::AutoLock lock(ClothLock());
    ReleaseClothSceneLocked(Frame());
}

float ClothModule::GetInterCollisionDistance()
{
    return Frame().scene != nullptr ? Frame().scene->getInterCollisionDistance() : 0.0f;
}

// Reaches only the scene that exists now; without one the value is dropped and not kept for a
// later scene.
void ClothModule::SetInterCollisionDistance(float distance)
{
    if (Frame().scene != nullptr)
        Frame().scene->setInterCollisionDistance(distance);
}

float ClothModule::GetInterCollisionStiffness()
{
    return Frame().scene != nullptr ? Frame().scene->getInterCollisionStiffness() : 0.0f;
}

void ClothModule::SetInterCollisionStiffness(float stiffness)
{
    if (Frame().scene != nullptr)
        Frame().scene->setInterCollisionStiffness(stiffness);
}

void InitializeClothModule()
{
    if (s_ClothModule != nullptr)
        return;
    s_ClothModule = new ClothModule();
    // A restarted module repeats the same random sequence and forgets the old smoothed time.
    Frame().random = RandomGenerator(1);
    Frame().smoothedFrameTime = 0.0f;
    SetICloth(s_ClothModule);
    // The physics module starts the cloth support when it starts the kit; a kit already
    // running gets it now.
    if (GetKitPhysics() != nullptr)
        s_ClothModule->Initialize();
}

void CleanupClothModule()
{
    if (s_ClothModule == nullptr)
        return;
    s_ClothModule->Cleanup();
    if (GetICloth() == s_ClothModule)
        SetICloth(nullptr);
    delete s_ClothModule;
    s_ClothModule = nullptr;
}

namespace
{
void InitializeClothClass()
{
    InitializeClothModule();
}
} // namespace

void RegisterClothClasses()
{
    // A second call finds the type registered and does nothing, so the module declaration and
    // direct callers can both use this.
    if (FindTypeByPersistentID(Nuvro::Cloth::kClassID) == &Nuvro::Cloth::s_Type)
        return;
    RegisterObjectClass({&Nuvro::Cloth::s_Type, Behaviour::GetTypeStatic(), "Cloth", "", "Cloth", Nuvro::Cloth::kClassID, sizeof(Nuvro::Cloth),
                         &ProduceObjectOfType<Nuvro::Cloth>, &InitializeClothClass, nullptr, &CleanupClothModule});
}

namespace
{
ModuleDescriptor s_ClothModuleDescriptor = {"Cloth", false};

void RegisterClothModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_ClothModuleDescriptor);
    RegisterClothClasses();
}

ModuleDeclaration s_ClothDeclaration("Cloth", &RegisterClothModule);
} // namespace
