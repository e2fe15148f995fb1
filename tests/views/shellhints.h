// What the status line hints while the operator walks the parts of the menu
// that both programs' shells have (the system menu, Windows), by keys from
// the start. Each program's shell test adds the cases of its own windows.
#pragma once
#include <vector>

#include "tv/tkeys.h"

struct HintCase {
    const char* how;
    std::vector<ushort> keys;  // from the start
    const char* hint;          // after " Alt-X Exit │ "
};

inline const std::vector<HintCase> sharedMenuHints = {
    {"F10: the system menu's title", {kbF10}, "System menu"},
    {"the system menu open", {kbF10, kbEnter}, "Version & Copyright info"},
    {"the system menu's second item", {kbF10, kbEnter, kbDown}, "Exit to DOS"},
    {"the Windows title", {kbF10, kbRight, kbRight}, "Open & arrange windows"},
    {"the Windows menu open", {kbF10, kbRight, kbRight, kbEnter}, "Change size or position of the active window"},
    {"the Windows menu's second item", {kbF10, kbRight, kbRight, kbEnter, kbDown}, "Make the next window active"},
};

// The shared cases, then a program's own.
inline std::vector<HintCase> withSharedMenu(const std::vector<HintCase>& own)
{
    std::vector<HintCase> all = sharedMenuHints;
    all.insert(all.end(), own.begin(), own.end());
    return all;
}
