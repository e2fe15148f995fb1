#include "rdsctl/afcode.h"

#include "rdsctl/afeditcommands.h"

namespace {

constexpr int filler = 205;
constexpr int firstNum = 224;
constexpr int lastNum = 249;
constexpr int lfMf = 250;
constexpr int plus25 = 253;
constexpr int plus50 = 254;
constexpr int plus75 = 255;
constexpr int lastFrequency = 204;

void writeFrequency(std::ostream& stream, int code, int context)
{
    if (context == lfMf) {
        // Long wave 153..279 kHz, then medium wave from 531 kHz, 9 kHz apart.
        stream << (code <= 15 ? 9 * code + 144 : 9 * code + 387) << 'k';
        return;
    }
    double mhz = code / 10.0 + 87.5;
    if (context == plus25)
        mhz += 0.025;
    else if (context == plus50)
        mhz += 0.050;
    else if (context == plus75)
        mhz += 0.075;
    stream.unsetf(std::ios::floatfield);
    stream.precision(6);
    stream << mhz << 'M';
}

}  // namespace

std::ostream& writeAfCode(std::ostream& stream, const AfCodeItem& item)
{
    const std::ios::fmtflags flags = stream.flags();
    const std::streamsize precision = stream.precision();
    const int code = item.code;

    if (item.mode == cmShowDec) {
        stream << std::dec << code;
    } else if (item.mode == cmShowHex) {
        stream << "0x" << std::hex << std::nouppercase << code;
    } else if (code == filler) {
        stream << "Filler";
    } else if (code >= firstNum && code <= lastNum) {
        stream << "Num " << std::dec << code - firstNum;
    } else if (code == lfMf) {
        stream << "LF/MF";
    } else if (code == plus25) {
        stream << "+0.025";
    } else if (code == plus50) {
        stream << "+0.050";
    } else if (code == plus75) {
        stream << "+0.075";
    } else if (code >= 1 && code <= lastFrequency) {
        stream << std::dec;
        if (item.mode == cmShowHz)
            writeFrequency(stream, code, item.context);
        else
            stream << code;
    }
    // 0, 206..223, 251 and 252 have no name: nothing is written.

    stream.flags(flags);
    stream.precision(precision);
    return stream;
}
