/*
 * Counts a timer down by the frame's delta time and acts once it is no longer above zero, then
 * adds the interval back. Start or Awake has to fill the timer before the first Update. The cycler
 * hands each text to the subclass's ShowText, while the flip timer writes to its sprite directly.
 * The registrations at the end tell the script runtime which fields and methods each class has.
 */
#include "Game/Core/Helpers/TimedDisplays.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Core
{
void TextCycler::Start()
{
    index = 0;
    timer = interval;
    ShowText((*texts)[0]);
}

void TextCycler::Update()
{
    timer -= NuvroEngine::Time::deltaTime();
    if (timer > 0.0f)
        return;
    // At most one step is taken per call: with an interval of 0.5, a frame of 1.2 s leaves the
    // timer at -0.2, so the next frame steps again.
    timer += interval;
    ++index;
    if (index == texts->Length())
        index = 0;
    ShowText((*texts)[index]);
}

void SpriteFlipTimer::Update()
{
    timer -= NuvroEngine::Time::deltaTime();
    if (timer > 0.0f)
        return;
    // Looked at only when a flip is due, so a missing sprite raises nothing before the first
    // interval has run out.
    if (sprite == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Sprite2D::Vector3 scale = sprite->Scale();
    scale.y = -scale.y;
    sprite->SetScale(scale);
    timer += interval;
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::TextCycler, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "TextCycler")
{
    c.Field("interval", &Game::Core::TextCycler::interval);
    c.Field("texts", &Game::Core::TextCycler::texts);
    c.Field("index", &Game::Core::TextCycler::index);
    c.Field("timer", &Game::Core::TextCycler::timer);
    c.Method("ctor", &Game::Core::TextCycler::ctor);
    c.Method("Start", &Game::Core::TextCycler::Start);
    c.Method("Update", &Game::Core::TextCycler::Update);
}

NUVRO_SCRIPT_CLASS(Game::Core::RichTextCycler, Game::Core::TextCycler, "Game.Core.dll", "Game.Core", "RichTextCycler")
{
    c.Field("label", &Game::Core::RichTextCycler::label);
}

NUVRO_SCRIPT_CLASS(Game::Core::SpriteFlipTimer, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "SpriteFlipTimer")
{
    c.Field("interval", &Game::Core::SpriteFlipTimer::interval);
    c.Field("timer", &Game::Core::SpriteFlipTimer::timer);
    c.Method("ctor", &Game::Core::SpriteFlipTimer::ctor);
    c.Method("Awake", &Game::Core::SpriteFlipTimer::Awake);
    c.Method("Update", &Game::Core::SpriteFlipTimer::Update);
}
