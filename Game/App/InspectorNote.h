#pragma once

namespace Game::Core
{
// What the inspector shows over a field: the header that starts a section, the tooltip,
// and the value range when it has one (both ends zero when not).
struct InspectorNote
{
    const char* field;
    const char* header;
    const char* tooltip;
    float rangeMin;
    float rangeMax;
};
} // namespace Game::Core
