#pragma once
// The script call "NuvroEngine.ScreenCapture::CaptureScreenshot" (file name, super size,
// stereo capture mode): asks the screen-capture module for a screenshot at the end of the
// frame; nothing when the module is not running.

// Registers the call now; RegisterTextureInternalCalls does it with the texture calls.
void RegisterScreenCaptureInternalCalls();
