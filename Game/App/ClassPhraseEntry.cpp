#include "Game/App/ClassPhraseEntry.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Core::ClassPhraseEntry, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "ClassPhraseEntry")
{
    // The settings asset stores its class phrase lists of these records.
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Name", &Game::Core::ClassPhraseEntry::Name);
    c.Field("Key", &Game::Core::ClassPhraseEntry::Key);
}
