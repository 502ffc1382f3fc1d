/*
 * Turns unsorted colour and alpha keys into sorted 16-bit times and evaluates them one time, four
 * times or as a baked table. The setters quantize, sort and pad the keys; evaluation relies on
 * that order and does no sorting itself. Colour and alpha run through separate searches over their
 * own times, then meet in one result colour. The four-lane path repeats the arithmetic of the
 * single path, so a change to one formula has to be made in both. OptimizedGradient::Init merges
 * both time lists, samples the gradient there and stores reciprocal step lengths.
 */
#include "Runtime/Math/Gradient.h"

#include <cmath>
#include <utility>

#include "Runtime/Math/FloatEstimates.h"
#include "Runtime/Math/FloatMinMax.h"

namespace
{
// Largest uint16_t value, so time 1 maps to 65535 and evaluation can compare in stored units
// without dividing key times.
constexpr float kStoredTimeScale = 65535.0f;

// Stable exchange sort by time: a swapped pair steps back one place so that the key
// keeps sinking; equal times never swap.
void SortKeys(ColorRGBAf* keys, uint16_t* times, int n, bool alpha)
{
    // Compares neighbours j and j + 1 and reports whether they were swapped. Only the channels
    // belonging to the sorted set move, because the other set shares the same m_Keys entries but
    // has its own order.
    auto swapIfGreater = [&](int j) {
        if (!(times[j + 1] < times[j]))
            return false;
        std::swap(times[j], times[j + 1]);
        if (alpha)
        {
            std::swap(keys[j].a, keys[j + 1].a);
        }
        else
        {
            std::swap(keys[j].r, keys[j + 1].r);
            std::swap(keys[j].g, keys[j + 1].g);
            std::swap(keys[j].b, keys[j + 1].b);
        }
        return true;
    };
    // The loop below reads times[1] before it checks the end, so lists of zero or one key must
    // leave here.
    if (n < 2)
        return;
    int j = 0;
    for (;;)
    {
        // Stepping back by 2 and then forward by 1 lands on the previous pair. After a swap at j =
        // 1, j goes to -1 and then to 0; a swap at j = 0 has no earlier pair and simply moves on.
        if (swapIfGreater(j) && j > 0)
            j -= 2;
        if (j + 2 >= n)
            break;
        j += 1;
    }
}

// Index of the segment end for u within [times[0], times[n - 1]].
int FindSegmentEnd(const uint16_t* times, int n, float u)
{
    // Starting at 1 keeps entry j - 1 valid for the caller, so n must be at least 2. Times 0,
    // 32768, 65535 with u = 40000 give 2; a u equal to 32768 still gives 1, the segment that ends
    // there.
    int j = 1;
    while (j < n - 1 && !(static_cast<float>(times[j]) >= u))
        ++j;
    return j;
}

// Converts a 0..1 time to stored units and holds it between the first and last key, which makes
// the gradient constant outside its keys. The result stays a float, so times between two stored
// steps still blend smoothly. Needs at least one key, and sorted times.
float ClampToKeys(float t, const uint16_t* times, int n)
{
    float u = t * kStoredTimeScale;
    // A NaN time goes to the first key.
    return ClampFloat(u, static_cast<float>(times[0]), static_cast<float>(times[n - 1]));
}

// Linear mix: f = 0 gives a, and f = 0.25 between 1 and 0 gives 0.75. Callers keep f within 0..1.
float Blend(float a, float b, float f)
{
    return a + (b - a) * f;
}
}

// Entries 2 to 7 are zeroed too, so the whole key and time arrays have defined values although
// just two keys are in use.
Gradient::Gradient()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        bool used = i < 2;
        m_Keys[i] = used ? ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f) : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        m_ColorTimes[i] = i == 1 ? 65535 : 0;
        m_AlphaTimes[i] = i == 1 ? 65535 : 0;
    }
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
    m_Mode = kGradientModeBlend;
}

// Adding 0.5 before the truncating cast rounds to nearest: 0.5 * 65535 + 0.5 = 32768. For time 1
// the sum is 65535.5, which truncates to 65535 and still fits uint16_t.
uint16_t Gradient::TimeToStored(float time)
{
    float clamped = ClampFloat(time, 0.0f, 1.0f); // NaN becomes 0
    return static_cast<uint16_t>(static_cast<int>(clamped * kStoredTimeScale + 0.5f));
}

