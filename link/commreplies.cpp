// CommTask's reply reader: the coder's answer to a poll is a sequence of
// items, each with its own check block, ended by item 0 with sub-code 0.
// Every item is read completely and verified before it is broadcast; any
// failing read or check leaves through onError() and a malformed item
// through checkFormat(), so neither returns here. The records live in this
// frame, on the task's stack, only for the broadcast.
#include "link/commnotice.h"
#include "link/commtask.h"
#include "link/itemcodes.h"
#include "link/replyitems.h"

#include <algorithm>

namespace {

// Items without payload: the flag-carrying codes.
bool isBareItem(std::uint16_t code)
{
    return item::flagRange.contains(code) || item::abFlagRange.contains(code) ||
           item::spareFlagsLow.contains(code) || item::spareFlagsMid.contains(code) ||
           item::decoderInfoRange.contains(code) || item::spareFlagsHigh.contains(code) ||
           item::ptyRange.contains(code);
}

// What is still to come after an item's payload: its check block, and the
// end item that closes every reply sequence. Said to the channel as soon as
// an item's length is known, so that the user interface is woken when the
// bytes can be in, not for each of them (FrameChannel::expect).
constexpr std::uint16_t checkBytes = 5;
constexpr std::uint16_t endItemBytes = 9;
constexpr std::uint16_t afterPayload = checkBytes + endItemBytes;

}  // namespace

template <std::size_t N>
void CommTask::readText(char (&text)[N])
{
    for (std::size_t i = 0; i + 1 < N; ++i) {
        std::uint8_t byte = 0;
        getByte(byte);
        text[i] = static_cast<char>(byte);
    }
    text[N - 1] = '\0';
}

void CommTask::readReplies()
{
    const bool psctl = profile == Profile::psctl;
    for (;;) {
        expect(endItemBytes);  // the shortest rest of a reply
        std::uint16_t code = 0;
        getWord(code);
        if (code == item::extended) {
            std::uint16_t subCode = 0;
            getWord(subCode);
            if (subCode != subcode::end) {
                readExtReply(subCode);
                continue;
            }
            readCheck();
            verifyCheck();
            return;
        }
        if (code == item::afList) {
            AfListReply list{};
            getWord(list.count);
            checkFormat(list.count <= AfListReply::capacity);
            expect(static_cast<std::uint16_t>(list.count + afterPayload));
            for (std::uint16_t i = 0; i < list.count; ++i)
                getByte(list.bytes[i]);
            readCheck();
            verifyCheck();
            notifyCommReply(code, &list);
        } else if (code == item::psOnAir) {
            expect(8 + afterPayload);
            char name[9];
            readText(name);
            readCheck();
            verifyCheck();
            notifyCommReply(code, name);
        } else if ((code >= item::pi && code <= item::spareWord) || item::registerRange.contains(code)) {
            expect(2 + afterPayload);
            std::uint16_t word = 0;
            getWord(word);
            readCheck();
            verifyCheck();
            if (code <= item::spareWord || psctl)
                notifyCommReply(code, &word);
        } else if (code == item::scheduleInfo) {
            expect(4 + afterPayload);
            WordPairReply pair{};
            getWord(pair.first);
            getWord(pair.second);
            readCheck();
            verifyCheck();
            if (psctl)
                notifyCommReply(code, &pair);
        } else if (code == item::psTexts) {
            PsTextsReply texts{};
            getWord(texts.length);
            checkFormat(texts.length <= PsTextsReply::capacity);
            expect(static_cast<std::uint16_t>(texts.length + afterPayload));
            for (std::uint16_t i = 0; i < texts.length; ++i)
                getByte(texts.bytes[i]);
            readCheck();
            verifyCheck();
            if (psctl)
                notifyCommReply(code, &texts);
        } else if (code == item::textA32 || code == item::textB32) {
            expect(32 + afterPayload);
            char text[33];
            readText(text);
            readCheck();
            verifyCheck();
            notifyCommReply(code, text);
        } else if (code == item::textA64 || code == item::textB64) {
            expect(64 + afterPayload);
            char text[65];
            readText(text);
            readCheck();
            verifyCheck();
            notifyCommReply(code, text);
        } else if (isBareItem(code)) {
            expect(afterPayload);
            readCheck();
            verifyCheck();
            notifyCommReply(code, nullptr);
        } else {
            checkFormat(false);
        }
    }
}

// The names of a PS name list. Only eight have a place in the record; any
// further names are still read, so that the item's check block can be
// verified, and then dropped. The count goes out as the coder sent it.
template <class List>
void CommTask::readPsNames(std::uint16_t count)
{
    List list{};
    list.count = count;
    expect(static_cast<std::uint16_t>(std::min<std::uint32_t>(count * 8u + afterPayload, 0xFFFF)));
    for (std::uint16_t n = 0; n < count; ++n) {
        char discard[9];
        char* name = n < psNameListEntries ? list.names[n] : discard;
        for (int i = 0; i < 8; ++i) {
            std::uint8_t byte = 0;
            getByte(byte);
            name[i] = static_cast<char>(byte);
        }
        name[8] = '\0';
    }
    readCheck();
    verifyCheck();
    notifyCommExtReply(subcode::psNames, &list);
}

void CommTask::readExtReply(std::uint16_t subCode)
{
    switch (subCode) {
    case subcode::coderStatus: {
        expect(16 + afterPayload);
        CoderStatusReply status{};
        getWord(status.first);
        getWord(status.second);
        getLong(status.value);
        for (auto& b : status.bytes)
            getByte(b);
        readCheck();
        verifyCheck();
        notifyCommExtReply(subCode, &status);
        return;
    }
    case subcode::amplitude:
    case subcode::phase: {
        expect(2 + afterPayload);
        std::uint16_t word = 0;
        getWord(word);
        readCheck();
        verifyCheck();
        notifyCommExtReply(subCode, &word);
        return;
    }
    case subcode::psNames: {
        std::uint16_t count = 0;
        getWord(count);
        if (count == 0) {
            expect(2 + afterPayload);
            GroupsPerPsReply groups{0, 0};
            getWord(groups.value);
            readCheck();
            verifyCheck();
            notifyCommExtReply(subCode, &groups);
        } else if (profile == Profile::psctl) {
            readPsNames<PsctlPsNameList>(count);
        } else {
            readPsNames<RdsPsNameList>(count);
        }
        return;
    }
    default:
        checkFormat(false);
    }
}
