#include "Game/App/ClassPhraseEntry.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Core::ClassPhraseEntry, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "ClassPhraseEntry")
{
    c.Field("Name", &Game::Core::ClassPhraseEntry::Name);
    c.Field("Key", &Game::Core::ClassPhraseEntry::Key);
}
