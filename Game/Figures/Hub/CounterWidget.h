#pragma once
// A number the head-up display shows on a counter: setting it stores the number and
// refreshes the display. The display's look is the subclass's; the base form shows
// nothing.

#include <cstdint>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class CounterWidget : public NuvroEngine::NovaBehaviour
{
public:
    void SetValue(int32_t value)
    {
        Value = value;
        Refresh();
    }
    int32_t get_Value() const { return Value; }
    virtual void Refresh() {}

    int32_t Value;
};
} // namespace Game::Collection
