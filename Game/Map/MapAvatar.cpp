/*
 * Keeps the current avatar in one process-wide value and tells subscribers when it changes.
 * ReadSaved only parses the saved text: making the result current takes a separate SetCurrent
 * call.
 */
#include "Game/Map/MapAvatar.h"

#include <charconv>
#include <string>

#include "Game/Figures/SaveSystem.h"

namespace Game::Map
{
namespace
{
int32_t s_CurrentAvatar = 0;

ScriptRuntime::InterlockedEvent<>& AvatarChanged()
{
    // Built on first use, so it exists however early a handler is added.
    static ScriptRuntime::InterlockedEvent<> s_Changed;
    return s_Changed;
}
} // namespace

int32_t MapAvatar::Current()
{
    return s_CurrentAvatar;
}

void MapAvatar::SetCurrent(int32_t avatar)
{
    if (avatar == s_CurrentAvatar)
        return;
    // Stored before the event is raised, so a handler that calls Current gets the new value.
    s_CurrentAvatar = avatar;
    AvatarChanged().Invoke();
}

void MapAvatar::add_Changed(const ChangedHandler& handler)
{
    AvatarChanged().Add(handler);
}

void MapAvatar::remove_Changed(const ChangedHandler& handler)
{
    AvatarChanged().Remove(handler);
}

size_t MapAvatar::ChangedHandlerCount()
{
    return AvatarChanged().Count();
}

void MapAvatar::ResetStatics()
{
    s_CurrentAvatar = 0;
    AvatarChanged().Clear();
}

int32_t MapAvatar::ReadSaved()
{
    const std::string text = Game::Figures::SaveSystem::GetString(kSavedKey, std::string());
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    // The whole text must parse: "8" gives 8, while "8x", " 8" and "+8" give 0.
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        return 0;
    return value;
}
} // namespace Game::Map
