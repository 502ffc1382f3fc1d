// The map's zone record and overlay root.

#include "Game/Map/MapZone.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Game/Map/MapOverlayRoot.h"
#include "Game/Map/MapTestSupport.h"

namespace
{
using Game::Map::MapOverlayRoot;
using Game::Map::MapZone;
using ScriptRuntime::Ref;

class MapZoneTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        // The registration is static, so one left by an earlier test would otherwise be visible
        // here.
        MapOverlayRoot::ResetStatics();
    }
    void TearDown() override
    {
        // Cleared while the made objects still exist; the base class destroys them afterwards.
        MapOverlayRoot::ResetStatics();
        MapSceneTest::TearDown();
    }
};

TEST_F(MapZoneTest, ADefaultZoneIsAWhiteBoxOfFiveAboutTheOriginWithNoId)
{
    Ref<MapZone> zone = ScriptRuntime::New<MapZone>();
    EXPECT_EQ(0, zone->ZoneId);
    EXPECT_FLOAT_EQ(1.0f, zone->GizmoColour.a);
    // The corners lie 5 apart on each axis, so the diagonal is sqrt(25 + 25 + 25), about 8.66.
    EXPECT_FLOAT_EQ(5.0f * std::sqrt(3.0f), zone->get_DiagonalLength());
    EXPECT_NEAR(8.66f, zone->get_DiagonalLength(), 0.01f);
    EXPECT_FLOAT_EQ(2.5f, zone->Box.max().y);
}

TEST_F(MapZoneTest, TheEndOfAnyOverlayRootClearsTheRegistrationEvenAfterANewerOneRegistered)
{
    Ref<MapOverlayRoot> older = Make("Older Overlay")->AddComponent<MapOverlayRoot>();
    EXPECT_EQ(older.Get(), MapOverlayRoot::Instance().Get());
    // The newer root takes over the registration as soon as its component is added, although the
    // older one still exists.
    Ref<MapOverlayRoot> newer = Make("Newer Overlay")->AddComponent<MapOverlayRoot>();
    EXPECT_EQ(newer.Get(), MapOverlayRoot::Instance().Get());

    // The older root is no longer the registered one, yet its end empties the registration, so the
    // living newer root is not found through Instance either. The immediate form of destruction
    // lets the next line check this without running a frame.
    NuvroEngine::Object::DestroyImmediate(older->gameObject().Get());
    EXPECT_EQ(nullptr, MapOverlayRoot::Instance().Get());
}
} // namespace
