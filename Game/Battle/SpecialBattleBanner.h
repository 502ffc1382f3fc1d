#pragma once
// The banner of a special battle on the preparation screen: its slide moves it from its
// stored position 200 units along x (a world move) with back-in easing.

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class SpecialBattleBanner : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kSlideDistance = 200.0f;
    static constexpr float kSlideSeconds = 0.45f;
    // Penner's order: 26 back in.
    static constexpr int kSlideEase = 26;

    void SlideIn();

    // Where the slide starts (the banner's world position in the scene).
    NuvroEngine::Vector3 StoredPosition;
};
} // namespace Game::Battle
