// The rules the aisle's gestures follow: what counts as a tap or a swipe in browse and
// hold mode (thresholds in units of dpi / referenceDpi pixels, so that one finger
// movement counts the same on every screen), the flips and snaps of the held box, the
// bounds of a drag along the shelves, the column a swipe aims at, the velocity of a
// tossed box and the voice line the toss plays.

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Screen.h"

namespace Game::Figures::Shop
{
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;

namespace
{
constexpr float kStillTapPixels = 0.001f;
constexpr float kStillTapSeconds = 0.8f;
constexpr float kTapUnits = 8.0f;
constexpr float kTapSeconds = 0.13f;
constexpr float kBrowseSwipeUnits = 50.0f;
constexpr float kBrowseSwipeSeconds = 0.3f;
constexpr float kBrowseUpUnits = 100.0f;
constexpr float kHoldSwipeUnits = 30.0f;
constexpr float kHoldSwipeSeconds = 0.4f;
constexpr float kHoldUpUnits = 90.0f;
constexpr float kHoldDownUnits = -70.0f;
constexpr float kOutsideTapUnits = 10.0f;
constexpr float kBottomBandUnits = 150.0f;
constexpr float kTossSpeed = 15.0f;
constexpr float kTossDepthSpeed = -10.0f;
constexpr float kShiftedDragExtra = 5.0f;
constexpr int32_t kTossesPerTutorialLine = 3;

float Length(Vector2 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// The least played line, raised by one; ties go to a later line on a coin toss when
// asked, else stay with the first.
std::string LeastPlayed(std::vector<std::pair<std::string, int32_t>>& counts, bool tiesByCoin)
{
    int32_t kept = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(counts.size()); ++i)
    {
        if (kept < 0 || counts[i].second < counts[kept].second)
            kept = i;
        else if (tiesByCoin && counts[i].second == counts[kept].second && NuvroEngine::Random::value() <= 0.5f)
            kept = i;
    }
    if (kept < 0)
        return std::string();
    ++counts[kept].second;
    return counts[kept].first;
}
} // namespace

float BlindBoxShelves::GestureUnits(float units) const
{
    return units * NuvroEngine::Screen::dpi() / referenceDpi;
}

bool BlindBoxShelves::IsBrowseTap(Vector2 delta, float seconds) const
{
    const float length = Length(delta);
    return (length < kStillTapPixels && seconds < kStillTapSeconds) || (length < GestureUnits(kTapUnits) && seconds < kTapSeconds);
}

BlindBoxShelves::Swipe BlindBoxShelves::BrowseSwipe(Vector2 delta, float seconds) const
{
    Swipe swipe;
    if (Length(delta) <= GestureUnits(kBrowseSwipeUnits) || seconds >= kBrowseSwipeSeconds)
        return swipe;
    swipe.right = delta.x > 0.0f;
    swipe.left = delta.x < 0.0f;
    swipe.up = delta.y > GestureUnits(kBrowseUpUnits);
    return swipe;
}

BlindBoxShelves::Swipe BlindBoxShelves::HoldSwipe(Vector2 delta, float seconds) const
{
    Swipe swipe;
    if (Length(delta) <= GestureUnits(kHoldSwipeUnits) || seconds >= kHoldSwipeSeconds)
        return swipe;
    swipe.up = delta.y > GestureUnits(kHoldUpUnits);
    swipe.down = delta.y < GestureUnits(kHoldDownUnits);
    if (!swipe.up && !swipe.down)
    {
        swipe.right = delta.x > 0.0f;
        swipe.left = delta.x < 0.0f;
    }
    return swipe;
}

bool BlindBoxShelves::IsHoldTapOnBox(Vector2 delta, float seconds) const
{
    return Length(delta) < GestureUnits(kTapUnits) && seconds < kTapSeconds;
}

bool BlindBoxShelves::IsHoldTapOutside(Vector2 delta, float pointerY) const
{
    // The band is given the other way round: fewer pixels on a denser screen.
    const float band = referenceDpi * kBottomBandUnits / NuvroEngine::Screen::dpi();
    return Length(delta) < GestureUnits(kOutsideTapUnits) && pointerY > band;
}

float BlindBoxShelves::FlipYaw(float fromYaw)
{
    return fromYaw <= 90.0f || fromYaw > 270.0f ? 180.0f : 0.0f;
}

float BlindBoxShelves::SnapYaw(float currentYaw)
{
    return currentYaw <= 90.0f || currentYaw > 270.0f ? 0.0f : 180.0f;
}

float BlindBoxShelves::DraggedRigX(float pressPointX, float currentPointX)
{
    const float spacing = layout->columnSpacing;
    float highest = spacing * static_cast<float>(columnCount) - spacing / 2.0f;
    if (Context()->ShopCode == 3)
        highest += kShiftedDragExtra;
    return std::clamp(rigXAtPress + (pressPointX - currentPointX), -spacing / 2.0f, highest);
}

int32_t BlindBoxShelves::SwipedColumn(bool right) const
{
    return right ? std::max(0, targetColumn - 1) : std::min(columnCount - 1, targetColumn + 1);
}

Vector3 BlindBoxShelves::TossVelocity(Vector2 delta, bool left)
{
    const float length = Length(delta);
    const Vector2 direction = length > 0.0f ? Vector2{delta.x / length, delta.y / length} : Vector2{0.0f, 0.0f};
    const float sideways = kTossSpeed * std::fabs(direction.x);
    return {left ? -sideways : sideways, kTossSpeed * direction.y, kTossDepthSpeed};
}

std::string BlindBoxShelves::TossVoiceLine(bool tutorialTossStep)
{
    if (!(NuvroEngine::Random::value() <= 0.5f || tutorialTossStep))
        return std::string();
    std::string line = LeastPlayed(tossLineCounts, true);
    if (tutorialTossStep && ++tossCounter > kTossesPerTutorialLine)
    {
        tossCounter = 0;
        line = LeastPlayed(tutorialTossLineCounts, false);
    }
    return line;
}
} // namespace Game::Figures::Shop
