#include "Game/FrontEnd/Input/SwipeDetector.h"

#include <cmath>

#include "Game/FrontEnd/Input/GroundPlaneInput.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/ComponentAttributes.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::FrontEnd
{
using NuvroEngine::TouchPhase;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
ScriptRuntime::RunObject<SwipeDetector> s_SwipeDetectorInstance;

Vector3 TurnedAboutZ(Vector3 value, float degrees)
{
    // The ground camera is most often upright: no turn to make.
    if (degrees == 0.0f)
        return value;
    const float radians = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return Vector3{value.x * c - value.y * s, value.x * s + value.y * c, value.z};
}
} // namespace

Ref<SwipeDetector> SwipeDetector::Instance()
{
    return Ref<SwipeDetector>(s_SwipeDetectorInstance.Get());
}

void SwipeDetector::set_Instance(const Ref<SwipeDetector>& detector)
{
    s_SwipeDetectorInstance.Set(detector);
}

void SwipeDetector::ResetStatics()
{
    s_SwipeDetectorInstance.Clear();
}

void SwipeDetector::ctor()
{
    sampleWindow = 0.2f;
    minSwipeInches = 0.3f;
    tracking = false;
    deltas = ScriptRuntime::New<List<Vector3>>();
    sampleTimes = ScriptRuntime::New<List<float>>();
}

void SwipeDetector::Awake()
{
    s_SwipeDetectorInstance.Set(Ref<SwipeDetector>(this));
    current = SwipeData{};
}

void SwipeDetector::OnDestroy()
{
    s_SwipeDetectorInstance.Clear();
    m_Swiped.Clear();
}

void SwipeDetector::OnDisable()
{
    // The frames of a gesture under way are not seen while the detector is off: its
    // samples must not make a swipe of whatever touch ends next.
    tracking = false;
}

void SwipeDetector::Update()
{
    const GroundPlaneInput& input = GroundPlaneInput::Installed();
    // The frame's first touch is read once, for its position and its phase.
    const bool touched = input.TouchCount() > 0;
    const NuvroEngine::Touch touch = touched ? input.GetTouch(0) : NuvroEngine::Touch{};
    const TouchPhase phase = touch.phase();
    previousPosition = currentPosition;
    currentPosition = touched ? Vector3{touch.position().x, touch.position().y, 0.0f} : Vector3{0.0f, 0.0f, 0.0f};
    if (!touched)
        return;
    if (phase == TouchPhase::Began)
    {
        current.startScreen = currentPosition;
        frameDelta = Vector3{0.0f, 0.0f, 0.0f};
        tracking = true;
        deltas->Clear();
        sampleTimes->Clear();
        touchStartTime = NuvroEngine::Time::time();
    }
    else if (phase == TouchPhase::Moved || phase == TouchPhase::Stationary)
    {
        if (!tracking)
            return;
        frameDelta = currentPosition - previousPosition;
        frameDelta.z = 0.0f;
        deltas->Add(frameDelta);
        sampleTimes->Add(NuvroEngine::Time::unscaledTime());
    }
    else if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled)
    {
        current.endScreen = currentPosition;
        // A touch whose start was not seen has no samples of its own.
        if (tracking)
            Release();
    }
}

void SwipeDetector::Release()
{
    const GroundPlaneInput& input = GroundPlaneInput::Installed();
    const float now = NuvroEngine::Time::unscaledTime();
    deltas->Add(currentPosition - previousPosition);
    sampleTimes->Add(now);

    const float oldest = now - sampleWindow;
    // Each movement has its time at the same index: the two lists grow and clear
    // together, so one check of their counts stands for one on every sample.
    const int32_t samples = deltas->Count();
    if (sampleTimes->Count() != samples)
        ScriptRuntime::RaiseArgumentOutOfRange("index");
    const Vector3* movement = deltas->begin();
    const float* times = sampleTimes->begin();
    Vector3 sum{0.0f, 0.0f, 0.0f};
    int32_t count = 0;
    for (int32_t i = samples - 1; i >= 0 && !(times[i] < oldest); --i)
    {
        sum = sum + movement[i];
        ++count;
    }
    // The mean movement points the sum's way: one root gives both its direction and the
    // length, the mean's length deciding (as a normalisation of the mean would) whether the
    // movement has a direction at all.
    const float length = sum.magnitude();
    current.direction = length / static_cast<float>(count) > NuvroEngine::VectorLimits::kNormalizeThreshold ? sum / length : Vector3{0.0f, 0.0f, 0.0f};
    current.lengthPixels = length;
    current.lengthInches = current.lengthPixels / NuvroEngine::Screen::dpi();
    current.startGround = input.ScreenToGround(current.startScreen);
    current.endGround = input.ScreenToGround(current.endScreen);
    current.worldDirection = TurnedAboutZ(current.direction, input.GroundCameraRoll());
    tracking = false;

    if (current.lengthInches >= minSwipeInches && NuvroEngine::Time::time() - touchStartTime < kLongestSwipeSeconds)
        m_Swiped.Invoke(current);
}
} // namespace Game::FrontEnd

namespace
{
void TraverseSwipeDetector(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::FrontEnd::SwipeDetector*>(object)->m_Swiped.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::FrontEnd::SwipeDetector, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "SwipeDetector")
{
    using Game::FrontEnd::SwipeDetector;
    // Runs before the other behaviours' updates, the UI's touch handling among them, so that
    // a swipe reaches its listeners before the release that ends its touch.
    c.CustomAttribute<NuvroEngine::DefaultExecutionOrder>(SwipeDetector::kExecutionOrder);
    c.Traverse(&TraverseSwipeDetector);
    c.Field("sampleWindow", &SwipeDetector::sampleWindow);
    c.Field("minSwipeInches", &SwipeDetector::minSwipeInches);
    c.Field("previousPosition", &SwipeDetector::previousPosition);
    c.Field("currentPosition", &SwipeDetector::currentPosition);
    c.Field("frameDelta", &SwipeDetector::frameDelta);
    c.Field("tracking", &SwipeDetector::tracking);
    c.Field("deltas", &SwipeDetector::deltas);
    c.Field("sampleTimes", &SwipeDetector::sampleTimes);
    c.Field("current", &SwipeDetector::current);
    c.Field("touchStartTime", &SwipeDetector::touchStartTime);
    c.Method("ctor", &SwipeDetector::ctor);
    c.Method("Awake", &SwipeDetector::Awake);
    c.Method("OnDestroy", &SwipeDetector::OnDestroy);
    c.Method("OnDisable", &SwipeDetector::OnDisable);
    c.Method("Update", &SwipeDetector::Update);
    c.Method("add_Swiped", &SwipeDetector::add_Swiped);
    c.Method("remove_Swiped", &SwipeDetector::remove_Swiped);
    c.Method("get_Instance", &SwipeDetector::Instance);
    c.Method("set_Instance", &SwipeDetector::set_Instance);
}
