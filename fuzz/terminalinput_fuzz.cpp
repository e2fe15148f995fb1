// Fuzz target: what terminal input means to the UI: typed characters,
// function keys, Alt combinations and SGR mouse reports, in any order and
// mixture, as the terminal backend hands them over after curses has read
// them (terminalkeys.h).
//
// The backend's decode step calls curses, so this target repeats its
// dispatch: a report opened by "ESC [ <" goes to the mouse decoder until it
// completes or turns out not to be one (that character is then ordinary
// input), a curses key code while a report is open resets the decoder, a
// character after ESC is an Alt key, and between inputs the held buttons'
// auto-repeat is asked for.
//
// The input is a run of tokens, a head byte each:
//   head % 6   0: a typed character; 1: a curses function key number
//              (a signed byte); 2: ESC and a character (Alt); 3: a mouse
//              report, a count byte and that many characters; 4: time
//              passes (a word, in ms); 5: a curses key code while a report
//              may be open
//   head bit 7 for a character: one byte; else three, taken modulo 0x110000
//
// What must hold: a key is either nothing or a real key (a text key carries
// the CP437 byte of its character, whose glyph types that byte again; an Alt
// key says Alt; a function key has a scan code and no character); a mouse
// event is one of the three kinds with only the two PC buttons, at a place
// on no negative cell, with a double click only on a press; the buttons held
// and the next auto-repeat agree, and auto-repeat comes only while a button
// is held.
#include <cstdint>

#include "fuzz/fuzzinput.h"
#include "tv/backends/terminalglyphs.h"
#include "tv/backends/terminalkeys.h"

namespace {

char32_t character(FuzzInput& in, std::uint8_t head)
{
    if (head & 0x80)
        return in.byte();
    const std::uint32_t v = static_cast<std::uint32_t>(in.byte()) << 16 | in.word();
    return static_cast<char32_t>(v % 0x110000);
}

void checkTyped(char32_t ch, TTermKey k)
{
    if (k.keyCode == kbNoKey)
        return;
    if (ch >= 0x20 && ch != 0x7F) {
        FUZZ_CHECK(k.controlKeyState == 0);
        const uchar c = static_cast<uchar>(k.keyCode & 0xFF);
        FUZZ_CHECK(c >= 0x20);
        // The byte's own glyph types that byte again (a look-alike such as
        // Greek mu for the micro sign may take the same byte).
        FUZZ_CHECK(unicodeToCp437(cp437ToUnicode(c)) == c);
        FUZZ_CHECK(unicodeToCp437(ch) == c);
    }
}

void checkMouse(const TEvent& ev, const TSgrMouse& mouse)
{
    FUZZ_CHECK(ev.what == evMouseDown || ev.what == evMouseUp || ev.what == evMouseMove);
    FUZZ_CHECK((ev.mouse.buttons & ~(mbLeftButton | mbRightButton)) == 0);
    FUZZ_CHECK(ev.mouse.buttons == mouse.buttons());
    FUZZ_CHECK(ev.mouse.where.x >= 0 && ev.mouse.where.y >= 0);
    FUZZ_CHECK(ev.what == evMouseDown || (ev.mouse.eventFlags & meDoubleClick) == 0);
    if (ev.what == evMouseDown)
        FUZZ_CHECK(ev.mouse.buttons != 0);
}

void checkHeld(const TSgrMouse& mouse, std::int64_t now)
{
    FUZZ_CHECK((mouse.nextAutoMs() < 0) == (mouse.buttons() == 0));
    if (mouse.buttons() != 0)
        FUZZ_CHECK(mouse.nextAutoMs() <= now + TSgrMouse::repeatDelayMs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    TSgrMouse mouse;
    std::int64_t now = 1000;

    // An ordinary character, as the backend decodes one.
    auto typed = [&](char32_t ch) { checkTyped(ch, typedCharKey(ch)); };

    while (!in.spent()) {
        const std::uint8_t head = in.byte();
        switch (head % 6) {
        case 0:
            typed(character(in, head));
            break;
        case 1: {
            const int n = static_cast<std::int8_t>(in.byte());
            const TTermKey k = functionKey(n);
            FUZZ_CHECK((k.keyCode == kbNoKey) == (n < 1 || n > 63));
            FUZZ_CHECK((k.keyCode & 0xFF) == 0);
            break;
        }
        case 2: {
            const TTermKey k = altCharKey(character(in, head));
            FUZZ_CHECK(k.keyCode == kbNoKey || (k.controlKeyState & kbAltShift) != 0);
            break;
        }
        case 3: {
            mouse.begin();
            const std::size_t count = in.byte();
            for (std::size_t i = 0; i < count && !in.spent(); ++i) {
                const char32_t c = in.byte();
                if (!mouse.parsing()) {
                    typed(c);
                    continue;
                }
                TEvent ev;
                switch (mouse.feed(c, now, ev)) {
                case TSgrMouse::Step::More:
                case TSgrMouse::Step::NoEvent:
                    break;
                case TSgrMouse::Step::Event:
                    checkMouse(ev, mouse);
                    break;
                case TSgrMouse::Step::Bad:
                    FUZZ_CHECK(!mouse.parsing());
                    typed(c);
                    break;
                }
            }
            break;
        }
        case 4: {
            now += in.word();
            TEvent ev;
            const bool held = mouse.buttons() != 0;
            const bool due = held && now >= mouse.nextAutoMs();
            const bool fired = mouse.autoRepeat(now, ev);
            FUZZ_CHECK(fired == due);
            if (fired) {
                FUZZ_CHECK(ev.what == evMouseAuto);
                FUZZ_CHECK(ev.mouse.buttons == mouse.buttons());
                FUZZ_CHECK(mouse.nextAutoMs() > now);
            }
            break;
        }
        case 5:
            if (mouse.parsing()) {
                TEvent ignored;
                mouse.feed(U'\uFFFF', 0, ignored);
                FUZZ_CHECK(!mouse.parsing());
            }
            break;
        }
        checkHeld(mouse, now);
    }
    return 0;
}