// The alpha in keys[i].color is ignored; m_Keys[i].a belongs to SetAlphaKeys. The cut to eight
// happens before sorting, so it is the first eight given that survive, not the earliest eight in
// time. A negative count acts as 0.
void Gradient::SetColorKeys(const GradientColorKey* keys, int count)
{
    int n = count < 0 ? 0 : (count > kMaxKeys ? kMaxKeys : count);
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].r = keys[i].color.r;
        m_Keys[i].g = keys[i].color.g;
        m_Keys[i].b = keys[i].color.b;
        m_ColorTimes[i] = TimeToStored(keys[i].time);
    }
    // The count must be stored before ValidateColorKeys, which decides from it whether to pad.
    m_NumColorKeys = static_cast<uint8_t>(n);
    SortKeys(m_Keys, m_ColorTimes, n, false);
    if (n < 2)
        ValidateColorKeys();
}

// Counterpart of SetColorKeys for the alpha channel: it writes just the a values and m_AlphaTimes,
// so the two setters can be called in either order.
void Gradient::SetAlphaKeys(const GradientAlphaKey* keys, int count)
{
    int n = count < 0 ? 0 : (count > kMaxKeys ? kMaxKeys : count);
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].a = keys[i].alpha;
        m_AlphaTimes[i] = TimeToStored(keys[i].time);
    }
    m_NumAlphaKeys = static_cast<uint8_t>(n);
    SortKeys(m_Keys, m_AlphaTimes, n, true);
    if (n < 2)
        ValidateAlphaKeys();
}

// Spreads entry 0 over the full range, giving a constant colour; the single key's own time is
// dropped. With a count of 0 the colour still held in entry 0 is the one that gets spread. Two or
// more keys are left untouched.
void Gradient::ValidateColorKeys()
{
    if (m_NumColorKeys >= 2)
        return;
    m_NumColorKeys = 2;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = 65535;
}

void Gradient::ValidateAlphaKeys()
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = 65535;
}

// Every mode value other than blend is evaluated as steps.
ColorRGBAf Gradient::Evaluate(float t) const
{
    return EvaluateInMode(*this, t, m_Mode != kGradientModeBlend);
}

namespace
{
// Four lanes walk one key list together. The walk starts at the first key that places at
// least one lane (for a blend the first segment end, for steps the first key) and, key by
// key, every lane not yet placed takes that key's value; a lane is placed once its time
// lies at or below the key's. The walk stops as soon as all four lanes are placed, which
// gives each lane the key the one-time search finds.
template<typename TakeKey>
void WalkKeys4(const uint16_t* times, int count, const float u[4], int firstKey, TakeKey takeKey)
{
    // Same test as the one-time search: a lane equal to the key's time belongs to that key.
    auto placesLane = [&](int key, int lane) { return static_cast<float>(times[key]) >= u[lane]; };
    int key = firstKey;
    // Skipping ahead is harmless to the result because a key that places no lane would have its
    // values overwritten by a later one. The bound count - 1 leaves the last key for the loop
    // below.
    while (key < count - 1 && !(placesLane(key, 0) || placesLane(key, 1) || placesLane(key, 2) || placesLane(key, 3)))
        ++key;
    bool placed[4] = {false, false, false, false};
    int unplaced = 4;
    // For a lane not yet placed, takeKey writes a provisional value that the next key replaces.
    // The last key places whatever is left, so no lane ends without a value.
    for (; key < count && unplaced > 0; ++key)
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            if (placed[lane])
                continue;
            takeKey(lane, key);
            if (key == count - 1 || placesLane(key, lane))
            {
                placed[lane] = true;
                --unplaced;
            }
        }
    }
}

