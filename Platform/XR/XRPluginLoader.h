#pragma once
// Stand-in for the platform's loading of XR plug-in classes by name. On the device a
// plug-in is a runtime class that answers "loadPlugin"; here a plug-in is a loader
// function registered under its name (in-tree test plug-ins register theirs). Loading
// calls the loader every time: the platform never releases a plug-in, so a later load
// runs its entry again.

// A plug-in's entry: true when the plug-in set itself up.
typedef bool (*XRPluginLoadFunction)();

// Registers (or replaces) the loader of a name; null removes it.
void RegisterXRPluginLoader(const char* name, XRPluginLoadFunction load);
// Calls the named plug-in's loader; false without a loader of that name.
bool LoadXRPluginClass(const char* name);
// Forgets every loader (tests).
void ResetXRPluginLoaders();
