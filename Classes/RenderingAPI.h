#pragma once
// The shell's choice of rendering API at launch: the build's graphics-API list mapped to
// the shell's APIs (16 Metal, 11 OpenGL ES 3, 8 OpenGL ES 2; at most the first three
// entries; OpenGL ES 2 alone when nothing maps), then the first API whose device or
// context can be created. Main thread, once per process.

#include <cstddef>
#include <cstdint>

class GfxDevice;

// Writes the APIs to try from a graphics-API list; returns how many (at least one).
int MapGraphicsAPIsToRenderingAPIs(const int32_t* graphicsAPIs, size_t count, int largestCount, int* apis);
// The same from the loaded build settings' list (OpenGL ES 2 alone without them).
int NuvroSelectRenderingAPIs(int largestCount, int* apis);

// Creates what an API needs (a Metal device, an OpenGL ES context of that version); true
// when it can be used.
typedef bool (*RenderingAPITrial)(int api);
// The first API of the list whose trial succeeds, 0 when none does.
int SelectFirstCreatableAPI(const int* apis, int count, RenderingAPITrial trial);

// The trial on this machine: no Metal; OpenGL ES through the EGL stand-in. The context an
// OpenGL ES trial made stays as the displays' shared context (NuvroCreateContextEAGL).
bool TryCreateRenderingAPI(int api);

// Selects the API once (NuvroSelectedRenderingAPI answers it from then on, also to the
// device layer) and logs the choice; 0 when nothing could be created, and 0 without
// trying any when the player runs without graphics.
int SelectRenderingAPI();
// "-nographics" (alone or with "-batchmode") or a headless run: the player runs on the
// null device and makes no OpenGL ES context.
bool RunsWithoutGraphics();
// The graphics device of the selected API: OpenGL ES, or, when no API could be selected
// (no EGL device on this machine), the null device, which draws nothing. Null when the
// device cannot be created.
GfxDevice* CreateGfxDeviceForSelectedAPI();
