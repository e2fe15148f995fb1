// TEvent: keyboard, mouse and message events.
#pragma once
#include "tv/tobjects.h"
#include "tv/ttypes.h"

enum : ushort {
    evMouseDown = 0x0001, evMouseUp = 0x0002, evMouseMove = 0x0004, evMouseAuto = 0x0008,
    evKeyDown = 0x0010, evCommand = 0x0100, evBroadcast = 0x0200,
    evNothing = 0x0000, evMouse = 0x000F, evKeyboard = 0x0010, evMessage = 0xFF00,
};

// Mouse buttons and event flags.
enum : uchar { mbLeftButton = 0x01, mbRightButton = 0x02 };
enum : uchar { meMouseMoved = 0x01, meDoubleClick = 0x02 };

struct MouseEventType {
    TPoint where;         // global (screen) coordinates when queued; views convert with makeLocal
    uchar eventFlags = 0;
    uchar controlKeyState = 0;
    uchar buttons = 0;    // buttons held down (for evMouseUp: the ones still held)
};

struct CharScanType {
    uchar charCode;
    uchar scanCode;
};

struct KeyDownEvent {
    union {
        ushort keyCode;
        CharScanType charScan;
    };
    ushort controlKeyState;
};

struct MessageEvent {
    ushort command;
    union {
        void* infoPtr;
        std::int32_t infoLong;
        ushort infoWord;
        short infoInt;
        uchar infoByte;
        char infoChar;
    };
};

struct TEvent {
    ushort what = evNothing;
    union {
        MouseEventType mouse;
        KeyDownEvent keyDown;
        MessageEvent message;
    };
    TEvent() : mouse() {}
};
