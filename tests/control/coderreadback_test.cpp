// The read-back model fed the link's broadcasts directly, with what a
// hostile or odd coder may report: every answer stays one clean line in the
// command syntax.
#include "control/coderreadback.h"

#include <gtest/gtest.h>

#include <cstring>

#include "control/commandline.h"
#include "link/commnotice.h"
#include "link/itemcodes.h"

namespace {

void reply(CoderReadback& r, std::uint16_t command, std::uint16_t code, void* data)
{
    CommNotice notice{code, data};
    r.hear(command, &notice);
}

TEST(CoderReadback, OddReportsReadAsCleanLines)
{
    CoderReadback r;
    EXPECT_TRUE(r.all().empty());

    std::uint16_t phase = 0xAF17;  // far outside the span the coder reports as valid
    reply(r, cmCommExtReply, subcode::phase, &phase);
    EXPECT_EQ(*r.value("PHASE"), "PHASE=-36774");

    std::int16_t ltd = 100;
    reply(r, cmCommReply, item::localTimeDiff, &ltd);
    EXPECT_EQ(*r.value("LTD"), "LTD=+50:00");

    // CP437 control pictures, a NUL and the blanks the coder pads with.
    char text[65];
    std::memset(text, ' ', 64);
    std::memcpy(text, "A\x0A\x0D\x07 \x82", 6);
    text[10] = '\0';
    text[64] = '\0';
    reply(r, cmCommReply, item::textA64, text);
    EXPECT_EQ(*r.value("RT"), "RT=A\xE2\x97\x99\xE2\x99\xAA\xE2\x80\xA2 \xC3\xA9");

    AfListReply af{};
    const std::uint8_t codes[] = {229, 1, 204, 205, 250, 1, 250, 135, 253, 2, 0, 251, 250};
    af.count = sizeof codes;
    std::memcpy(af.bytes, codes, sizeof codes);
    reply(r, cmCommReply, item::afList, &af);
    EXPECT_EQ(*r.value("AF"), "AF=87.6,107.9,153k,1602k,+0.025,87.7,0,251,250");

    // More names than there are places: the first eight.
    RdsPsNameList names{};
    names.count = 12;
    for (int i = 0; i < 8; ++i) {
        std::memcpy(names.names[i], "NAME    ", 9);
        names.names[i][4] = static_cast<char>('1' + i);
    }
    reply(r, cmCommExtReply, subcode::psNames, &names);
    EXPECT_EQ(*r.value("PS8"), "PS8=NAME8");
    EXPECT_EQ(*r.value("PSON"), "PSON=1,2,3,4,5,6,7,8");

    reply(r, cmCommReply, item::pty | 31, nullptr);
    reply(r, cmCommReply, item::decoderInfo | 15, nullptr);
    reply(r, cmCommReply, item::abFlag | 1, nullptr);
    reply(r, cmCommReply, item::musicSpeech, nullptr);
    EXPECT_EQ(*r.value("PTY"), "PTY=31");
    EXPECT_EQ(*r.value("DI"), "DI=15");
    EXPECT_EQ(*r.value("RTFLAG"), "RTFLAG=B");
    EXPECT_EQ(*r.value("MS"), "MS=S");

    for (const std::string& line : r.all())
        EXPECT_EQ(textProblem(line), "") << line;
    EXPECT_FALSE(r.value("NOSUCHKEY"));

    r.hear(cmCommError, const_cast<char*>("No response"));
    EXPECT_EQ(r.link(0).rfind("LINK=waiting for the coder; last error: No response (", 0), 0u);
    r.clear();
    EXPECT_TRUE(r.all().empty());
}

}  // namespace
