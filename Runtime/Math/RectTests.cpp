/*
 * Checks the default rectangle, the member layout and the containment test on small literal
 * values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Math/Rect.h"

TEST(Rect, DefaultIsEmptyAtOrigin)
{
    const Rectf r;
    EXPECT_EQ(r, Rectf(0, 0, 0, 0));
    EXPECT_TRUE(r.IsEmpty());
}

TEST(Rect, MembersKeepTransferOrder)
{
    const Rectf r(1, 2, 3, 4);
    float raw[4];
    static_assert(sizeof(Rectf) == sizeof(raw));
    // Copying the raw bytes, not the members by name, makes a reordered member fail here.
    std::memcpy(raw, &r, sizeof(raw));
    EXPECT_EQ(raw[0], 1.0f);
    EXPECT_EQ(raw[1], 2.0f);
    EXPECT_EQ(raw[2], 3.0f);
    EXPECT_EQ(raw[3], 4.0f);
}

TEST(Rect, ContainsIsHalfOpenOnFarEdges)
{
    const Rectf r(-50, -50, 100, 100);
    struct Case
    {
        float px, py;
        bool inside;
    };
    // With x = -50 and width 100 a point is inside for -50 <= px < 50.
    const Case cases[] = {
        {-50, -50, true},
        {0, 0, true},
        {49.99f, 49.99f, true},
        {50, 0, false},
        {0, 50, false},
        {-50.01f, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.Contains(c.px, c.py), c.inside) << c.px << ", " << c.py;
    EXPECT_EQ(r.GetXMax(), 50.0f);
    EXPECT_EQ(r.GetYMax(), 50.0f);
}
