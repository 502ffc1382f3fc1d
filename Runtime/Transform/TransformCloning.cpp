#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

void Transform::RelinkClonedTransforms(TransformHierarchy& h, int32_t first, int32_t count)
{
    int32_t k = first;
    for (int32_t i = 0; i < count; ++i)
    {
        Assert(k != -1);
        Transform* transform = h.transforms[k];
        transform->m_Hierarchy = &h;
        transform->m_Index = static_cast<uint32_t>(k);
        transform->m_Children.clear();
        const int32_t parent = h.parentIndex[k];
        transform->m_Father = parent != -1 ? h.transforms[parent] : nullptr;
        // Pre-order visits siblings in their order, so appending keeps it; the father
        // of every node but the first is an earlier node of the range.
        if (i != 0 && transform->m_Father != nullptr)
            transform->m_Father->m_Children.push_back(transform);
        k = h.next[k];
    }
}
