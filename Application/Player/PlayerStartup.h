#pragma once
// The player's start-up over its bundle and its shut-down. The bundle folder holds
// Data/, whose files the engine reads: "boot.config" (read by InitializeBootConfig
// before this), the optional archive "data.nuvro3d", "globalgamemanagers" and
// "globalgamemanagers.assets". Main thread; each step prints its error and answers
// false when the data cannot be used.

// Adds the registrars of the internal calls the player's engine offers scripts; the script
// runtime's start runs them, so every call is known before any script runs.
void PlayerAddScriptBindings();
// Makes the data folder the current folder, creates the persistent manager with the
// built-in resource remaps, starts the engine, mounts the data archive and loads the
// managers needed before graphics.
bool PlayerInitEngineNoGraphics(const char* dataPath, const char* bundlePath);
// Starts the graphics side of the engine, creates the global shader pass context and loads
// every other global manager and the managers' assets.
bool PlayerInitEngineGraphics();
// Every path the persistent manager knows, one console line each.
void PrintPlayerDataFiles();
// Destroys the engine's objects and takes the services down that start-up brought up,
// also after a failed start.
void PlayerCleanupEngine();
// The engine's take-down once a quit goes ahead: the engine's objects and services, the
// scene manager, the script runtime and the job system.
void PlayerCleanupEngineForQuit();

// The engine graphics start's step for the graphics settings (installed by the start
// without graphics): the warm-up of the preloaded shader variant collections joins the
// callbacks run before the first scene, once however often graphics start, and the
// shader defines of the device's shader platform are selected.
void PlayerPrepareGraphicsSettings();
