// The battle emotes' configuration: an emote config at its defaults (the count that locks
// the panel, the cooldown) with the emotes the manifest lists, in order, at the path the
// panel and the opponent bubble name. An entry line is "id sprite sound state", where a
// state of "-" plays none.

#include <sstream>
#include <string>

#include "Game/Abilities/Emotes/EmoteConfig.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

void WriteEmoteConfig(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text("emotes.config");
    if (path.empty())
        return;
    ScriptRuntime::Ref<Game::Abilities::EmoteConfig> config = writer.NewAsset<Game::Abilities::EmoteConfig>(path);
    if (config.Get() == nullptr)
        return;
    for (const std::string& line : manifest.List("emotes.entry"))
    {
        std::istringstream fields(line);
        int32_t id = 0;
        std::string sprite, sound, state;
        if (!(fields >> id >> sprite >> sound >> state) || !(fields >> std::ws).eof())
        {
            writer.Fail("emotes.entry \"" + line + "\" is not \"id sprite sound state\"");
            continue;
        }
        ScriptRuntime::Ref<Game::Abilities::EmoteDef> entry = ScriptRuntime::New<Game::Abilities::EmoteDef>();
        entry->Id = id;
        entry->SpriteName = System::String::New(sprite);
        entry->SoundName = System::String::New(sound);
        entry->AnimState = System::String::New(state == "-" ? "" : state);
        config->Entries->Add(entry);
    }
}
