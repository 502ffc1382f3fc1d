/*
 * Turns key states, mouse deltas and joystick readings into axis values, and builds the built-in
 * axes from two constant tables. Key axes carry their value from one Update to the next and move
 * it by sensitivity and gravity, while mouse and joystick axes compute it anew. The tables hold
 * key names, which become key codes when a row is appended.
 */
#include "Runtime/Input/InputAxis.h"

#include <algorithm>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"

uint32_t HashAxisName(std::string_view name)
{
    uint32_t hash = 2166136261u;
    // The cast keeps a byte above 127 from sign-extending into the upper hash bits where char is
    // signed. An empty name leaves the start value as its hash.
    for (char c : name)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    return hash;
}

// Name and hash have to change together; assigning m_Name directly would leave the old hash in
// place.
void InputAxis::SetName(std::string_view name)
{
    m_Name.assign(name.data(), name.size());
    nameHash = HashAxisName(name);
}

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The value is kept negated between frames while inverted.
    if (invert)
        value = -value;

    switch (type)
    {
        case kAxisJoystick:
        {
            const float raw = input.GetJoystickAxis(joyNum, axis);
            rawValue = raw;
            // Sensitivity applies before the limits and the dead zone, so dead is measured on the
            // scaled reading. What lies outside the zone is stretched to start at 0: with
            // sensitivity 1 and dead 0.19, a reading of 0.595 gives 0.405 / 0.81 = 0.5. The raw
            // value keeps the unscaled reading.
            const float scaled = raw * sensitivity;
            if (scaled > 1.0f)
                value = 1.0f;
            else if (scaled < -1.0f)
                value = -1.0f;
            else if (-dead < scaled && scaled < dead)
                value = 0.0f;
            else if (scaled > 0.0f)
                value = (scaled - dead) / (1.0f - dead);
            else
                value = -((-scaled - dead) / (1.0f - dead));
            break;
        }
        case kAxisMouseMovement:
        {
            const Vector2f mouse = input.GetMouseDelta();
            const Vector2f scroll = input.GetScrollDelta();
            // Axis 0 and 1 are mouse x and y, 3 is horizontal scroll, and any other number, 2
            // included, is vertical scroll.
            const float delta = axis == 0 ? mouse.x : axis == 1 ? mouse.y : axis == 3 ? scroll.x : scroll.y;
            rawValue = delta;
            // Neither clamped nor scaled by frame time: a delta of 25 at sensitivity 0.1 gives
            // 2.5.
            value = delta * sensitivity;
            break;
        }
        case kAxisKeyOrMouseButton:
        {
            const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
            const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
            rawValue = 0.0f;
            // Opposite keys held together freeze the value where it is, without gravity, while the
            // raw value reads 0.
            if (positive && negative)
                break;
            if (positive)
            {
                // With snap, a press against the current direction spends this frame going to 0,
                // and movement starts on the next one.
                if (snap && value < 0.0f)
                    value = 0.0f;
                else
                {
                    // Without snap, gravity helps as long as the value is still on the other side.
                    // From -0.5 with both rates 3 and a 0.1 s frame, it goes to -0.2 and then to
                    // 0.1.
                    value += deltaTime * sensitivity;
                    if (value < 0.0f)
                        value += deltaTime * gravity;
                }
                // A sensitivity of 1000 makes the key act like a button: a 0.016 s frame adds 16,
                // which is cut to 1 at once.
                value = std::min(value, 1.0f);
                rawValue = 1.0f;
            }
            else if (negative)
            {
                // Mirror image of the positive branch.
                if (snap && value > 0.0f)
                    value = 0.0f;
                else
                {
                    value -= deltaTime * sensitivity;
                    if (value > 0.0f)
                        value -= deltaTime * gravity;
                }
                value = std::max(value, -1.0f);
                rawValue = -1.0f;
            }
            else if (gravity != 0.0f)
            {
                // Released keys let the value fall towards 0 and stop there, so a large step
                // cannot overshoot to the other sign. With gravity 0 this branch is skipped and
                // the value stays where it was.
                const float fall = deltaTime * gravity;
                if (value > 0.0f)
                    value = std::max(value - fall, 0.0f);
                else if (value < 0.0f)
                    value = std::min(value + fall, 0.0f);
            }
            break;
        }
        default:
            break;
    }

    if (invert)
    {
        // The flip at the top of the next call undoes this one, so the key logic works in
        // unflipped terms. The raw value needs no such undoing, as the three axis types above set
        // it afresh.
        value = -value;
        rawValue = -rawValue;
    }
}

