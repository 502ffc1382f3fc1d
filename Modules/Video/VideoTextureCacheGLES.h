#pragma once
// The OpenGL ES kind of the frame texture caches (made through CreateVideoTextureCache),
// and the clock its fence polls are timed by.

#include <cstddef>
#include <functional>

class VideoTextureCache;

VideoTextureCache* CreateVideoGLESTextureCache();

// Seconds of the clock the 10 ms between fence polls is measured on; null restores the
// steady clock.
void SetVideoTextureCachePollClock(std::function<double()> clock);
// Polls waiting for their time (tests).
size_t GetVideoTextureCacheWaitingPollCount();
