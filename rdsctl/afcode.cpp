#include "rdsctl/afcode.h"

#include "link/codervalues.h"
#include "rdsctl/afeditcommands.h"

using namespace codervalue;

namespace {

void writeFrequency(std::ostream& stream, int code, int context)
{
    if (context == afLfMf) {
        // Long wave 153..279 kHz, then medium wave from 531 kHz, 9 kHz apart.
        stream << lfMfKhz(code) << 'k';
        return;
    }
    double mhz = code / 10.0 + 87.5;
    if (context == afPlus25)
        mhz += 0.025;
    else if (context == afPlus50)
        mhz += 0.050;
    else if (context == afPlus75)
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
    } else if (code == afFiller) {
        stream << "Filler";
    } else if (code >= afFirstCount && code <= afLastCount) {
        stream << "Num " << std::dec << code - afFirstCount;
    } else if (code == afLfMf) {
        stream << "LF/MF";
    } else if (code == afPlus25) {
        stream << "+0.025";
    } else if (code == afPlus50) {
        stream << "+0.050";
    } else if (code == afPlus75) {
        stream << "+0.075";
    } else if (code >= 1 && code <= afLastVhf) {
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
