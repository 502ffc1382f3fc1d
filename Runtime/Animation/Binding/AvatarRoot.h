#pragma once
// The search for an animator's avatar root in a transform hierarchy: the transform under
// which the avatar skeleton's nodes are found by name.

#include <cstdint>

class Transform;

namespace kolvex
{
struct Skeleton;

// Scores the start transform and its descendants, depth first with parents before their
// children, and gives the best, the first met among equal scores; null when none scores.
// With the skeleton tree a candidate scores the nodes matched below it by path; without,
// the direct children whose name hash is among the first node-count entries of the
// hashes.
Transform* FindAvatarRoot(const Skeleton& skeleton, const uint32_t* nameHashes, Transform& start, bool useSkeletonTree);
// The number of skeleton nodes below node `node` matched by the transform's descendants,
// paths continuing the CRC-32 register `pathRegister`.
int MatchSkeleton(const Skeleton& skeleton, const Transform& transform, uint32_t node, uint32_t pathRegister, bool firstLevel);
} // namespace kolvex
