#pragma once
// What skinned mesh renderers without bone transforms need of the animation module: the
// animator that drives them, the skeleton indices of the mesh's bone-name hashes, and a
// job that writes skin matrices (or bone world matrices) from the animator's skeleton
// pose. The module installs its implementation when it starts and null when it stops;
// tests install a test implementation.

#include <cstdint>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Math/Matrix4x4.h"

class GameObject;
class Object;
struct SharedMeshData;
struct TransformHierarchy;

// The record of one skin-matrix job, made by the renderer, read by the module's job.
struct AnimatorSkinJob
{
    Object* animator = nullptr;
    const uint16_t* skeletonIndices = nullptr;  // one per matrix
    uint32_t rootSkeletonIndex = 0;             // the renderer's own transform in the skeleton
    uint32_t matrixCount = 0;
    // Held while the job runs: its bind poses are applied (null for bone world matrices).
    SharedMeshData* bindPoseData = nullptr;
    const Matrix4x4f* bindPoses = nullptr;
    uint8_t boneWorldMatrices = 0;  // 1: world matrices of the bones; 0: skin matrices
    TransformHierarchy* animatorHierarchy = nullptr;
    uint32_t animatorIndex = 0;
    Matrix4x4f* output = nullptr;   // 16-byte aligned
    // Frees the record and its bind-pose reference; the job calls it when done (null for a
    // record its owner keeps).
    void (*release)(AnimatorSkinJob* job) = nullptr;
};

typedef void (*AnimatorDestroyedCallback)(void* userData);

class ISkinnedMeshAnimation
{
public:
    virtual ~ISkinnedMeshAnimation() = default;
    // The animator on the game object or on its nearest parent that has one; null for none.
    virtual Object* FindAnimator(GameObject& gameObject) = 0;
    // The game object the animator sits on.
    virtual GameObject* GetAnimatorGameObject(Object* animator) = 0;
    // False when the hash names no transform of the animator's skeleton.
    virtual bool MapSkeletonIndex(Object* animator, uint32_t hash, uint16_t& index) = 0;
    virtual bool MapSkeletonIndices(Object* animator, const uint32_t* hashes, uint32_t count, uint16_t* indices) = 0;
    // The fence of the animator's last job that writes its pose; replaced by the next job
    // reading it, so that writers and readers stay in order.
    virtual JobFence& GetAnimatorFence(Object* animator) = 0;
    // Schedules the skin-matrix job of `job` after `dependsOn`; its fence goes to `fence`.
    // The job hands `job` to its release function when it is done.
    virtual void ScheduleSkinMatrices(AnimatorSkinJob* job, const JobFence& dependsOn, JobFence& fence) = 0;
    // Called when the animator is destroyed, until unregistered.
    virtual void RegisterDestroyCallback(Object* animator, AnimatorDestroyedCallback callback, void* userData) = 0;
    virtual void UnregisterDestroyCallback(Object* animator, AnimatorDestroyedCallback callback, void* userData) = 0;
};

// Null while no animation module runs.
ISkinnedMeshAnimation* GetSkinnedMeshAnimation();
void SetSkinnedMeshAnimation(ISkinnedMeshAnimation* animation);
