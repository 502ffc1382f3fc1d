/*
 * Checks the played names against the manifest's list first and writes clips only when all are
 * there, so a missing name leaves nothing written.
 */
#include "Tools/NuvroPack/GameContent/ContentSounds.h"

#include <algorithm>
#include <set>
#include <vector>

#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace ContentSounds
{
void WriteNamedSounds(GameContentWriter& writer, const std::string& key, std::initializer_list<const char*> played, const std::string& player)
{
    const std::vector<std::string> sounds = writer.Manifest().List(key);
    for (const char* name : played)
        if (std::find(sounds.begin(), sounds.end(), name) == sounds.end())
            return writer.Fail("the manifest's " + key + " lacks " + name + ", which " + player + " plays");
    std::set<std::string> written;
    // The checks run in this order: a repeated name is dropped before the writer is asked, and a
    // clip that fails ends the loop.
    for (const std::string& sound : sounds)
        if (written.insert(sound).second && !writer.HasAsset(sound) && !writer.AddSilentAudioClip(sound))
            return;
}
} // namespace ContentSounds
