// TDeskTop and its TBackground: the area between menu bar and status line.
#pragma once
#include "tv/tgroup.h"

class TBackground : public TView {
public:
    TBackground(const TRect& bounds, char aPattern);
    void draw() override;
    TPalette& getPalette() const override;
    char pattern;
};

class TDeskTop : public TGroup {
public:
    explicit TDeskTop(const TRect& bounds);
    void cascade(const TRect& r);
    void tile(const TRect& r);
    void handleEvent(TEvent& event) override;
    static TBackground* initBackground(TRect r);
    void shutDown() override;

    TBackground* background = nullptr;
    static const char defaultBkgrnd = '\xB0';
};
