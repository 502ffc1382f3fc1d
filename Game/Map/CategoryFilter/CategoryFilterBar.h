#pragma once
// The bar of category buttons that filters figure lists by category (a figure type, 0-5).
// It holds the chosen category, 4 until one is chosen, and raises ValueChanged with the new
// one each time the choice changes.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class CategoryFilterBar : public NuvroEngine::NovaBehaviour
{
public:
    using ValueHandler = ScriptRuntime::Event<int32_t>::Handler;

    static constexpr int32_t kInitialCategory = 4;

    void ctor() { Value = kInitialCategory; }

    // Takes a different category and announces it; the same one does nothing.
    void SetValue(int32_t category);
    int32_t get_Value() const { return Value; }
    void add_ValueChanged(const ValueHandler& handler) { ValueChanged.Add(handler); }
    void remove_ValueChanged(const ValueHandler& handler) { ValueChanged.Remove(handler); }

    int32_t Value;
    ScriptRuntime::Event<int32_t> ValueChanged;
};
} // namespace Game::Map
