/*
 * Registers the two notice classes with the script runtime, so that their fields and constructors
 * can be reached by name.
 */
#include "Game/Battle/BattleNotices.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::AmountNotice, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "AmountNotice")
{
    using Game::Battle::AmountNotice;
    c.Field("amount", &AmountNotice::amount);
    c.Field("word", &AmountNotice::word);
    c.Field("show", &AmountNotice::show);
    c.Method("ctor", &AmountNotice::ctor);
}

// The strings are the names the runtime looks up, so renaming a C++ member does not by itself
// change the name seen there.
NUVRO_SCRIPT_CLASS(Game::Battle::ValueNotice, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "ValueNotice")
{
    using Game::Battle::ValueNotice;
    c.Field("kind", &ValueNotice::kind);
    c.Field("amount", &ValueNotice::amount);
    c.Field("show", &ValueNotice::show);
    c.Field("nameKey", &ValueNotice::nameKey);
    c.Method("ctor", &ValueNotice::ctor);
}