namespace
{
// One table row, in column order. Update reads gravity and snap for key axes only, and dead for
// joystick axes only.
struct DefaultAxis
{
    const char* name;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    int32_t type;
    int32_t axis;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
};

// Names repeat on purpose: "Horizontal" has a key row and a joystick row, each becoming an axis of
// its own.
constexpr DefaultAxis kDefaultAxes[] = {
    {"Horizontal", "right", "left", "d", "a", kAxisKeyOrMouseButton, 0, 3.0f, 0.001f, 3.0f, true, false},
    {"Vertical", "up", "down", "w", "s", kAxisKeyOrMouseButton, 0, 3.0f, 0.001f, 3.0f, true, false},
    {"Fire1", "left ctrl", "", "mouse 0", "", kAxisKeyOrMouseButton, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Fire2", "left alt", "", "mouse 1", "", kAxisKeyOrMouseButton, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Fire3", "left shift", "", "mouse 2", "", kAxisKeyOrMouseButton, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Jump", "space", "", "", "", kAxisKeyOrMouseButton, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Mouse X", "", "", "", "", kAxisMouseMovement, 0, 0.0f, 0.0f, 0.1f, false, false},
    {"Mouse Y", "", "", "", "", kAxisMouseMovement, 1, 0.0f, 0.0f, 0.1f, false, false},
    {"Mouse ScrollWheel", "", "", "", "", kAxisMouseMovement, 2, 0.0f, 0.0f, 0.1f, false, false},
    {"Horizontal", "", "", "", "", kAxisJoystick, 0, 0.0f, 0.19f, 1.0f, false, false},
    {"Vertical", "", "", "", "", kAxisJoystick, 1, 0.0f, 0.19f, 1.0f, false, true},
    {"Fire1", "joystick button 0", "", "", "", kAxisKeyOrMouseButton, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Fire2", "joystick button 1", "", "", "", kAxisKeyOrMouseButton, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Fire3", "joystick button 2", "", "", "", kAxisKeyOrMouseButton, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Jump", "joystick button 3", "", "", "", kAxisKeyOrMouseButton, 0, 1000.0f, 0.001f, 1000.0f, false, false},
};

// The two "Submit" rows together give that name four keys: return, joystick button 0, enter and
// space.
constexpr DefaultAxis kSubmitCancelAxes[] = {
    {"Submit", "return", "", "joystick button 0", "", kAxisKeyOrMouseButton, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Submit", "enter", "", "space", "", kAxisKeyOrMouseButton, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Cancel", "escape", "", "joystick button 1", "", kAxisKeyOrMouseButton, 0, 1000.0f, 0.001f, 1000.0f, false, false},
};

// Adds to what the array already holds. The descriptive names and joyNum have no column and keep
// their defaults.
void AppendAxes(dynamic_array<InputAxis>& axes, const DefaultAxis* first, const DefaultAxis* last)
{
    for (const DefaultAxis* entry = first; entry != last; ++entry)
    {
        InputAxis axis;
        axis.SetName(entry->name);
        axis.positiveButton = KeyNameToCode(entry->positive);
        axis.negativeButton = KeyNameToCode(entry->negative);
        axis.altPositiveButton = KeyNameToCode(entry->altPositive);
        axis.altNegativeButton = KeyNameToCode(entry->altNegative);
        axis.type = entry->type;
        axis.axis = entry->axis;
        axis.gravity = entry->gravity;
        axis.dead = entry->dead;
        axis.sensitivity = entry->sensitivity;
        axis.snap = entry->snap;
        axis.invert = entry->invert;
        axes.push_back(std::move(axis));
    }
}
} // namespace

void BuildDefaultAxes(dynamic_array<InputAxis>& axes)
{
    // Nothing is cleared first, so a second call on the same array would double the set.
    AppendAxes(axes, std::begin(kDefaultAxes), std::end(kDefaultAxes));
    AddSubmitCancelAxes(axes);
}

void AddSubmitCancelAxes(dynamic_array<InputAxis>& axes)
{
    AppendAxes(axes, std::begin(kSubmitCancelAxes), std::end(kSubmitCancelAxes));
}
