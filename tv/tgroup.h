// TGroup: a view that owns subviews (circular list through TView::next; last
// points at the back of the Z order, last->next is the front).
#pragma once
#include "tv/tview.h"

class TGroup : public TView {
public:
    explicit TGroup(const TRect& bounds);
    // Destroys every subview as Turbo Vision's shutdown does: all of them are
    // hidden first, back to front, then each is shut down and deleted.
    ~TGroup() override;

    void shutDown() override;  // destroys the subviews, then leaves the owner

    ushort execView(TView* p);   // run p modally inside this group
    ushort execute() override;   // this group's modal loop

    void awaken() override;
    void insertView(TView* p, TView* target);
    void remove(TView* p);
    void removeView(TView* p);
    void resetCurrent();
    void setCurrent(TView* p, selectMode mode);
    void selectNext(Boolean forwards);
    TView* firstThat(Boolean (*func)(TView*, void*), void* args);
    Boolean focusNext(Boolean forwards);
    void forEach(void (*func)(TView*, void*), void* args);
    void insert(TView* p);                      // in front, and current if selectable
    void insertBefore(TView* p, TView* target);
    TView* at(short index);
    TView* firstMatch(ushort aState, ushort aOptions);
    short indexOf(TView* p);
    TView* first();

    void changeBounds(const TRect& bounds) override;
    ushort dataSize() override;
    void getData(void* rec) override;
    void setData(void* rec) override;
    void draw() override;
    void redraw();
    void lock();
    void unlock();
    void resetCursor() override;
    void endModal(ushort command) override;
    virtual void eventError(TEvent& event);
    ushort getHelpCtx() override;
    void handleEvent(TEvent& event) override;
    void setState(ushort aState, Boolean enable) override;
    Boolean valid(ushort command) override;

    TView* last = nullptr;
    TView* current = nullptr;
    phaseType phase = phFocused;
    ushort endState = 0;
    TRect clip;
    uchar lockFlag = 0;

protected:
    void destroySubviews();

private:
    void hideSubviews();
};
