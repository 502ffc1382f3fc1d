#pragma once
// A pooled trail along a finger or along a finished swipe, shown only while the game's
// settings ask for touch trails. Following a finger, it sits under the finger each frame;
// once the finger lifts it waits out the trail's time and goes back to the pool, ready to
// follow again.

#include <cstdint>

#include "Game/FrontEnd/Input/SwipeData.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game::FrontEnd
{
class SwipeTrail : public NuvroEngine::NovaBehaviour
{
public:
    void ctor();
    void Update();

    // The finger to follow; -1 for none.
    void SetFinger(int32_t fingerId) { m_FingerId = fingerId; }
    int32_t FingerId() const { return m_FingerId; }
    bool Following() const { return m_Following; }
    // Draws the finished swipe: from its start to its end over the trail's time, easing out.
    void ShowSwipe(SwipeData swipe);

    ScriptRuntime::Ref<NuvroEngine::TrailRenderer> m_Trail;
    bool m_Following;
    int32_t m_FingerId;

private:
    float TrailTime() const;
    ScriptRuntime::IEnumerator ReturnAfterTrail();
};
} // namespace Game::FrontEnd