void EvaluateInMode4(const Gradient& gradient, const float t[4], bool fixed, ColorRGBAf out[4])
{
    const ColorRGBAf* keys = gradient.m_Keys;
    // White is the fallback for a channel set with fewer than two keys, as in EvaluateInMode.
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // The count fields are public bytes that can hold up to 255; the cap keeps the walk inside the
    // eight-entry arrays.
    int colorCount = gradient.m_NumColorKeys > Gradient::kMaxKeys ? Gradient::kMaxKeys : gradient.m_NumColorKeys;
    int alphaCount = gradient.m_NumAlphaKeys > Gradient::kMaxKeys ? Gradient::kMaxKeys : gradient.m_NumAlphaKeys;

    if (colorCount >= 2)
    {
        const uint16_t* times = gradient.m_ColorTimes;
        float u[4];
        for (int lane = 0; lane < 4; ++lane)
            u[lane] = ClampToKeys(t[lane], times, colorCount);
        if (fixed)
        {
            // Steps may land on the first key, so the walk starts at 0; the blend walk starts at 1
            // because it reads key - 1.
            WalkKeys4(times, colorCount, u, 0, [&](int lane, int key) {
                out[lane].r = keys[key].r;
                out[lane].g = keys[key].g;
                out[lane].b = keys[key].b;
            });
        }
        else
        {
            WalkKeys4(times, colorCount, u, 1, [&](int lane, int key) {
                float start = times[key - 1];
                // While a lane is still short of its segment, its fraction exceeds 1 and is held
                // at 1 until a later key overwrites it. The 1e-6 floor avoids 0 / 0 when the first
                // two keys share a time: a lane clamped to that time gets fraction 0 and so the
                // first key's colour.
                float f = MinFloat((u[lane] - start) / MaxFloat(static_cast<float>(times[key]) - start, 1e-6f), 1.0f);
                out[lane].r = Blend(keys[key - 1].r, keys[key].r, f);
                out[lane].g = Blend(keys[key - 1].g, keys[key].g, f);
                out[lane].b = Blend(keys[key - 1].b, keys[key].b, f);
            });
        }
    }
    if (alphaCount >= 2)
    {
        const uint16_t* times = gradient.m_AlphaTimes;
        float u[4];
        for (int lane = 0; lane < 4; ++lane)
            u[lane] = ClampToKeys(t[lane], times, alphaCount);
        if (fixed)
        {
            WalkKeys4(times, alphaCount, u, 0, [&](int lane, int key) { out[lane].a = keys[key].a; });
        }
        else
        {
            WalkKeys4(times, alphaCount, u, 1, [&](int lane, int key) {
                float start = times[key - 1];
                float f = MinFloat((u[lane] - start) / MaxFloat(static_cast<float>(times[key]) - start, 1e-6f), 1.0f);
                out[lane].a = Blend(keys[key - 1].a, keys[key].a, f);
            });
        }
    }
}
} // namespace

// Passes the mode explicitly, so gradient.m_Mode is not consulted here or in EvaluateFixed4.
void Gradient::EvaluateBlend4(const Gradient& gradient, const float times[4], ColorRGBAf out[4])
{
    EvaluateInMode4(gradient, times, false, out);
}

void Gradient::EvaluateFixed4(const Gradient& gradient, const float times[4], ColorRGBAf out[4])
{
    EvaluateInMode4(gradient, times, true, out);
}

ColorRGBAf Gradient::EvaluateInMode(const Gradient& gradient, float t, bool fixed)
{
    const ColorRGBAf* keys = gradient.m_Keys;
    const uint16_t* colorTimes = gradient.m_ColorTimes;
    const uint16_t* alphaTimes = gradient.m_AlphaTimes;
    ColorRGBAf result(1.0f, 1.0f, 1.0f, 1.0f);
    int colorCount = gradient.m_NumColorKeys > kMaxKeys ? kMaxKeys : gradient.m_NumColorKeys;
    int alphaCount = gradient.m_NumAlphaKeys > kMaxKeys ? kMaxKeys : gradient.m_NumAlphaKeys;

    if (colorCount >= 2)
    {
        float u = ClampToKeys(t, colorTimes, colorCount);
        if (fixed)
        {
            int j = 0;
            // Finds the first key at or after u, so a step's colour holds from just past the
            // previous key up to and including its own time. With keys at 0, 32768 and 65535, u =
            // 19660.5 takes key 1.
            while (j < colorCount - 1 && !(static_cast<float>(colorTimes[j]) >= u))
                ++j;
            result.r = keys[j].r;
            result.g = keys[j].g;
            result.b = keys[j].b;
        }
        else
        {
            int j = FindSegmentEnd(colorTimes, colorCount, u);
            float start = colorTimes[j - 1];
            float f = MinFloat((u - start) / MaxFloat(static_cast<float>(colorTimes[j]) - start, 1e-6f), 1.0f);
            result.r = Blend(keys[j - 1].r, keys[j].r, f);
            result.g = Blend(keys[j - 1].g, keys[j].g, f);
            result.b = Blend(keys[j - 1].b, keys[j].b, f);
        }
    }
    if (alphaCount >= 2)
    {
        float u = ClampToKeys(t, alphaTimes, alphaCount);
        if (fixed)
        {
            int j = 0;
            while (j < alphaCount - 1 && !(static_cast<float>(alphaTimes[j]) >= u))
                ++j;
            result.a = keys[j].a;
        }
        else
        {
            int j = FindSegmentEnd(alphaTimes, alphaCount, u);
            float start = alphaTimes[j - 1];
            float f = MinFloat((u - start) / MaxFloat(static_cast<float>(alphaTimes[j]) - start, 1e-6f), 1.0f);
            result.a = Blend(keys[j - 1].a, keys[j].a, f);
        }
    }
    return result;
}

// Goes through Evaluate, so unlike the two float versions this one follows the gradient's own
// mode.
void Gradient::Evaluate32x4(const Gradient& gradient, const float times[4], ColorRGBA32 out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = ColorRGBA32::FromColorRGBAf(gradient.Evaluate(times[i]));
}

