#pragma once
// A listener a renderer tells when it becomes visible or invisible and when it goes
// away. Visibility changes reach the listeners in the order they were added; on its
// destruction the renderer tells each, the last added first, and holds none after.

class Renderer;

class RendererVisibilityListener
{
public:
    virtual void RendererBecameVisible(Renderer& renderer) = 0;
    virtual void RendererBecameInvisible(Renderer& renderer) = 0;
    virtual void RendererGone(Renderer& renderer) = 0;

protected:
    ~RendererVisibilityListener() = default;
};
