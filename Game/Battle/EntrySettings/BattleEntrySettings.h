#pragma once
// The battle settings each shared configuration entry holds, made new with the entry.
// The battle screens that read them give them their values; the entry only carries them.

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Battle
{
class BattleEntrySettings : public ScriptRuntime::Object
{
public:
    void ctor() {}
};
} // namespace Game::Battle