// Compares the used entries alone, so leftovers beyond the counts don't matter. Colours are
// compared as floats: 0 equals -0, and a NaN channel makes a gradient unequal even to itself.
bool Gradient::operator==(const Gradient& other) const
{
    if (m_Mode != other.m_Mode || m_NumColorKeys != other.m_NumColorKeys || m_NumAlphaKeys != other.m_NumAlphaKeys)
        return false;
    int colorCount = m_NumColorKeys > kMaxKeys ? kMaxKeys : m_NumColorKeys;
    int alphaCount = m_NumAlphaKeys > kMaxKeys ? kMaxKeys : m_NumAlphaKeys;
    for (int i = 0; i < colorCount; ++i)
    {
        if (m_ColorTimes[i] != other.m_ColorTimes[i])
            return false;
        if (m_Keys[i].r != other.m_Keys[i].r || m_Keys[i].g != other.m_Keys[i].g || m_Keys[i].b != other.m_Keys[i].b)
            return false;
    }
    for (int i = 0; i < alphaCount; ++i)
    {
        if (m_AlphaTimes[i] != other.m_AlphaTimes[i] || m_Keys[i].a != other.m_Keys[i].a)
            return false;
    }
    return true;
}

void OptimizedGradient::Init(const Gradient& gradient)
{
    int colorCount = gradient.m_NumColorKeys > Gradient::kMaxKeys ? Gradient::kMaxKeys : gradient.m_NumColorKeys;
    int alphaCount = gradient.m_NumAlphaKeys > Gradient::kMaxKeys ? Gradient::kMaxKeys : gradient.m_NumAlphaKeys;

    int n = 0;
    // 65535 * 65537 is 4294967295, which just fits uint32_t and rounds to 2^32 as a float, so the
    // last stored time becomes exactly 1.
    for (int i = 0; i < colorCount; ++i)
        times[n++] = static_cast<float>(static_cast<uint32_t>(gradient.m_ColorTimes[i]) * 65537u) * (1.0f / 4294967296.0f);
    for (int i = 0; i < alphaCount; ++i)
        times[n++] = gradient.m_AlphaTimes[i] / 65535.0f;

    // Removes repeated times by moving the last entry into the gap. j stays put after a removal
    // since the moved entry has not been compared yet. This breaks the order, hence the sort
    // further down.
    for (int i = 0; i < n; ++i)
    {
        for (int j = i + 1; j < n;)
        {
            if (times[j] == times[i])
                times[j] = times[--n];
            else
                ++j;
        }
    }

    // Step gradients get their sample times one stored step earlier, so a key at 0 is listed at
    // -1/65535. This comes before the closing 1 is added, which therefore stays at 1.
    if (gradient.m_Mode != kGradientModeBlend)
        for (int i = 0; i < n; ++i)
            times[i] -= 1.0f / 65535.0f;

    // A lone time has no neighbour to compare with, so it skips the sort and just gets the closing
    // 1.
    if (n < 2)
    {
        times[n++] = 1.0f;
    }
    else
    {
        int j = 0;
        for (;;)
        {
            if (times[j + 1] < times[j])
            {
                std::swap(times[j], times[j + 1]);
                if (j > 0)
                    j -= 2;
            }
            if (j + 2 >= n)
                break;
            j += 1;
        }
        // The table has to end at 1. With room left a 1 is appended even if one is present, so
        // times 0 and 1 become 0, 1, 1; with sixteen distinct times the largest is overwritten
        // instead.
        if (n < kMaxEntries)
            times[n++] = 1.0f;
        else
            times[n - 1] = 1.0f;
    }

    // Recorded before padding, so readers see the real entries; the padding just fills the last
    // group of four for Evaluate32x4. Since count is at most 16, the padded n is too.
    count = n;
    while (n % 4 != 0)
        times[n++] = 1.0f;
    for (int i = n; i < kMaxEntries; ++i)
        times[i] = 1.0f;

    for (int group = 0; group < n; group += 4)
        Gradient::Evaluate32x4(gradient, times + group, colors + group);
    for (int i = n; i < kMaxEntries; ++i)
        colors[i] = colors[n - 1];

    // Entry 0 has no previous time, so its step stays 0.
    inverseTimeSteps[0] = 0.0f;
    for (int i = 1; i < kMaxEntries; ++i)
        inverseTimeSteps[i] = 0.0f;
    // Groups of four from index 1 while the group starts below the count; the table
    // ends at 16 entries, so a full table's last group stops there.
    for (int first = 1; first < count; first += 4)
        for (int i = first; i < first + 4 && i < kMaxEntries; ++i)
            inverseTimeSteps[i] = ReciprocalRefined(MaxFloat(times[i] - times[i - 1], 1e-6f));
}
