// The commands of the AF list editor and the display modes of the AF lists,
// the 32-bit info value that cmAfCode events carry, and deliverEvent.
//
// cmAfDelete, cmAfReplace and cmAfInsert lie in 0..255, so they can be
// disabled in the global command set and the editor's buttons gray out with
// them; the others are always enabled.
#pragma once
#include <cstdint>

#include "tv/ttypes.h"

class TView;

enum : ushort {
    cmAfDelete = 253,    // "~D~elete": delete the focused code
    cmAfReplace = 254,   // "~R~eplace": replace the focused code by the code on offer
    cmAfInsert = 255,    // "~I~nsert": insert the code on offer before the focused item
    cmAfCode = 10003,    // a code is on offer (info: afCodeInfo)
    cmAfOld = 10004,     // "~O~ld": put the focused item back on offer
    cmAfFiller = 10010,  // offer 205
    cmAfNum = 10011,     // offer 224 + the number entered
    cmAfLfMf = 10012,    // offer 250
    cmAfPlus25 = 10013,  // offer 253
    cmAfPlus50 = 10014,  // offer 254
    cmAfPlus75 = 10015,  // offer 255

    // Display modes of the AF lists. Dec is 10024, not 10124: the number is
    // the coder software's own and kept as it stands.
    cmShowCode = 10122,
    cmShowHz = 10123,
    cmShowDec = 10024,
    cmShowHex = 10125,
};

// cmAfCode's info: the code in the low word (-1 for none), the context in the
// high word (the code before the item, -1 for the first item, or
// afKeepContext, which leaves the receiver's context as it is). The entry
// offers a frequency it read with afVhfEntry or afLfMfEntry in place of
// afKeepContext: the receiver's context stays, and the code on offer is
// known to be that kind of frequency (an LF/MF one goes in after code 250).
inline constexpr std::int16_t afNoCode = -1;
inline constexpr std::int16_t afKeepContext = -2;
inline constexpr std::int16_t afVhfEntry = -3;
inline constexpr std::int16_t afLfMfEntry = -4;

constexpr std::int32_t afCodeInfo(std::int16_t code, std::int16_t context)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(context)) << 16 |
                                     static_cast<std::uint16_t>(code));
}
constexpr std::int16_t afInfoCode(std::int32_t info)
{
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(info) & 0xFFFF);
}
constexpr std::int16_t afInfoContext(std::int32_t info)
{
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(info) >> 16);
}

// An event of class what with this command and info as its 32-bit message
// value, handed straight to receiver->handleEvent (not through the event
// queue), so that it is dealt with before the caller goes on. A null
// receiver is ignored.
void deliverEvent(TView* receiver, ushort what, ushort command, std::int32_t info);
