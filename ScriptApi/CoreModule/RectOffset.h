#pragma once
// Left, right, top and bottom edge offsets in a native block of four int32 values. An
// offset made by its constructor owns its block and frees it when it dies; one a GUI
// style hands out views the style's block and never frees it.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class RectOffset : public ScriptRuntime::Object
{
public:
    void ctor();
    void ctor(int32_t left, int32_t right, int32_t top, int32_t bottom);
    // A view of a block that belongs to the style.
    void ctor(Ref<ScriptRuntime::Object> sourceStyle, intptr_t source);
    ~RectOffset() override;

    // Every accessor raises ArgumentNullException "_nuvro_self" once the block is gone.
    int32_t left();
    void set_left(int32_t value);
    int32_t right();
    void set_right(int32_t value);
    int32_t top();
    void set_top(int32_t value);
    int32_t bottom();
    void set_bottom(int32_t value);
    int32_t horizontal();
    int32_t vertical();
    // The rectangle shrunk by the offsets.
    Rect Remove(Rect rect);
    // Frees an owned block once; later calls do nothing.
    void Destroy();
    Ref<System::String> ToString();

    intptr_t m_Ptr;
    Ref<ScriptRuntime::Object> m_SourceStyle;
    // Kept beside the style reference, which is already cleared when the object dies.
    bool m_OwnsBlock;
};
} // namespace NuvroEngine
