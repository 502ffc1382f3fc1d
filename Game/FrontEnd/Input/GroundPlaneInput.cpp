/*
 * Reads touches from the engine and gives neutral ground answers, with a static instance serving
 * whenever no other input is installed. TouchIs and TouchPosition go through the virtual
 * TouchCount and GetTouch, so an installed subclass changes their results without overriding them.
 */
#include "Game/FrontEnd/Input/GroundPlaneInput.h"

namespace Game::FrontEnd
{
namespace
{
GroundPlaneInput s_EngineGroundInput;
GroundPlaneInput* s_InstalledGroundInput = nullptr;
} // namespace

int32_t GroundPlaneInput::TouchCount() const
{
    return NuvroEngine::Input::touchCount();
}

NuvroEngine::Touch GroundPlaneInput::GetTouch(int32_t index) const
{
    return NuvroEngine::Input::GetTouch(index);
}

NuvroEngine::Vector3 GroundPlaneInput::ScreenToGround(NuvroEngine::Vector3) const
{
    return NuvroEngine::Vector3{0.0f, 0.0f, 0.0f};
}

float GroundPlaneInput::GroundCameraRoll() const
{
    return 0.0f;
}

bool GroundPlaneInput::TouchIs(int32_t index, NuvroEngine::TouchPhase phase, NuvroEngine::TouchPhase orPhase) const
{
    // GetTouch requires an index below the count: with one touch, index 0 passes, while 1 and -1
    // return false before the read.
    if (index < 0 || index >= TouchCount())
        return false;
    const NuvroEngine::TouchPhase current = GetTouch(index).phase();
    return current == phase || current == orPhase;
}

NuvroEngine::Vector3 GroundPlaneInput::TouchPosition(int32_t index) const
{
    if (index < 0 || index >= TouchCount())
        return NuvroEngine::Vector3{0.0f, 0.0f, 0.0f};
    const NuvroEngine::Vector2 position = GetTouch(index).position();
    return NuvroEngine::Vector3{position.x, position.y, 0.0f};
}

GroundPlaneInput& GroundPlaneInput::Installed()
{
    return s_InstalledGroundInput != nullptr ? *s_InstalledGroundInput : s_EngineGroundInput;
}

void GroundPlaneInput::Install(GroundPlaneInput* input)
{
    // Keeps only the pointer, so the input must stay alive while installed; null brings the
    // engine's back.
    s_InstalledGroundInput = input;
}
} // namespace Game::FrontEnd
