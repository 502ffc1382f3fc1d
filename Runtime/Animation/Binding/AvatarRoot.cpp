/*
 * Finds the transform under which a skeleton's nodes sit. FindAvatarRoot lists the hierarchy depth
 * first, scores each candidate either with the recursive MatchSkeleton or by counting direct
 * children's names, and keeps the highest score.
 */
#include "Runtime/Animation/Binding/AvatarRoot.h"

#include <cstring>
#include <vector>

#include "Runtime/Animation/Evaluation/Skeleton.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

namespace kolvex
{
namespace
{
void CollectDepthFirst(Transform& transform, std::vector<Transform*>& candidates)
{
    candidates.push_back(&transform);
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
        CollectDepthFirst(*transform.GetChild(int(i)), candidates);
}

// Compares hashes of bare child names, not of paths, so grandchildren do not count.
int CountNamedChildren(const Transform& candidate, const uint32_t* nameHashes, uint32_t hashCount)
{
    int score = 0;
    for (size_t i = 0; i < candidate.GetChildCount(); ++i)
    {
        const uint32_t hash = CRC32::ComputeText(candidate.GetChild(int(i))->GetName());
        for (uint32_t j = 0; j < hashCount; ++j)
            if (nameHashes[j] == hash)
                ++score;
    }
    return score;
}
} // namespace

int MatchSkeleton(const Skeleton& skeleton, const Transform& transform, uint32_t node, uint32_t pathRegister, bool firstLevel)
{
    const size_t childCount = transform.GetChildCount();
    if (childCount == 0)
        return 0;
    int matched = 0;
    int matchedHere = 0;
    // The scan starts at the node itself, which relies on children being stored after their
    // parent.
    for (uint32_t j = node; j < skeleton.m_Count; ++j)
    {
        if (skeleton.m_Node[j].m_ParentId != int32_t(node))
            continue;
        for (size_t tried = 0; tried < childCount; ++tried)
        {
            // Starting at the number already matched hits at once when both sides share an order;
            // the modulo wraps round to the rest. With 3 children and 1 matched, the tries go 1,
            // 2, 0.
            const Transform& child = *transform.GetChild(int((size_t(matchedHere) + tried) % childCount));
            // Each try extends a copy of the unfinished register, giving "Hips" and then
            // "Hips/Spine" without rehashing the parent's path.
            uint32_t path = pathRegister;
            if (!firstLevel)
                path = CRC32::Update(path, "/", 1);
            const char* name = child.GetName();
            path = CRC32::Update(path, name, std::strlen(name));
            if (CRC32::Finish(path) == skeleton.m_ID[j])
            {
                ++matchedHere;
                matched += 1 + MatchSkeleton(skeleton, child, j, path, false);
                break;
            }
        }
    }
    return matched;
}

Transform* FindAvatarRoot(const Skeleton& skeleton, const uint32_t* nameHashes, Transform& start, bool useSkeletonTree)
{
    std::vector<Transform*> candidates;
    CollectDepthFirst(start, candidates);
    Transform* best = nullptr;
    int bestScore = 0;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        const int score = useSkeletonTree ? MatchSkeleton(skeleton, *candidates[i], 0, CRC32::Start(), true)
                                          : CountNamedChildren(*candidates[i], nameHashes, skeleton.m_Count);
        if (score > bestScore)
        {
            best = candidates[i];
            bestScore = score;
        }
        // A later candidate's descendants all follow it in the list, so the search ends once the
        // best score reaches the number of transforms left: a score of 2 stops it when 2 remain.
        if (best != nullptr && size_t(bestScore) >= candidates.size() - (i + 1))
            break;
    }
    return best;
}
} // namespace kolvex
