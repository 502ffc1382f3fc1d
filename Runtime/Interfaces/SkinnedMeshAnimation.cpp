/*
 * Keeps one process-wide pointer to the installed skinning service; replacing it deletes nothing
 * and takes no lock.
 */
#include "Runtime/Interfaces/SkinnedMeshAnimation.h"

namespace
{
ISkinnedMeshAnimation* s_SkinnedMeshAnimation = nullptr;
}

ISkinnedMeshAnimation* GetSkinnedMeshAnimation()
{
    return s_SkinnedMeshAnimation;
}

void SetSkinnedMeshAnimation(ISkinnedMeshAnimation* animation)
{
    s_SkinnedMeshAnimation = animation;
}
