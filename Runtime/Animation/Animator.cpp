/*
 * Keeps the skinning service in one file-local pointer; setting it replaces the old one without
 * deleting it.
 */
#include "Runtime/Animation/Animator.h"

namespace
{
ISkinnedMeshAnimation* s_AnimatorSkinning = nullptr;
}

void SetAnimatorSkinning(ISkinnedMeshAnimation* skinning)
{
    s_AnimatorSkinning = skinning;
}

ISkinnedMeshAnimation* GetAnimatorSkinning()
{
    return s_AnimatorSkinning;
}
