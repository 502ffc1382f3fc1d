// The facing of a map object: turned as its target each late update, kept without one.

#include "Game/Map/MapFacing.h"

#include <gtest/gtest.h>

#include "Game/Map/MapTestSupport.h"

namespace
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class MapFacingTest : public Game::Map::MapSceneTest
{
};

TEST_F(MapFacingTest, AnObjectTurnsAsItsTargetAfterTheTargetHasMoved)
{
    Ref<NuvroEngine::GameObject> rig = Make("Camera rig");
    Ref<Game::Map::MapFacing> facing = Make("Model")->AddComponent<Game::Map::MapFacing>();
    // Starts from a turn other than zero, so that a reset of the rotation would show up as 0
    // instead of 10.
    facing->transform()->set_eulerAngles(Vector3{0.0f, 10.0f, 0.0f});
    m_Loop.Frame();
    EXPECT_NEAR(10.0f, facing->transform()->eulerAngles().y, 1e-3f) << "no target: the rotation stays";

    facing->set_Target(rig->transform());
    // Turned after the facing got its target and before the frame, so one frame must be enough to
    // carry the turn over.
    rig->transform()->set_eulerAngles(Vector3{30.0f, 45.0f, 0.0f});
    m_Loop.Frame();
    EXPECT_NEAR(30.0f, facing->transform()->eulerAngles().x, 1e-3f);
    EXPECT_NEAR(45.0f, facing->transform()->eulerAngles().y, 1e-3f);
    // The facing still holds its reference here, so the next frame runs with a set but dead
    // target.
    NuvroEngine::Object::DestroyImmediate(rig.Get());
    m_Loop.Frame();
    EXPECT_NEAR(45.0f, facing->transform()->eulerAngles().y, 1e-3f) << "a target gone leaves the last rotation";
}
} // namespace
