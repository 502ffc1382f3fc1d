#pragma once
// Test support: checks that a tree's storage agrees with its transforms' links.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

inline int32_t CountTransformSubtree(const Transform& transform)
{
    int32_t count = 1;
    for (const Transform* child : transform.GetChildrenInternal())
        count += CountTransformSubtree(*child);
    return count;
}

// For the tree of `root`, which sits in slot 0: the chain is the depth-first order of the
// child lists, and each node knows its transform, which holds the storage and the node;
// its father's slot; and its subtree's size. Failures name `label` and the game object.
inline void ExpectStorageMatchesChildLists(Transform* root, const char* label = "")
{
    const TransformHierarchy* h = root->GetHierarchyUnsynced();
    ASSERT_NE(nullptr, h) << label;
    std::vector<Transform*> preorder;
    std::function<void(Transform*)> walk = [&](Transform* t) {
        preorder.push_back(t);
        for (Transform* child : t->GetChildrenInternal())
            walk(child);
    };
    walk(root);
    int32_t k = 0;
    for (Transform* t : preorder)
    {
        ASSERT_NE(-1, k) << label;
        EXPECT_EQ(t, h->transforms[k]) << label << ", " << t->GetGameObjectName();
        EXPECT_EQ(h, t->GetHierarchyUnsynced()) << label << ", " << t->GetGameObjectName();
        EXPECT_EQ(static_cast<uint32_t>(k), t->GetTransformAccess().index) << label << ", " << t->GetGameObjectName();
        const int32_t fatherSlot = t->GetParent() != nullptr ? static_cast<int32_t>(t->GetParent()->GetTransformAccess().index) : -1;
        EXPECT_EQ(fatherSlot, h->parentIndex[k]) << label << ", " << t->GetGameObjectName();
        EXPECT_EQ(CountTransformSubtree(*t), h->deepChildCount[k]) << label << ", " << t->GetGameObjectName();
        k = h->next[k];
    }
    EXPECT_EQ(-1, k) << label;
    EXPECT_EQ(static_cast<int32_t>(preorder.size()), h->deepChildCount[0]) << label;
}
