#pragma once
// Turns the first touch on the screen into one swipe per gesture. The movements of the
// last `sampleWindow` seconds (unscaled) before the finger lifts make up the swipe; it is
// raised when they cover at least `minSwipeInches` and the touch lasted under two seconds
// of game time. Screens that own the touch input for a while switch the detector off;
// a disabled detector neither tracks nor raises, and a touch that began while it was off
// raises nothing when it ends. The scene's detector is the last that woke up. It updates
// before the behaviours of the default order (the UI's touch handling among them), so a
// listener hears of a swipe before the release that ends its touch.

#include "Game/Core/Helpers/ScriptEvent.h"
#include "Game/FrontEnd/Input/SwipeData.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::FrontEnd
{
class SwipeDetector : public NuvroEngine::NovaBehaviour
{
public:
    using SwipeHandler = Game::Core::ScriptEvent<SwipeData>::Handler;
    template<typename T>
    using List = System::Collections::Generic::List<T>;

    // A touch of this much game time or more is a hold, not a swipe.
    static constexpr float kLongestSwipeSeconds = 2.0f;
    // The detector's place in the frame's updates: before every behaviour of the default
    // order, so that a swipe is raised before the release that ends its touch is handled.
    static constexpr int32_t kExecutionOrder = -100;

    static ScriptRuntime::Ref<SwipeDetector> Instance();
    static void set_Instance(const ScriptRuntime::Ref<SwipeDetector>& detector);
    static void ResetStatics();

    void ctor();
    void Awake();
    void OnDestroy();
    void OnDisable();
    void Update();

    void add_Swiped(const SwipeHandler& handler) { m_Swiped.Add(handler); }
    void remove_Swiped(const SwipeHandler& handler) { m_Swiped.Remove(handler); }
    size_t SwipedListenerCount() const { return m_Swiped.Count(); }

    float sampleWindow;
    float minSwipeInches;
    NuvroEngine::Vector3 previousPosition;
    NuvroEngine::Vector3 currentPosition;
    NuvroEngine::Vector3 frameDelta;
    bool tracking;
    ScriptRuntime::Ref<List<NuvroEngine::Vector3>> deltas;
    ScriptRuntime::Ref<List<float>> sampleTimes;
    SwipeData current;
    float touchStartTime;

    Game::Core::ScriptEvent<SwipeData> m_Swiped;

private:
    void Release();
};
} // namespace Game::FrontEnd
