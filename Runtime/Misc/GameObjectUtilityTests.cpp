#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include "Runtime/Transform/RectTransformTestFixture.h"

namespace
{
class GameObjectUtilityTest : public RectTransformTest
{
};
} // namespace

TEST_F(GameObjectUtilityTest, AddComponentUncheckedAppendsAResetComponent)
{
    Transform* transform = Make<Transform>("holder");
    GameObject* go = transform->GetGameObject();
    Nuvro::Component* added = AddComponentUnchecked(*go, UI::RectTransform::GetTypeStatic());
    ASSERT_NE(nullptr, added);
    ASSERT_EQ(2u, go->GetComponentCount());
    EXPECT_EQ(added, go->GetComponentAt(1));
    EXPECT_EQ(int32_t(added->GetRuntimeTypeIndex()), go->GetComponentTypeIndexAt(1));
    EXPECT_EQ(go, added->GetGameObject());
    auto* rect = static_cast<UI::RectTransform*>(added);
    EXPECT_EQ(Vector2f(100, 100), rect->GetSizeDelta());
    // Loaded in mode 4: the rectangle is computed without messages.
    EXPECT_FALSE(rect->IsRectDirty());
    EXPECT_TRUE(Messages().empty());
    go->RemoveComponentAt(1);
    rect->CleanupBeforeDestroy();
    Object::DestroyPersistentAware(rect);

    // Classes that are not components, or cannot be produced, add nothing.
    EXPECT_EQ(nullptr, AddComponentUnchecked(*go, GameObject::GetTypeStatic()));
    EXPECT_EQ(nullptr, AddComponentUnchecked(*go, Nuvro::Component::GetTypeStatic()->base));
    EXPECT_EQ(nullptr, AddComponentUnchecked(*go, nullptr));
    EXPECT_EQ(1u, go->GetComponentCount());
}
