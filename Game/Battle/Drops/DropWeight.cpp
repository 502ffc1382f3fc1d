/*
 * Fills a draw entry and registers its type with the script runtime as a serializable class; the
 * default and copying constructors both go through the two-value one, so the fields are written in
 * one place.
 */
#include "Game/Battle/Drops/DropWeight.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
void DropWeight::ctor()
{
    ctor(kDefaultType, kDefaultWeight);
}

void DropWeight::ctor(int32_t dropType, int32_t dropWeight)
{
    type = dropType;
    weight = dropWeight;
}

void DropWeight::ctor(ScriptRuntime::Ref<DropWeight> other)
{
    // A null source throws before either field is written.
    if (other == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    ctor(other->type, other->weight);
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::DropWeight, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "DropWeight")
{
    using Game::Battle::DropWeight;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("type", &DropWeight::type);
    c.Field("weight", &DropWeight::weight);
    c.Method("ctor", static_cast<void (DropWeight::*)()>(&DropWeight::ctor));
}
