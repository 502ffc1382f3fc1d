/*
 * Finds the animator that drives a skinned mesh, translates bone-name hashes into skeleton node
 * indices, and fills the mesh's matrix array from the animator's pose. Scheduling snapshots the
 * root transform and the written pose into a heap record, so the job body needs no scene
 * transform. The job turns that snapshot into one global pose per node, then into one matrix per
 * requested bone. One service object keeps destroy callbacks and fences keyed by animator pointer,
 * and the destruction notice must arrive while that pointer is still valid so both entries can be
 * dropped.
 */
#include "Runtime/Animation/Animator/AnimatorSkinning.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Animator/AnimatorEvaluation.h"
#include "Runtime/Animation/Evaluation/HumanData.h"
#include "Runtime/Animation/Evaluation/Skeleton.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
Matrix4x4f MatrixOfXform(const kolvex::xform& x)
{
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w), Vector3f(x.s.x, x.s.y, x.s.z));
    return matrix;
}

kolvex::xform WorldXformOf(Transform& transform)
{
    const Vector3f p = transform.GetPosition();
    const Quaternionf q = transform.GetRotation();
    const Vector3f s = transform.GetLossyScale();
    kolvex::xform x;
    x.t = kolvex::float4{p.x, p.y, p.z, 0};
    x.q = kolvex::float4{q.x, q.y, q.z, q.w};
    x.s = kolvex::float4{s.x, s.y, s.z, 1};
    return x;
}

// What a scheduled job carries besides the renderer's record: the animator's avatar and
// the root's world pose, read on the main thread.
struct ScheduledSkinJob
{
    // Not owned here: RunAnimatorSkinJob hands it to its own release function, if it has one.
    AnimatorSkinJob* job = nullptr;
    // Raw pointer that the job dereferences for the avatar and instance ID, so the animator has to
    // outlive the job.
    const AnimatorComponent* animator = nullptr;
    kolvex::xform rootWorld;
    // The pose the animator wrote this frame, copied for the job; empty when none.
    std::vector<kolvex::xform> writtenPose;
};

// Takes ownership of the record: it is deleted here after the run, whether the call came from a
// worker or inline from ScheduleSkinMatrices.
void RunScheduledSkinJob(void* userData)
{
    ScheduledSkinJob* scheduled = static_cast<ScheduledSkinJob*>(userData);
    RunAnimatorSkinJob(scheduled->job, scheduled->rootWorld, *scheduled->animator, &scheduled->writtenPose);
    NuvroDelete(scheduled, kMemAnimation);
}

