/*
 * Checks the observer list through small cachers whose callback records who was called and with
 * which reason. The recorder is shared by the cachers of a test, so its call list also shows the
 * order of the calls. One test lets a callback unregister another link in the middle of a pass,
 * and the others cover cutting the links and moving them between lists.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/DependantList.h"

using kolvex::DependantLink;
using kolvex::DependantList;

namespace
{
struct DependantRecorder
{
    std::vector<std::pair<int, int>> calls; // (cacher, reason)
    DependantLink* toUnregister = nullptr;
};

struct Cacher
{
    DependantRecorder* recorder = nullptr;
    int id = 0;
    DependantLink link;
};

void RecordDependantCall(void* userData, int reason)
{
    Cacher& cacher = *static_cast<Cacher*>(userData);
    cacher.recorder->calls.push_back({cacher.id, reason});
    if (DependantLink* other = cacher.recorder->toUnregister)
    {
        // Cleared before Leave so that only the first callback of a pass unregisters the other
        // link.
        cacher.recorder->toUnregister = nullptr;
        other->Leave();
    }
}
} // namespace

TEST(DependantList, ALinkRemovedDuringNotifyIsStillCalledInThatPass)
{
    DependantRecorder recorder;
    // Declared before the cachers: locals are destroyed in reverse order, so the links leave
    // before the list's destructor asserts that it is empty.
    DependantList list;
    Cacher a{&recorder, 1, {}}, b{&recorder, 2, {}}, c{&recorder, 3, {}};
    a.link.Assign(&list, &a, RecordDependantCall);
    b.link.Assign(&list, &b, RecordDependantCall);
    c.link.Assign(&list, &c, RecordDependantCall);
    // The callback of a, the first in the pass, removes c while c is still waiting for its call.
    recorder.toUnregister = &c.link;

    list.Notify(0);

    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 0}}), recorder.calls);
    ASSERT_EQ(2u, list.size());
    EXPECT_TRUE(c.link.IsIdle());
    recorder.calls.clear();
    list.Notify(0);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}), recorder.calls);
    list.DetachAll();
}

TEST(DependantList, DetachAllEmptiesTheListAndLeavesEveryLinkIdle)
{
    DependantRecorder recorder;
    DependantList list;
    Cacher a{&recorder, 1, {}}, b{&recorder, 2, {}};
    a.link.Assign(&list, &a, RecordDependantCall);
    b.link.Assign(&list, &b, RecordDependantCall);

    list.DetachAll();

    // Each pair is (cacher, reason), so both cachers were told of the destruction, in registration
    // order.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 1}, {2, 1}}), recorder.calls);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(a.link.IsIdle());
    EXPECT_TRUE(b.link.IsIdle());
    a.link.Leave(); // cut links leave nothing
    list.Notify(0);
    EXPECT_EQ(2u, recorder.calls.size());
}

TEST(DependantList, AssignKeepsThePlaceForTheSameListAndUserDataAndMovesOtherwise)
{
    DependantRecorder recorder;
    DependantList first, second;
    Cacher a{&recorder, 1, {}}, b{&recorder, 2, {}};
    a.link.Assign(&first, &a, RecordDependantCall);
    b.link.Assign(&first, &b, RecordDependantCall);

    a.link.Assign(&first, &a, RecordDependantCall);
    ASSERT_EQ(2u, first.size());
    EXPECT_EQ(&a.link, first[0]);

    a.link.Assign(&second, &a, RecordDependantCall);
    ASSERT_EQ(1u, first.size());
    EXPECT_EQ(&b.link, first[0]);
    ASSERT_EQ(1u, second.size());

    a.link.Assign(nullptr, nullptr, nullptr); // an idle record unregisters
    EXPECT_TRUE(second.empty());
    EXPECT_TRUE(a.link.IsIdle());
    b.link.Leave();
    EXPECT_TRUE(first.empty());
}
