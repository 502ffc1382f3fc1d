/*
 * Evaluates a particle colour to packed RGBA bytes and manages the gradients behind it. Gradients
 * are created on demand by the GetOrCreate methods and released by FreeGradient, both through the
 * object's own memory label. Reset and SetState create what the chosen state needs, which
 * PrepareForEvaluation relies on, while Evaluate falls back to white. Constant colours are blended
 * as floats and then packed, whereas two gradients are packed first and blended as bytes.
 */
#include "Runtime/ParticleSystem/MinMaxGradient.h"

#include <cmath>
#include <new>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
uint32_t PackChannel(float c)
{
    // fmax/fmin take NaN to 0 before the conversion.
    float clamped = std::fmin(std::fmax(c, 0.0f), 1.0f);
    // At most 255.5 before truncation, so the result fits a byte and cannot spill into the next
    // channel in PackColor.
    return static_cast<uint32_t>(clamped * 255.0f + 0.5f);
}

// Returns a signed value so that differences such as b - a in the blend can be negative.
int32_t Byte(uint32_t packed, int i)
{
    return static_cast<int32_t>((packed >> (8 * i)) & 0xFFu);
}
}

uint32_t PackColor(const ColorRGBAf& color)
{
    return PackChannel(color.r) | (PackChannel(color.g) << 8) | (PackChannel(color.b) << 16) | (PackChannel(color.a) << 24);
}

uint32_t BlendPackedColors(uint32_t lo, uint32_t hi, float r)
{
    // The weight tops out at 255 while the blend divides by 256, so r = 1 can miss hi: from 10 to
    // 250, (240 * 255 + 128) >> 8 is 239, giving 249.
    int32_t w = static_cast<int32_t>(std::fmin(std::fmax(r, 0.0f), 1.0f) * 255.0f);
    uint32_t result = 0;
    for (int i = 0; i < 4; ++i)
    {
        int32_t a = Byte(lo, i);
        int32_t b = Byte(hi, i);
        int32_t v = a + (((b - a) * w + 128) >> 8);
        result |= (static_cast<uint32_t>(v) & 0xFFu) << (8 * i);
    }
    return result;
}

uint32_t MultiplyPackedColors(uint32_t x, uint32_t y)
{
    uint32_t result = 0;
    for (int i = 0; i < 4; ++i)
    {
        // Divides by 255 without a division: 200 * 128 + 128 = 25728, plus its high byte 100 is
        // 25828, and >> 8 gives 100. The largest input, 255 * 255, gives 255, so no byte
        // overflows.
        uint32_t u = static_cast<uint32_t>(Byte(x, i) * Byte(y, i)) + 128u;
        result |= ((u + (u >> 8)) >> 8) << (8 * i);
    }
    return result;
}

MinMaxGradient::MinMaxGradient(MemLabelId inLabel)
    : label(inLabel), minGradient(nullptr), maxGradient(nullptr), minColor(1, 1, 1, 1), maxColor(1, 1, 1, 1), minMaxState(kMMGColor)
{
    // Reset tests both gradient pointers, so the initializer list has to null them first.
    Reset(kMMGColor);
}

MinMaxGradient::MinMaxGradient(const MinMaxGradient& other)
    : label(other.label), minGradient(nullptr), maxGradient(nullptr), minColor(other.minColor), maxColor(other.maxColor),
      minMaxState(other.minMaxState)
{
    if (other.minGradient != nullptr)
        GetOrCreateMinGradient() = *other.minGradient;
    if (other.maxGradient != nullptr)
        GetOrCreateMaxGradient() = *other.maxGradient;
}

// The label is not copied: gradients already held were allocated under this object's label and
// must be freed under it. Existing gradients are overwritten in place.
MinMaxGradient& MinMaxGradient::operator=(const MinMaxGradient& other)
{
    if (this == &other)
        return *this;
    minColor = other.minColor;
    maxColor = other.maxColor;
    minMaxState = other.minMaxState;
    if (other.minGradient != nullptr)
        GetOrCreateMinGradient() = *other.minGradient;
    else
        FreeGradient(minGradient);
    if (other.maxGradient != nullptr)
        GetOrCreateMaxGradient() = *other.maxGradient;
    else
        FreeGradient(maxGradient);
    return *this;
}

MinMaxGradient::~MinMaxGradient()
{
    FreeGradient(minGradient);
    FreeGradient(maxGradient);
}

Gradient* MinMaxGradient::CreateGradient()
{
    // Placement new on labelled memory, so release needs the explicit destructor call and
    // FreeLabeled, not delete.
    return new (NUVRO_MALLOC_ALIGNED(label, sizeof(Gradient), 4)) Gradient();
}

// Takes the pointer by reference so that the member itself becomes null, letting a later
// GetOrCreate call allocate again.
void MinMaxGradient::FreeGradient(Gradient*& gradient)
{
    if (gradient == nullptr)
        return;
    gradient->~Gradient();
    FreeLabeled(gradient, label);
    gradient = nullptr;
}

Gradient& MinMaxGradient::GetOrCreateMaxGradient()
{
    if (maxGradient == nullptr)
        maxGradient = CreateGradient();
    return *maxGradient;
}

Gradient& MinMaxGradient::GetOrCreateMinGradient()
{
    if (minGradient == nullptr)
        minGradient = CreateGradient();
    return *minGradient;
}

void MinMaxGradient::Reset(MinMaxGradientState state)
{
    minColor = ColorRGBAf(1, 1, 1, 1);
    maxColor = ColorRGBAf(1, 1, 1, 1);
    if (minGradient != nullptr)
        *minGradient = Gradient();
    if (maxGradient != nullptr)
        *maxGradient = Gradient();
    SetState(state);
}

// Gradients the new state does not use are kept, so switching back finds their keys unchanged.
void MinMaxGradient::SetState(MinMaxGradientState state)
{
    minMaxState = state;
    if (state == kMMGGradient || state == kMMGTwoGradients || state == kMMGRandomColor)
        GetOrCreateMaxGradient();
    if (state == kMMGTwoGradients)
        GetOrCreateMinGradient();
}

// Dereferences without a check: the gradients of the current state must exist already.
void MinMaxGradient::PrepareForEvaluation(OptimizedGradient tables[2]) const
{
    switch (minMaxState)
    {
        case kMMGGradient:
        case kMMGRandomColor:
            tables[0].Init(*maxGradient);
            break;
        case kMMGTwoGradients:
            tables[0].Init(*maxGradient);
            tables[1].Init(*minGradient);
            break;
        default:
            break;
    }
}

uint32_t MinMaxGradient::Evaluate(float t, float r) const
{
    // A gradient mode without its gradient (never created by the setters) reads as white.
    static const Gradient kWhite;
    const Gradient& hi = maxGradient != nullptr ? *maxGradient : kWhite;
    switch (minMaxState)
    {
        case kMMGColor:
            return PackColor(maxColor);
        case kMMGGradient:
            return PackColor(hi.Evaluate(t));
        case kMMGTwoColors:
            return PackColor(minColor + (maxColor - minColor) * r);
        case kMMGTwoGradients:
        {
            const Gradient& lo = minGradient != nullptr ? *minGradient : kWhite;
            return BlendPackedColors(PackColor(lo.Evaluate(t)), PackColor(hi.Evaluate(t)), r);
        }
        default:
            // Random colour ignores t. State values outside the enum, which a stream read can
            // store, land here too.
            return PackColor(hi.Evaluate(r));
    }
}
