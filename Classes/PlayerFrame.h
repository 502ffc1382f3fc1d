#pragma once
// The capture of the frame the player shows: the last frame the main display presented
// into its layer, written as a PNG file. Main thread, while the displays exist.

#include <string>

// The largest frame side the player makes.
inline constexpr int kLargestPlayerFrameSide = 8192;

// Reads the main display's last presented frame and writes it as an RGBA PNG at path: into a temporary file beside it, renamed over path once whole, so that
// a failed capture never leaves a partial file under the name. False with a reason when
// no frame was presented, the read fails or the file cannot be written.
bool CapturePlayerFrame(const std::string& path, std::string& error);
