#pragma once
// A screen manager of a size the test sets, for tests of code that reads the screen's size.

#include "Runtime/Interfaces/ScreenManager.h"

class TestScreenManager : public ScreenManager
{
public:
    TestScreenManager(int32_t width, int32_t height) : m_Width(width), m_Height(height) {}
    int32_t GetWidth() override { return m_Width; }
    int32_t GetHeight() override { return m_Height; }
    void SetSize(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }

private:
    int32_t m_Width;
    int32_t m_Height;
};
