#pragma once
// Test legacy GUI elements: the objects a test lists as elements (each with the screen
// rectangle it answers for any camera, or its pixel inset when none is given), texture
// elements and layers, with the colour, texture and inset they keep and a count of their
// draw-data rebuilds, and the texture draws it was asked for. Constructing one installs it; the destructor removes it.

#include <map>
#include <set>
#include <vector>

#include "Runtime/Misc/LegacyGUIElements.h"

class TestLegacyGUIElements : public ILegacyGUIElements
{
public:
    struct Element
    {
        Rectf screenRect;
        bool texture = false;
        ColorRGBAf color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
        Texture* image = nullptr;
        Rectf pixelInset;
        int rebuilds = 0;
    };

    TestLegacyGUIElements() { SetLegacyGUIElements(this); }
    ~TestLegacyGUIElements() override { SetLegacyGUIElements(nullptr); }
    TestLegacyGUIElements(const TestLegacyGUIElements&) = delete;
    TestLegacyGUIElements& operator=(const TestLegacyGUIElements&) = delete;

    Element& AddElement(Object& object, const Rectf& screenRect, bool texture = true)
    {
        order.push_back(&object);
        Element& element = elements[&object];
        element.screenRect = screenRect;
        element.texture = texture;
        return element;
    }
    void AddLayer(Object& object) { layers.insert(&object); }

    bool IsElement(const Object& object) const override { return elements.count(const_cast<Object*>(&object)) != 0; }
    bool IsTextureElement(const Object& object) const override
    {
        auto found = elements.find(const_cast<Object*>(&object));
        return found != elements.end() && found->second.texture;
    }
    bool IsLayer(const Object& object) const override { return layers.count(const_cast<Object*>(&object)) != 0; }
    Rectf GetScreenRect(const Object& element, const Rectf&) const override { return elements.at(const_cast<Object*>(&element)).screenRect; }
    void GetElements(dynamic_array<Object*>& out) const override
    {
        for (Object* object : order)
            out.push_back(object);
    }
    ColorRGBAf GetColor(const Object& element) const override { return elements.at(const_cast<Object*>(&element)).color; }
    void SetColor(Object& element, const ColorRGBAf& color) override
    {
        elements.at(&element).color = color;
        ++elements.at(&element).rebuilds;
    }
    Texture* GetTexture(const Object& element) const override { return elements.at(const_cast<Object*>(&element)).image; }
    void SetTexture(Object& element, Texture* texture) override
    {
        elements.at(&element).image = texture;
        ++elements.at(&element).rebuilds;
    }
    Rectf GetPixelInset(const Object& element) const override { return elements.at(const_cast<Object*>(&element)).pixelInset; }
    void SetPixelInset(Object& element, const Rectf& inset) override { elements.at(&element).pixelInset = inset; }
    void DrawTexture(const LegacyTextureDraw& draw) override { draws.push_back(draw); }

    std::map<Object*, Element> elements;
    std::vector<Object*> order;
    std::set<Object*> layers;
    std::vector<LegacyTextureDraw> draws;
};
