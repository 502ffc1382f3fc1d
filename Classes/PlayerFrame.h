#pragma once
// The frame the player draws into: a colour and a depth surface of a fixed size made on
// the graphics device and handed to it as its back buffer (the EGL stand-in's context has
// no drawable of its own), the screen the engine sees set to the same size, and the
// capture of the last frame as a PNG file. Main thread, after the device exists.

#include <string>

// The largest frame side the player makes.
inline constexpr int kLargestPlayerFrameSide = 8192;

// Makes the surfaces and makes them the device's back buffer; false with a reason when
// the device cannot make them. Replaces surfaces made before.
bool CreatePlayerFrame(int width, int height, std::string& error);
// The device's back buffer goes back to what it was and the surfaces are destroyed;
// before the device goes. Does nothing when none were made.
void DestroyPlayerFrame();
bool HasPlayerFrame();

// Reads the back buffer and writes it as an RGBA PNG (top row first) at path: into a
// temporary file beside it, renamed over path once whole, so that a failed capture never
// leaves a partial file under the name. False with a reason when there is no frame, the
// read fails or the file cannot be written.
bool CapturePlayerFrame(const std::string& path, std::string& error);
