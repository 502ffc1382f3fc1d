#pragma once
// Checks a description's script names against the classes this program's code registers
// with the script runtime, so that a name the player would not find is refused when the
// bundle is written instead of giving an empty scene: every script-assembly must be
// registered, and every run-on-load method must be a parameterless static method of a
// registered class. The tool links the game's script libraries the player links; a
// program that writes bundles through the writer checks against its own. The script
// runtime must be initialised.

#include <string>

struct BundleDescription;

// False with a message naming the description's line, the entry and what the program has
// instead:
//   "line 9: run-on-load Game.Samples.dll Game.Samples.FirstScene.Buidl: the class
//    Game.Samples.FirstScene has no static method Buidl without parameters (its static
//    methods, nearest first: Build)"
bool CheckBundleScripts(const BundleDescription& description, std::string& error);
