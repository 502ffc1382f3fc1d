/*
 * Keeps a table of skeletons keyed by game object address, and the Object pointers it hands out as
 * animators are those same game objects. A test adds an animator first; the code under test then
 * finds it, maps bone hashes to indices and schedules a job that reads world matrices by those
 * indices. An animator missing from the table is tolerated: single lookups fail, registrations are
 * dropped, and a job writes no output but still releases its record.
 */
#pragma once
// A test implementation of the animation module's skinning service: animators are game
// objects given a skeleton here (bone-name hashes with their world matrices); the skin
// job runs at once on the caller's thread and writes
//   skin matrices: inverse(world of the root index) x world of the bone x bind pose
//   bone world matrices: world of the bone.
// Destroying an animator here tells its registered callbacks.

#include <atomic>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/SkinnedMeshAnimation.h"
#include "Runtime/Transform/Transform.h"

class TestSkinnedMeshAnimation : public ISkinnedMeshAnimation
{
public:
    // An index from the hash map selects the matrix at the same position in the world list. The
    // entries live in a std::map, so references to a skeleton or its fence stay valid until that
    // animator is destroyed.
    struct Skeleton
    {
        std::map<uint32_t, uint16_t> indexOfHash;
        std::vector<Matrix4x4f> world;
        JobFence fence;
        std::vector<std::pair<AnimatorDestroyedCallback, void*>> callbacks;
    };

    // Makes `gameObject` an animator whose skeleton holds `hashes` in order, at `world`.
    Skeleton& AddAnimator(GameObject& gameObject, const std::vector<uint32_t>& hashes, const std::vector<Matrix4x4f>& world)
    {
        Skeleton& skeleton = m_Skeletons[&gameObject];
        // When a hash occurs twice the later position wins: for A, B, A the hash A maps to 2.
        for (size_t i = 0; i < hashes.size(); ++i)
            skeleton.indexOfHash[hashes[i]] = uint16_t(i);
        skeleton.world = world;
        return skeleton;
    }
    void DestroyAnimator(GameObject& gameObject)
    {
        auto found = m_Skeletons.find(&gameObject);
        if (found == m_Skeletons.end())
            return;
        // Works on a copy because a callback may unregister itself, which would change the list
        // being walked. The entry is erased only afterwards, so callbacks can still look the
        // animator up.
        const auto callbacks = found->second.callbacks;
        for (const auto& callback : callbacks)
            callback.first(callback.second);
        m_Skeletons.erase(found);
    }
    // Counts every schedule call, including those for unknown animators.
    std::atomic<int> jobs{0};

    Object* FindAnimator(GameObject& gameObject) override
    {
        // The walk starts at the object's own transform, so an animator on the object itself wins
        // over one on a parent.
        for (Transform* t = gameObject.QueryComponent<Transform>(); t != nullptr; t = t->GetParent())
            if (m_Skeletons.count(t->GetGameObject()) != 0)
                return t->GetGameObject();
        return nullptr;
    }
    GameObject* GetAnimatorGameObject(Object* animator) override { return static_cast<GameObject*>(animator); }
    bool MapSkeletonIndex(Object* animator, uint32_t hash, uint16_t& index) override
    {
        Skeleton* skeleton = Find(animator);
        // Without a skeleton the iterator is only a placeholder; the next test checks the null
        // pointer first and so never compares it.
        auto found = skeleton != nullptr ? skeleton->indexOfHash.find(hash) : std::map<uint32_t, uint16_t>::iterator();
        if (skeleton == nullptr || found == skeleton->indexOfHash.end())
            return false;
        index = found->second;
        return true;
    }
    bool MapSkeletonIndices(Object* animator, const uint32_t* hashes, uint32_t count, uint16_t* indices) override
    {
        // Stops at the first unknown hash, with the indices before it already written. A count of
        // 0 succeeds, even for an unknown animator.
        for (uint32_t i = 0; i < count; ++i)
            if (!MapSkeletonIndex(animator, hashes[i], indices[i]))
                return false;
        return true;
    }
    JobFence& GetAnimatorFence(Object* animator) override
    {
        // One shared fence serves all unknown animators, since a reference must be returned.
        static JobFence none;
        Skeleton* skeleton = Find(animator);
        return skeleton != nullptr ? skeleton->fence : none;
    }
    void ScheduleSkinMatrices(AnimatorSkinJob* job, const JobFence& dependsOn, JobFence& fence) override
    {
        ++jobs;
        // The work runs inside this call, so the dependency has to finish first. Clearing the
        // fence after the wait leaves the caller nothing to wait for, and keeps the dependency
        // intact until then if both arguments name the same fence.
        if (!dependsOn.IsEmpty())
            dependsOn.Wait();
        fence.Clear();
        if (Skeleton* skeleton = Find(job->animator))
        {
            // Stays identity for bone world matrices, or when the root index lies beyond the
            // skeleton.
            Matrix4x4f toRoot = Matrix4x4f::identity;
            if (!job->boneWorldMatrices && job->rootSkeletonIndex < skeleton->world.size())
                Matrix4x4f::InvertGeneral(skeleton->world[job->rootSkeletonIndex], toRoot);
            for (uint32_t i = 0; i < job->matrixCount; ++i)
            {
                const uint16_t bone = job->skeletonIndices[i];
                const Matrix4x4f world = bone < skeleton->world.size() ? skeleton->world[bone] : Matrix4x4f::identity;
                Matrix4x4f value = world;
                // With the root moved to x = 10 and the bone to x = 12, the rooted matrix moves by
                // 2; a bind pose moving by -2 brings the result back to identity.
                if (!job->boneWorldMatrices)
                {
                    Matrix4x4f rooted;
                    MultiplyMatrices4x4(toRoot, world, rooted);
                    if (job->bindPoses != nullptr)
                        MultiplyMatrices4x4(rooted, job->bindPoses[i], value);
                    else
                        value = rooted;
                }
                // Copied byte-wise: callers' tests may hand a misaligned output on purpose.
                std::memcpy(static_cast<void*>(job->output + i), &value, sizeof(value));
            }
        }
        // Comes last because the release function may free the record; nothing may read the job
        // after it.
        if (job->release != nullptr)
            job->release(job);
    }
    void RegisterDestroyCallback(Object* animator, AnimatorDestroyedCallback callback, void* userData) override
    {
        if (Skeleton* skeleton = Find(animator))
            skeleton->callbacks.push_back({callback, userData});
    }
    void UnregisterDestroyCallback(Object* animator, AnimatorDestroyedCallback callback, void* userData) override
    {
        // Removes one matching registration, so a pair registered twice stays registered once.
        // Returning at once matters, as the erase invalidates the iterator.
        if (Skeleton* skeleton = Find(animator))
            for (auto it = skeleton->callbacks.begin(); it != skeleton->callbacks.end(); ++it)
                if (it->first == callback && it->second == userData)
                {
                    skeleton->callbacks.erase(it);
                    return;
                }
    }

private:
    Skeleton* Find(Object* animator)
    {
        // The cast pointer serves only as a key and is not dereferenced; null is simply not found.
        auto found = m_Skeletons.find(static_cast<GameObject*>(animator));
        return found != m_Skeletons.end() ? &found->second : nullptr;
    }
    std::map<GameObject*, Skeleton> m_Skeletons;
};
