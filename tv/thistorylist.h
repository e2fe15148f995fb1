// The history lists: texts that input lines had, kept per history id for the
// whole run (one global store, as in Turbo Vision).
//
// historyAdd puts a text at the front of its list (index 0 is the newest); an
// equal text already in the list moves to the front instead of being doubled.
// Empty texts are not recorded and texts are cut at maxHistoryText characters.
// The store is bounded: at most historySize bytes in all (a text costs its length
// plus 3), the oldest entries of all lists going first. historyStr returns
// nullptr for an index out of range; its pointer is valid until the next change.
#pragma once
#include "tv/ttypes.h"

inline constexpr int historySize = 1024;
inline constexpr int maxHistoryText = 255;

void historyAdd(uchar id, const char* str);
int historyCount(uchar id);
const char* historyStr(uchar id, int index);
void clearHistory();
