#pragma once
// Writes a player bundle: a folder holding "Data/" with the files the player reads at
// start-up, produced by the engine's own classes and writers.
//
//   boot.config                  the description's boot lines, one per line
//   globalgamemanagers           the manager of slot k at local identifier k + 1, for
//                                every global manager class the engine registers
//   globalgamemanagers.assets    a PreloadData at local identifier 1
//   level0                       the first scene: one game object with its Transform
//   level1, level2, ...          the content's scenes, which the build settings list
//                                after the description's scenes
//   resources.assets             the game's content (when the description asks for it):
//                                its script objects, text assets, engine assets and
//                                prefabs, which the resource index of the
//                                globalgamemanagers lists by path (written last, after
//                                the shaders its materials draw with)
//   sharedassets0.assets         the first scene's PreloadData
//   nuvro default resources      the built-in resources file
//   sharedassets0.resource       the camera's tone clip as a WAV file (when the
//                                description asks for one), the clip's resource
//   Raw/<name>                   the content's streaming assets, as the areas wrote them
// Beside Data/ stands "Info.plist", whose "UISupportedInterfaceOrientations" lists the
// orientations the written player settings allow: the one they start in, or under
// auto-rotation those they rotate to.
// Serialized files are format version 17 with type trees, marked with the engine's
// version. With the archive option every file but "boot.config" (read before the
// archive is mounted) and the streaming assets (opened by their path, as files of their
// own) is packed into "data.nuvro3d" in LZ4 blocks instead.
//
// The engine's classes must be registered (InitializeEngine) before writing.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct BundleDescription;
class PlayerSettings;

struct BundleFile
{
    std::string name; // inside Data/
    std::vector<uint8_t> bytes;
};

inline constexpr const char* kBundleDataFolder = "Data";
inline constexpr const char* kBundleInfoFile = "Info.plist";
// The streaming assets' folder inside Data/, where the player's streaming assets path leads.
inline constexpr const char* kBundleStreamingAssetsFolder = "Raw";

// The engine's script assemblies, listed by every bundle's script manager before the
// description's: lookups in the facade "NuvroEngine.dll" fall through to the module
// assemblies, which carry a flag of the searched mask.
struct BundleEngineAssembly
{
    const char* name;
    int32_t flags;
};
std::span<const BundleEngineAssembly> GetBundleEngineAssemblies();

// The data files in memory, loose (no archive) in the order listed above. Nothing, with
// the errors one a line in error when given, when the game's content cannot be made.
std::vector<BundleFile> BuildBundleFiles(const BundleDescription& description, std::string* error = nullptr);
// The same files as they go into Data/: loose, or "boot.config" and the archive.
std::vector<BundleFile> BuildBundleDataFolder(const BundleDescription& description, bool archive, std::string* error = nullptr);

// The bundle's "Info.plist" (binary property list) for its player settings.
std::vector<uint8_t> BuildInfoFile(const PlayerSettings& settings);

// Writes the bundle into a temporary folder beside bundlePath and renames it into
// place, so that a reader never sees half a bundle; a bundle already there is
// replaced whole. False with a message when a file cannot be written or moved.
bool WriteBundle(const BundleDescription& description, const std::string& bundlePath, bool archive, std::string& error);
