/*
 * Checks that registration keeps a complete provider and falls back to the failing default for an
 * incomplete one, then that the two sizing entries grow and shrink one hit array correctly.
 */
#include "Modules/XR/Subsystems/Raycast/XRRaycastSubsystem.h"

#include <gtest/gtest.h>

namespace
{
int32_t CastRay(XRSubsystem*, void*, const void*, XRRaycastHits*) { return 0; }
} // namespace

TEST(XRRaycastSubsystem, TheProviderIsKeptOnlyWithItsFunctionAndHitArraysGrowZeroed)
{
    XRRaycastSubsystem subsystem;
    int userData = 0;
    const XRRaycastProvider provider = {&userData, &CastRay};
    EXPECT_EQ(XRRaycastSubsystem::RegisterRaycastProvider(&subsystem, &provider), 0);
    EXPECT_EQ(subsystem.GetProvider().userData, &userData);
    const XRRaycastProvider none = {&userData, nullptr};
    EXPECT_EQ(XRRaycastSubsystem::RegisterRaycastProvider(&subsystem, &none), 2);
    // Null user data shows that the whole record was replaced, not just the function.
    EXPECT_EQ(subsystem.GetProvider().userData, nullptr);
    EXPECT_EQ(subsystem.GetProvider().raycast(&subsystem, nullptr, nullptr, nullptr), 1) << "the default fails";
    EXPECT_EQ(XRRaycastSubsystem::RegisterRaycastProvider(nullptr, &provider), 2);

    XRRaycastHits hits;
    XRRaycastHitRecord* first = XRRaycastSubsystem::SetHitCount(&hits, 2);
    // Marks the last byte of the last record, so the check after AddHits covers the full 56 bytes
    // when the array grows.
    first[1].bytes[55] = 7;
    XRRaycastHitRecord* added = XRRaycastSubsystem::AddHits(&hits, 3);
    ASSERT_EQ(hits.size(), 5u);
    EXPECT_EQ(added, hits.data() + 2);
    EXPECT_EQ(hits[1].bytes[55], 7u) << "hits already there stay";
    EXPECT_EQ(hits[4].bytes[0], 0u);
    // Shrinking below the current size drops the added hits too.
    XRRaycastSubsystem::SetHitCount(&hits, 1);
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_EQ(XRRaycastSubsystem::SetHitCount(nullptr, 1), nullptr);
    EXPECT_EQ(XRRaycastSubsystem::AddHits(nullptr, 1), nullptr);
}
