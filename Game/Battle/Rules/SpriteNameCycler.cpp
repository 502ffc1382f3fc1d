/*
 * Steps through a list of sprite names on a timer: StartCycling resets the position and shows the
 * first name, and Update adds up frame time and passes each following name to SetSpriteName.
 */
#include "Game/Battle/Rules/SpriteNameCycler.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Battle
{
void SpriteNameCycler::ctor()
{
    Names = ScriptRuntime::New<NameList>();
    Interval = kDefaultInterval;
    Shown = System::String::New("");
    Cycling = false;
    Index = 0;
    Elapsed = 0.0f;
}

void SpriteNameCycler::StartCycling()
{
    Cycling = true;
    Index = 0;
    Elapsed = 0.0f;
    // With an empty list cycling is still switched on, and Update does nothing until names are
    // added.
    if (Names != nullptr && Names->Count() > 0)
        SetSpriteName((*Names.Get())[0]);
}

void SpriteNameCycler::Update()
{
    // An interval of zero or less would keep the loop below from ever ending; the negated test
    // also stops NaN.
    if (!Cycling || Names == nullptr || Names->Count() == 0 || !(Interval > 0.0f))
        return;
    Elapsed += NuvroEngine::Time::deltaTime();
    // A long frame can take several steps, and the remainder carries over: 0.2 s at an interval of
    // 0.08 moves two names on and leaves 0.04.
    while (Elapsed >= Interval)
    {
        Elapsed -= Interval;
        Index = (Index + 1) % Names->Count();
        SetSpriteName((*Names.Get())[Index]);
    }
}

void SpriteNameCycler::SetSpriteName(const ScriptRuntime::Ref<System::String>& name)
{
    // A null name becomes an empty string, so the conversion below has an object to work on.
    Shown = name != nullptr ? name : System::String::New("");
    if (Sprite != nullptr && Sprite->Sprite().Collection() != nullptr)
        Sprite->Sprite().SetSprite(Shown->ToUtf8());
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::SpriteNameCycler, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "SpriteNameCycler")
{
    using Game::Battle::SpriteNameCycler;
    c.Field("Names", &SpriteNameCycler::Names);
    c.Field("Interval", &SpriteNameCycler::Interval);
    c.Field("Sprite", &SpriteNameCycler::Sprite);
    c.Field("Shown", &SpriteNameCycler::Shown);
    c.Field("Cycling", &SpriteNameCycler::Cycling);
    c.Field("Index", &SpriteNameCycler::Index);
    c.Field("Elapsed", &SpriteNameCycler::Elapsed);
    c.Method("ctor", &SpriteNameCycler::ctor);
    c.Method("Update", &SpriteNameCycler::Update);
    c.Method("StartCycling", &SpriteNameCycler::StartCycling);
    c.Method("StopCycling", &SpriteNameCycler::StopCycling);
}
