#include "Game/Abilities/AmountRounding.h"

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
} // namespace Game::Abilities
