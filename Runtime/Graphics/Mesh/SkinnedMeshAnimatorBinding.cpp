// The binding of a skinned mesh renderer without bone transforms to the animator that
// drives it: the animation module maps the mesh's bone-name hashes to its skeleton, and
// its job writes the renderer's matrices from the skeleton pose.

#include <new>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Interfaces/SkinnedMeshAnimation.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
// Registered by BindToAnimator with the renderer as userData. The release unregisters this same
// callback while it is still running.
void OnDrivingAnimatorDestroyed(void* userData)
{
    static_cast<SkinnedMeshRenderer*>(userData)->ReleaseAnimatorBinding();
}

// Set as the job's release function. The job is built by placement new in kMemTempJobAlloc memory,
// so it is destroyed by hand and freed under the same label.
void ReleaseAnimatorSkinJob(AnimatorSkinJob* job)
{
    // Null for a job that writes bone world matrices, which takes no bind poses.
    if (job->bindPoseData != nullptr)
        Mesh::ReleaseSharedMeshData(job->bindPoseData);
    job->~AnimatorSkinJob();
    FreeLabeled(job, kMemTempJobAlloc);
}
} // namespace

// Tells only that the mesh has to be posed by a skeleton; whether there is an animator to do it is
// found out in BindToAnimator.
bool SkinnedMeshRenderer::IsDrivenByAnimator() const
{
    return m_Bones.empty() && m_CachedMesh != nullptr && !m_CachedMesh->GetSharedMeshData().m_BindPose.empty();
}

// Drops any earlier binding first, so a false return leaves the renderer unbound. True does not
// promise usable indices: if the bone hashes cannot be mapped, the animator stays bound with an
// empty index array, and ScheduleAnimatorMatrices then fails on its size check without binding
// again.
bool SkinnedMeshRenderer::BindToAnimator()
{
    ReleaseAnimatorBinding();
    Mesh* mesh = m_CachedMesh;
    GameObject* gameObject = GetGameObject();
    if (mesh == nullptr || gameObject == nullptr)
        return false;
    const dynamic_array<uint32_t>& hashes = mesh->GetBoneNameHashes();
    if (hashes.size() != mesh->GetBindPoses().size())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return false;
    }
    ISkinnedMeshAnimation* animation = GetSkinnedMeshAnimation();
    Object* animator = animation != nullptr ? animation->FindAnimator(*gameObject) : nullptr;
    if (animator == nullptr)
        return false;
    // A scheduled job reads m_SkeletonIndices through a raw pointer, so it must end before the
    // array is resized below.
    if (!m_AnimatorFence.IsEmpty())
        m_AnimatorFence.Sync();

    GameObject* animatorObject = animation->GetAnimatorGameObject(animator);
    if (animatorObject == gameObject)
        m_RootSkeletonIndex = 0;
    else
    {
        uint32_t rootHash = mesh->GetRootBoneNameHash();
        // Without a root hash in the mesh, the renderer's path below the animator is hashed
        // instead: a renderer on the child "body" looks up the CRC32 of "body".
        if (rootHash == 0)
        {
            const Transform* own = gameObject->QueryComponent<Transform>();
            const Transform* top = animatorObject != nullptr ? animatorObject->QueryComponent<Transform>() : nullptr;
            if (own == nullptr || top == nullptr)
                return false;
            rootHash = CRC32::ComputeText(Transform::CalculateTransformPath(own, top).c_str());
        }
        if (rootHash == 0 || !animation->MapSkeletonIndex(animator, rootHash, m_RootSkeletonIndex))
            return false;
    }
    m_SkeletonIndices.resize_uninitialized(hashes.size());
    if (!animation->MapSkeletonIndices(animator, hashes.data(), uint32_t(hashes.size()), m_SkeletonIndices.data()))
        m_SkeletonIndices.clear_dealloc();
    m_Animator = animator;
    animation->RegisterDestroyCallback(animator, &OnDrivingAnimatorDestroyed, this);
    return true;
}

// Does nothing when unbound. Unregistering needs m_Animator, so that is cleared later, and the
// last job must finish before the indices it reads are freed.
void SkinnedMeshRenderer::ReleaseAnimatorBinding()
{
    if (m_Animator == nullptr)
        return;
    if (ISkinnedMeshAnimation* animation = GetSkinnedMeshAnimation())
        animation->UnregisterDestroyCallback(m_Animator, &OnDrivingAnimatorDestroyed, this);
    if (!m_AnimatorFence.IsEmpty())
        m_AnimatorFence.Sync();
    m_SkeletonIndices.clear_dealloc();
    m_Animator = nullptr;
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->MarkDirty(*this);
}

// Binds on first use. On false nothing was scheduled, and output and fence are untouched.
bool SkinnedMeshRenderer::ScheduleAnimatorMatrices(bool boneWorldMatrices, Matrix4x4f* output, int count, JobFence& fence)
{
    ISkinnedMeshAnimation* animation = GetSkinnedMeshAnimation();
    if (animation == nullptr || count <= 0)
        return false;
    if (m_Animator == nullptr && !BindToAnimator())
        return false;
    if (m_SkeletonIndices.size() < size_t(count))
        return false;
    void* block = NUVRO_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(AnimatorSkinJob), alignof(AnimatorSkinJob));
    AnimatorSkinJob* job = new (block) AnimatorSkinJob();
    job->animator = m_Animator;
    job->skeletonIndices = m_SkeletonIndices.data();
    job->rootSkeletonIndex = m_RootSkeletonIndex;
    job->matrixCount = uint32_t(count);
    if (!boneWorldMatrices)
    {
        // This reference keeps bindPoses valid until the job's release gives it back.
        job->bindPoseData = m_CachedMesh->AcquireSharedMeshData();
        job->bindPoses = job->bindPoseData->m_BindPose.data();
    }
    job->boneWorldMatrices = boneWorldMatrices ? 1 : 0;
    if (GameObject* animatorObject = animation->GetAnimatorGameObject(m_Animator))
        if (Transform* transform = animatorObject->QueryComponent<Transform>())
        {
            const TransformAccess access = transform->GetTransformAccessUnsynced();
            job->animatorHierarchy = access.hierarchy;
            job->animatorIndex = access.index;
        }
    job->release = &ReleaseAnimatorSkinJob;
    job->output = output;
    JobFence& animatorFence = animation->GetAnimatorFence(m_Animator);
    // A copy, because animatorFence is a reference that is overwritten below. The new fence goes
    // to the animator, this renderer and the caller, so work that later depends on the animator's
    // fence also waits for this job.
    const JobFence dependsOn = animatorFence;
    animation->ScheduleSkinMatrices(job, dependsOn, m_AnimatorFence);
    animatorFence = m_AnimatorFence;
    fence = m_AnimatorFence;
    return true;
}
