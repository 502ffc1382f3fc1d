// The clipper registry: each clipper clips once a cull however often it registered, a
// clipper removed mid-cull never makes the walk read past the set, and the overlap of
// two rectangles.

#include "ScriptApi/UI/ClipperRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace NuvroEngine::UI
{
namespace
{
// Logs its name before running the reaction, so a clipper that removes itself in the reaction has
// already been recorded.
class RecordingClipper : public IClipper
{
public:
    RecordingClipper(std::string name, std::vector<std::string>* log) : m_Name(std::move(name)), m_Log(log) {}
    void PerformClipping() override
    {
        m_Log->push_back(m_Name);
        if (reaction)
            reaction();
    }
    // Optional; lets a test change the registry from inside a running cull.
    std::function<void()> reaction;

private:
    std::string m_Name;
    std::vector<std::string>* m_Log;
};

class ClipperRegistryTest : public ::testing::Test
{
protected:
    // The registry outlives each test while the clippers are locals of the test body, so their
    // pointers are forgotten here.
    void TearDown() override { ClipperRegistry::ResetForTests(); }
    std::vector<std::string> log;
};

TEST_F(ClipperRegistryTest, AClipperRegisteredTwiceClipsOnce)
{
    RecordingClipper a("a", &log);
    ClipperRegistry::Register(&a);
    ClipperRegistry::Register(&a);
    ClipperRegistry::Register(nullptr);
    ClipperRegistry::instance().Cull();
    EXPECT_EQ((std::vector<std::string>{"a"}), log);
}

TEST_F(ClipperRegistryTest, AClipperRemovedDuringTheCullEndsTheWalkAtTheCurrentCount)
{
    RecordingClipper a("a", &log);
    RecordingClipper b("b", &log);
    RecordingClipper c("c", &log);
    // The casts give the braced list a single element type, the interface pointer that Register
    // takes.
    for (IClipper* clipper : {static_cast<IClipper*>(&a), static_cast<IClipper*>(&b), static_cast<IClipper*>(&c)})
        ClipperRegistry::Register(clipper);
    // a removes itself and c: the walk may skip the clipper moved into a's place this frame.
    a.reaction = [&] {
        ClipperRegistry::Unregister(&a);
        ClipperRegistry::Unregister(&c);
    };
    // After a's reaction one clipper is left, so the next index, 1, already equals the count and
    // the walk stops. b misses this cull and clips in the next one.
    ClipperRegistry::instance().Cull();
    EXPECT_EQ(1, ClipperRegistry::instance().Count());
    EXPECT_LE(log.size(), 2u);
    EXPECT_EQ("a", log.front());
    log.clear();
    ClipperRegistry::instance().Cull();
    EXPECT_EQ((std::vector<std::string>{"b"}), log);
}

TEST_F(ClipperRegistryTest, RectIntersect)
{
    // Overlapping, apart and touching rectangles. In the first row left is 5 and right is min(10,
    // 15) = 10, giving width 5; in the last both are 10, so the width is 0 but the position is
    // kept.
    const struct
    {
        NuvroEngine::Rect a;
        NuvroEngine::Rect b;
        NuvroEngine::Rect expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
    };
    for (const auto& c : cases)
    {
        const NuvroEngine::Rect got = ClipperRegistry::RectIntersect(c.a, c.b);
        EXPECT_EQ(c.expected.x, got.x);
        EXPECT_EQ(c.expected.y, got.y);
        EXPECT_EQ(c.expected.width, got.width);
        EXPECT_EQ(c.expected.height, got.height);
    }
    // Starts as true, so the false below must have been written by the function.
    bool valid = true;
    EXPECT_EQ(0.0f, ClipperRegistry::FindCullAndClipWorldRect(nullptr, &valid).width);
    EXPECT_FALSE(valid);
}
} // namespace
} // namespace NuvroEngine::UI
