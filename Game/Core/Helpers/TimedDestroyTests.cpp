// The timed removal on the real player loop: after its time of scaled game time the
// object is destroyed, switched off (and moved under the given parent), or handed back
// to the pool in the pool's next pass; the component removes itself when asked.

#include "Game/Core/Helpers/TimedDestroy.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/ObjectPool.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Core::TimedDestroy;
using ScriptRuntime::Ref;

class TimedDestroyTest : public ScriptLoopTest
{
protected:
    void TearDown() override
    {
        // The pool's object is destroyed while Instance can still find it; the statics are cleared
        // only afterwards, so the next test starts without this pool.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    // Initialize takes the script-side transform, while the fixture works with native ones; this
    // goes from the native object to its script wrapper.
    static Ref<NuvroEngine::Transform> WrapperOf(Transform* transform)
    {
        return Ref<NuvroEngine::Transform>(static_cast<NuvroEngine::Transform*>(Scripting::GetScriptingWrapper(transform)));
    }
};

TEST_F(TimedDestroyTest, EachModeActsOnceItsTimeIsUp)
{
    struct Case
    {
        int32_t mode;
        bool withParent;
        bool destroySelf;
    };
    // Mode 2 runs without and with a parent, and removal of the component is checked both for
    // switching off and for the pool.
    const Case cases[] = {{1, false, false}, {2, false, false}, {2, true, true}, {3, false, true}};
    for (const Case& c : cases)
    {
        GameObject* parent = MakeGameObject("parent");
        parent->Activate();
        NovaBehaviour* behaviour = AddScript<TimedDestroy>("timed");
        GameObject* gameObject = behaviour->GetGameObject();
        // These pointers look their object up when read and give null once it is destroyed, so
        // they can be tested where the raw pointers could not.
        const PPtr<GameObject> objectPointer(gameObject);
        const PPtr<NovaBehaviour> behaviourPointer(behaviour);
        // Three frames of 0.1 add up to 0.3, which is short of 0.35, so the object must still be
        // active. The fourth frame crosses the limit, and the fifth leaves room for the pool's
        // next pass.
        ScriptOf<TimedDestroy>(behaviour).Initialize(c.mode, c.withParent ? WrapperOf(TransformOf(parent)) : nullptr, c.destroySelf, 0.35f);
        m_Loop.Frame(0.1);
        m_Loop.Frame(0.1);
        m_Loop.Frame(0.1);
        ASSERT_TRUE(gameObject->IsActive()) << c.mode << ": not before its time";
        m_Loop.Frame(0.1);
        m_Loop.Frame(0.1);
        if (c.mode == 1)
        {
            EXPECT_EQ(nullptr, static_cast<GameObject*>(objectPointer));
            // The object is gone, so the checks on its state and parent below must not run for
            // this mode.
            continue;
        }
        ASSERT_NE(nullptr, static_cast<GameObject*>(objectPointer)) << c.mode;
        EXPECT_FALSE(gameObject->IsActive()) << c.mode;
        // A pooled object ends up under the pool's own transform; a switched-off one goes under
        // the given parent, or has none.
        Transform* expectedParent = c.mode == 3 ? TransformOf(static_cast<GameObject*>(Game::Core::ObjectPool::Instance()->gameObject()->GetCachedPointer()))
                                                : (c.withParent ? TransformOf(parent) : nullptr);
        EXPECT_EQ(expectedParent, TransformOf(gameObject)->GetParent()) << c.mode;
        // The two sides must agree: the component is gone exactly when its removal was asked for.
        EXPECT_EQ(c.destroySelf, static_cast<NovaBehaviour*>(behaviourPointer) == nullptr) << c.mode;
        DestroyCreatedGameObjects();
    }
}
} // namespace
