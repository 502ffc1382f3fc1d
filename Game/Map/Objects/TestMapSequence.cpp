/*
 * Stands in for a real map sequence in tests: the body stamps its start, may redirect the camera
 * and waits a set time, and the finish hook stamps the end, so a test can compare the two lists.
 */
#include "Game/Map/Objects/TestMapSequence.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Map
{
ScriptRuntime::IEnumerator TestMapSequence::PlayBody()
{
    bodyStarts.push_back(NuvroEngine::Time::time());
    // Without both a target and a camera follow, the body only waits.
    if (followDuringBody != nullptr && CameraFollow != nullptr)
    {
        CameraFollow->set_Target(followDuringBody);
        CameraFollow->FollowSpeed = 40.0f;
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(bodySeconds);
}

void TestMapSequence::OnSequenceFinished()
{
    finishes.push_back(NuvroEngine::Time::time());
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::TestMapSequence, Game::Map::MapSequence, "ScriptLoop.Tests.dll", "Game.Map.Tests", "TestMapSequence")
{
    c.Field("followDuringBody", &Game::Map::TestMapSequence::followDuringBody);
    c.Method("PlayBody", &Game::Map::TestMapSequence::PlayBody);
}
