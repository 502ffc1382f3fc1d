/*
 * Sorts out the amounts that fail the header's range test: EdgeAmount saturates finite ones by
 * sign and passes a NaN or an infinity to RefusedAmount.
 */
#include "Game/Abilities/AmountRounding.h"

#include <cmath>
#include <string>

#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Abilities
{
namespace
{
constexpr const char* kNotFiniteAmountError = "An ability amount is not a finite number: ";
} // namespace

int32_t RefusedAmount(float value)
{
    NuvroEngine::Debug::LogError(System::String::New(kNotFiniteAmountError + std::to_string(value)));
    return 0;
}

int32_t EdgeAmount(float value)
{
    if (!std::isfinite(value))
        return RefusedAmount(value);
    // So 3e9 gives INT32_MAX.
    return value > 0.0f ? INT32_MAX : INT32_MIN;
}
} // namespace Game::Abilities