class AnimatorSkinningService : public ISkinnedMeshAnimation
{
public:
    Object* FindAnimator(GameObject& gameObject) override
    {
        // The search starts at the object itself and climbs, so the nearest animator wins over one
        // higher up.
        for (Transform* t = gameObject.QueryComponent<Transform>(); t != nullptr; t = t->GetParent())
            if (GameObject* owner = t->GetGameObject())
                if (AnimatorComponent* animator = owner->QueryComponent<AnimatorComponent>())
                    return animator;
        return nullptr;
    }
    GameObject* GetAnimatorGameObject(Object* animator) override
    {
        return animator != nullptr ? static_cast<AnimatorComponent*>(animator)->GetGameObject() : nullptr;
    }
    bool MapSkeletonIndex(Object* animator, uint32_t hash, uint16_t& index) override
    {
        const kolvex::AvatarConstant* avatar = animator != nullptr ? static_cast<AnimatorComponent*>(animator)->GetAvatarConstant() : nullptr;
        if (avatar == nullptr || avatar->m_AvatarSkeleton.IsNull())
            return false;
        const int32_t node = kolvex::FindSkeletonNode(*avatar->m_AvatarSkeleton, hash);
        // The index is stored in 16 bits: node 65535 still fits, while 65536 would wrap to 0 and
        // silently bind the root, so it is refused. On failure the caller's index stays untouched.
        if (node < 0 || node > 0xFFFF)
            return false;
        index = uint16_t(node);
        return true;
    }
    bool MapSkeletonIndices(Object* animator, const uint32_t* hashes, uint32_t count, uint16_t* indices) override
    {
        // Stops at the first hash that does not map; entries before it have already been written,
        // so the array is usable only when true is returned.
        for (uint32_t i = 0; i < count; ++i)
            if (!MapSkeletonIndex(animator, hashes[i], indices[i]))
                return false;
        return true;
    }
    // Creates an empty fence on first request. Map nodes do not move, so the reference holds until
    // AnimatorDestroyed erases the entry.
    JobFence& GetAnimatorFence(Object* animator) override { return m_Fences[animator]; }
    void ScheduleSkinMatrices(AnimatorSkinJob* job, const JobFence& dependsOn, JobFence& fence) override
    {
        AnimatorComponent* animator = static_cast<AnimatorComponent*>(job->animator);
        Transform* root = animator != nullptr ? animator->GetRootTransform() : nullptr;
        ScheduledSkinJob* scheduled = NuvroNew<ScheduledSkinJob>(kMemAnimation);
        scheduled->job = job;
        scheduled->animator = animator;
        if (root != nullptr)
            scheduled->rootWorld = WorldXformOf(*root);
        // Copied rather than referenced, so the animator can write its next pose while the job
        // still reads this one.
        if (const AnimatorEvaluationData* data = animator != nullptr ? animator->GetEvaluationData() : nullptr; data != nullptr && data->poseWritten)
            scheduled->writtenPose = data->globalPose;
        // Without a job system the work runs inline: the fence is reset because nothing is
        // pending, and the job record may already be released when this returns.
        if (!JobSystemExists())
        {
            fence = JobFence();
            RunScheduledSkinJob(scheduled);
            return;
        }
        ScheduleJobDepends(fence, &RunScheduledSkinJob, scheduled, dependsOn);
    }
    void RegisterDestroyCallback(Object* animator, AnimatorDestroyedCallback callback, void* userData) override
    {
        // Duplicates are kept: a pair registered twice is called twice, and each unregister
        // removes one of them.
        m_Callbacks[animator].emplace_back(callback, userData);
    }
    void UnregisterDestroyCallback(Object* animator, AnimatorDestroyedCallback callback, void* userData) override
    {
        auto found = m_Callbacks.find(animator);
        if (found == m_Callbacks.end())
            return;
        auto& list = found->second;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->first == callback && it->second == userData)
            {
                list.erase(it);
                break;
            }
        if (list.empty())
            m_Callbacks.erase(found);
    }
    void AnimatorDestroyed(Object* animator)
    {
        auto found = m_Callbacks.find(animator);
        if (found != m_Callbacks.end())
        {
            // The list is moved out and its entry erased before any call, so a callback can
            // register or unregister without invalidating this loop.
            const auto callbacks = std::move(found->second);
            m_Callbacks.erase(found);
            for (const auto& callback : callbacks)
                callback.first(callback.second);
        }
        auto fence = m_Fences.find(animator);
        if (fence != m_Fences.end())
        {
            // The fence is synced before it is erased, so work tracked by it is finished before
            // the animator goes away.
            SyncFences(&fence->second, 1);
            m_Fences.erase(fence);
        }
    }

private:
    std::map<Object*, std::vector<std::pair<AnimatorDestroyedCallback, void*>>> m_Callbacks;
    std::map<Object*, JobFence> m_Fences;
};

AnimatorSkinningService s_AnimatorSkinningService;
} // namespace

ISkinnedMeshAnimation& GetAnimatorSkinningService()
{
    return s_AnimatorSkinningService;
}

void NotifyAnimatorSkinningDestroyed(AnimatorComponent& animator)
{
    s_AnimatorSkinningService.AnimatorDestroyed(&animator);
}

