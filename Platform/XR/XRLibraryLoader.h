#pragma once
// Opening an XR plug-in library by name from the application's library folder (see
// README.md). Main thread.

struct PluginInterfaceRegistry;

// The folder plug-in libraries are opened from; null or empty: none are.
void SetXRLibraryFolder(const char* folder);
const char* GetXRLibraryFolder();

// Opens "lib<name>.so" of the folder and calls its "XRPluginLoad" (registry); the
// library's handle, or null when the name is not plain, there is no folder or file, or
// the library has no entry.
void* OpenXRLibrary(const char* name, PluginInterfaceRegistry* registry);
// A symbol of an opened library; null when it has none.
void* FindXRLibrarySymbol(void* library, const char* symbol);
