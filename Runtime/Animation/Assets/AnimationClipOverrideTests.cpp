/*
 * Checks how an override pair resolves to the clip that plays: the replacement while its reference
 * finds a live AnimationClip, and the original otherwise. One table of override IDs runs through a
 * single loop, and every row also expects the stored reference to come back unchanged.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Assets/AnimationClipOverride.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"

namespace
{
class AnimationClipOverrideTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override { RegisterAnimationClipClasses(); }
};
} // namespace

TEST_F(AnimationClipOverrideTest, TheOverridePlaysWhileItNamesALiveClip)
{
    AnimationClip* original = NewObject<AnimationClip>();
    AnimationClip* replacement = NewObject<AnimationClip>();
    AnimationClip* deleted = NewObject<AnimationClip>();
    // The ID is taken before the object goes, because the pointer cannot be used afterwards; the
    // deleted row needs only the number.
    const int32_t deletedID = deleted->GetInstanceID();
    Object::DestroyPersistentAware(deleted);
    GameObject* notAClip = MakeGameObject("NotAClip");

    struct Case
    {
        const char* name;
        int32_t overrideID;
        AnimationClip* effective;
    };
    const Case cases[] = {
        {"live override", replacement->GetInstanceID(), replacement},
        {"no override", 0, original},
        {"deleted override", deletedID, original},
        {"override of another class", notAClip->GetInstanceID(), original},
    };
    for (const Case& c : cases)
    {
        AnimationClipOverride pair;
        pair.m_OriginalClip = PPtr<AnimationClip>(original);
        pair.m_OverrideClip = PPtr<AnimationClip>(c.overrideID);
        EXPECT_EQ(c.overrideID, pair.GetOverrideClip().GetInstanceID()) << c.name << ": the override reference is kept as stored";
        EXPECT_EQ(c.effective, pair.GetEffectiveClip().Get()) << c.name;
    }
}