void RunAnimatorSkinJob(AnimatorSkinJob* job, const kolvex::xform& rootWorld, const AnimatorComponent& animator, const std::vector<kolvex::xform>* writtenPose)
{
    const int32_t animatorID = animator.GetInstanceID();
    if ((reinterpret_cast<uintptr_t>(job->output) & 15u) != 0)
        ErrorStringObject("Skin matrices must be 16-byte aligned", animatorID);
    const kolvex::AvatarConstant* avatar = animator.GetAvatarConstant();
    const kolvex::Skeleton* skeleton = avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() ? avatar->m_AvatarSkeleton.Get() : nullptr;
    const kolvex::SkeletonPose* pose = nullptr;
    if (avatar != nullptr && !avatar->m_DefaultPose.IsNull())
        pose = avatar->m_DefaultPose.Get();
    // A misaligned output is written byte-wise: it may not be accessed as matrices.
    unsigned char* output = reinterpret_cast<unsigned char*>(job->output);
    // Offsets are in bytes: with 64-byte matrices, index 3 starts at byte 192.
    auto store = [output](uint32_t index, const Matrix4x4f& matrix) { std::memcpy(output + size_t(index) * sizeof(Matrix4x4f), &matrix, sizeof(Matrix4x4f)); };
    // The skeleton pose stands in only when the default pose is missing or empty; a default pose
    // that is merely too short is not replaced.
    if ((pose == nullptr || pose->m_X.size() == 0) && avatar != nullptr && !avatar->m_AvatarSkeletonPose.IsNull())
        pose = avatar->m_AvatarSkeletonPose.Get();
    const uint32_t nodeCount = skeleton != nullptr ? skeleton->m_Count : 0;
    // The pose needs an entry for each node: 50 nodes with 30 pose entries end here, and the
    // output is still completely filled so the mesh never reads stale matrices.
    if (nodeCount == 0 || pose == nullptr || pose->m_X.size() < nodeCount)
    {
        ErrorStringObject("no animated pose. thread failure.", animatorID);
        const Matrix4x4f identity{Matrix4x4f::IdentityTag{}};
        for (uint32_t i = 0; i < job->matrixCount; ++i)
            store(i, identity);
    }
    else
    {
        // The pose written this frame, else the default pose with its root at the animator
        // root's world pose, made global.
        std::vector<kolvex::xform> global(nodeCount);
        if (writtenPose != nullptr && writtenPose->size() == nodeCount)
            global = *writtenPose;
        else
        {
            std::vector<kolvex::xform> local(pose->m_X.begin(), pose->m_X.begin() + nodeCount);
            // Node 0 is the skeleton root; replacing its local pose carries the world placement
            // down to its descendants in the conversion below.
            local[0] = rootWorld;
            kolvex::SkeletonPoseLocalToGlobal(*skeleton, local.data(), global.data());
        }
        kolvex::xform rootBone = global[job->rootSkeletonIndex < nodeCount ? job->rootSkeletonIndex : 0];
        // The root bone's scale is dropped before inverting, so it stays in the result: a root and
        // bone both scaled by 2 give a skin matrix scaled by 2, not 1.
        rootBone.s = kolvex::float4{1, 1, 1, 1};
        for (uint32_t i = 0; i < job->matrixCount; ++i)
        {
            // An index outside the skeleton falls back to node 0, which keeps the read inside the
            // pose: with 50 nodes, index 50 becomes 0.
            const uint32_t bone = job->skeletonIndices[i] < nodeCount ? job->skeletonIndices[i] : 0;
            // World-matrix mode ignores both the root bone and the bind poses.
            if (job->boneWorldMatrices != 0)
            {
                store(i, MatrixOfXform(global[bone]));
                continue;
            }
            Matrix4x4f skin = MatrixOfXform(kolvex::XformInvMul(rootBone, global[bone]));
            if (job->bindPoses != nullptr)
                skin *= job->bindPoses[i];
            store(i, skin);
        }
    }
    // Comes last and covers the identity path too, since the release function may free the record
    // and nothing may read it afterwards.
    if (job->release != nullptr)
        job->release(job);
}
