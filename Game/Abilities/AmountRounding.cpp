#include "Game/Abilities/AmountRounding.h"

#include <cmath>
#include <string>

#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Abilities
{
namespace
{
constexpr const char* kNotFiniteAmountError = "An ability amount is not a finite number: ";

bool IsUsableAmount(float value)
{
    if (std::isfinite(value))
        return true;
    NuvroEngine::Debug::LogError(System::String::New(kNotFiniteAmountError + std::to_string(value)));
    return false;
}

// Beyond the int range an amount saturates, as the engine's own conversions do.
int32_t SaturatedAmount(float whole)
{
    if (whole >= 2147483648.0f)
        return INT32_MAX;
    if (whole < -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(whole);
}
} // namespace

int32_t NearestAmount(float value)
{
    return IsUsableAmount(value) ? SaturatedAmount(std::nearbyint(value)) : 0;
}

int32_t FloorAmount(float value)
{
    return IsUsableAmount(value) ? SaturatedAmount(std::floor(value)) : 0;
}
} // namespace Game::Abilities
