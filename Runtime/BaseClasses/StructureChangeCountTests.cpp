/*
 * Pins down which edits to a small scene move the global structure change count and which leave it
 * alone. The fixture's behaviour class gives the table something to add, remove and disable. Each
 * row reads the count before and after one edit and looks only at whether it differs, so how far
 * an edit moves it is left open. The count is global to the process, so the tests compare against
 * a value read beforehand and not against zero.
 */
#include "Runtime/BaseClasses/StructureChangeCount.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"

namespace
{
// Adds nothing to Behaviour but a type record of its own, so the class can be registered and
// created like an engine component.
class PlainBehaviour : public Behaviour
{
public:
    PlainBehaviour(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

class StructureChangeCountTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterObjectClass({&PlainBehaviour::s_Type, Behaviour::GetTypeStatic(), "PlainBehaviour", "", "Core", 100930, sizeof(PlainBehaviour),
                             &ProduceObjectOfType<PlainBehaviour>});
    }
};

TEST_F(StructureChangeCountTest, EveryChangeOfWhatEventsReachMovesTheCountAndNothingElseDoes)
{
    struct Scene
    {
        GameObject* top;
        GameObject* child;
        GameObject* sibling; // after child under top
        GameObject* other;
        PlainBehaviour* behaviour;
    };
    // One row: an edit, the name SCOPED_TRACE prints when it fails, and whether the count is
    // expected to move.
    struct Case
    {
        const char* change;
        std::function<void(Scene&)> make;
        bool moves;
    };
    // The sibling is the second of two children under top, so index 0 moves it, while index 1 and
    // an index far past the end leave it where it is.
    const Case cases[] = {
        {"re-parent", [](Scene& s) { TransformOf(s.child)->SetParent(TransformOf(s.other)); }, true},
        {"un-parent", [](Scene& s) { TransformOf(s.child)->SetParent(nullptr); }, true},
        {"deactivate", [](Scene& s) { s.top->SetActive(false); }, true},
        {"disable", [](Scene& s) { s.behaviour->SetEnabled(false); }, true},
        {"add a component", [this](Scene& s) { Add<PlainBehaviour>(s.other); }, true},
        {"remove a component", [](Scene& s) { s.child->RemoveComponentAt(1); }, true},
        {"destroy", [](Scene& s) { DestroyGameObject(s.child); }, true},
        {"move among siblings", [](Scene& s) { TransformOf(s.sibling)->SetSiblingIndex(0); }, true},
        {"move to its own place", [](Scene& s) { TransformOf(s.sibling)->SetSiblingIndex(1); }, false},
        {"send the last to the end", [](Scene& s) { TransformOf(s.sibling)->SetSiblingIndex(std::numeric_limits<int>::max()); }, false},
        {"enable the enabled", [](Scene& s) { s.behaviour->SetEnabled(true); }, false},
        {"activate the active", [](Scene& s) { s.top->SetActive(true); }, false},
        {"rename", [](Scene& s) { s.child->SetName("renamed"); }, false},
        {"change layer", [](Scene& s) { s.child->SetLayer(3); }, false},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.change);
        Scene scene;
        scene.top = MakeGameObject("top");
        scene.child = MakeGameObject("child", TransformOf(scene.top));
        scene.sibling = MakeGameObject("sibling", TransformOf(scene.top));
        scene.other = MakeGameObject("other");
        scene.behaviour = Add<PlainBehaviour>(scene.child);
        scene.top->SetActive(true);
        scene.other->SetActive(true);

        // Building and activating the scene moves the count too, so it is read only once the scene
        // is complete.
        const uint64_t before = GetStructureChangeCount();
        each.make(scene);
        EXPECT_EQ(each.moves, GetStructureChangeCount() != before);
        // The next row builds the same four objects again, so no edit carries over into it.
        DestroyCreatedGameObjects();
    }
}

TEST_F(StructureChangeCountTest, ActivatingAnInactiveParentMovesTheCount)
{
    GameObject* top = MakeGameObject("top");
    MakeGameObject("child", TransformOf(top));
    const uint64_t before = GetStructureChangeCount();
    top->SetActive(true);
    EXPECT_NE(before, GetStructureChangeCount());
}

// Here the exact sum matters: 4 threads of 1000 changes must add 4000, which a plain
// unsynchronised increment could miss by losing updates.
TEST(StructureChangeCount, ChangesFromSeveralThreadsAreAllCounted)
{
    constexpr int kThreads = 4;
    constexpr int kChanges = 1000;
    const uint64_t before = GetStructureChangeCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kChanges; ++i)
                NoteStructureChange();
        });
    // The increments are relaxed; joining the threads is what guarantees that the read below sees
    // them all.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(before + kThreads * kChanges, GetStructureChangeCount());
}
} // namespace
