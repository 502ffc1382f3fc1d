#pragma once

namespace Game::Core
{
// The name a reader of the battle code knows a setting by, and the field that holds it.
struct SettingAlias
{
    const char* alias;
    const char* field;
};
} // namespace Game::Core
