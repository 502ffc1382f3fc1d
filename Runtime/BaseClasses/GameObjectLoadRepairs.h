#pragma once
// Repairs of game objects read from files: the component list is brought back to one
// transform at index 0, each component listed once and owned by the game object
// (GameObject::CheckConsistency and GameObject::EnsureSingleTransformFirst).

class Transform;

// Merges transform `from` into `into`, which stays: `into` takes over the parent link
// (unless it has a parent of its own) and the children of `from`; the storages of the
// trees involved are rebuilt. With copyPose `into` also takes the local pose of
// `from`, and a rect transform its local x and y as the anchored position.
void MergeTransformInto(Transform& from, Transform& into, bool copyPose);
