/*
 * Keeps the installed source as a bare pointer that it does not own, null until one is set.
 */
#include "Game/FrontEnd/Input/TouchTrailSetting.h"

namespace Game::FrontEnd
{
namespace
{
TouchTrailSetting* s_TouchTrailSetting = nullptr;
} // namespace

void TouchTrailSetting::Install(TouchTrailSetting* source)
{
    s_TouchTrailSetting = source;
}

TouchTrailSetting* TouchTrailSetting::Installed()
{
    return s_TouchTrailSetting;
}
} // namespace Game::FrontEnd
