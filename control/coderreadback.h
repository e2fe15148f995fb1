// CoderReadback: what the coder last reported, item by item, as the command
// set writes it. It hears every broadcast of the link (hear(), called by the
// program before the application gets the broadcast) and keeps copies: the
// payloads live on the task's stack only during the broadcast.
//
// A get is answered from here and from nowhere else: never a guess. An item
// the coder has not reported since the program started is answered as not
// reported. The link's own state (LINK?) is kept from cmCommState,
// cmCommError and cmCommHealth: whether the coder answers, the last error
// text, and the seconds since the last completed cycle (pc::nowNs() at the
// cmCommState that said so).
//
// Texts come as code page 437 bytes and are answered as UTF-8, without the
// blanks the coder pads them with at the end. The keys: PI, PS1..PS8 (the
// coder's name list in its order), PSON, PSGROUPS, PSNOW (the name on the
// air), RT, RTB, RTFLAG, PTY, TA, TP, MS, DI, AF, LTD, AMP, PHASE, STATUS and
// TIME (the coder's clock, from its status record).
//
// Listeners (the command set, the TA timeout) are told after each report
// was taken, on the task's stack: they must stay short.
//
// The station file and the alarms (later) read the same model: it is the one
// place that knows what the coder reported.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/replyitems.h"

class ReadbackListener {
public:
    virtual ~ReadbackListener() = default;
    // A broadcast of the link was taken (cmCommReply or cmCommExtReply with
    // its item or sub-code, or any other command with code 0).
    virtual void heard(std::uint16_t command, std::uint16_t code) = 0;
};

class CoderReadback {
public:
    // One link broadcast (command, info as the link sends them).
    void hear(std::uint16_t command, void* info);

    // "KEY=VALUE" for a key of the command set, from the last report; an
    // empty optional for a key the coder has not reported (or one this model
    // does not know: the caller tells them apart by the command set's keys).
    std::optional<std::string> value(const std::string& key) const;
    // Every reported value, one "KEY=VALUE" each, in the command set's order.
    std::vector<std::string> all() const;
    // LINK=... for LINK?.
    std::string link(std::int64_t nowNs) const;
    // The keys this model answers, in the command set's order.
    static const std::vector<std::string>& keys();

    // The raw values, for the command set and the feeds.
    std::optional<std::vector<std::string>> psNames() const { return psNames_; }  // CP437, 8 each
    std::optional<bool> ta() const { return ta_; }
    // Cycles the link completed (cmCommState with the previous cycle good).
    std::uint64_t cyclesComplete() const { return cyclesComplete_; }

    void addListener(ReadbackListener* listener);
    void removeListener(ReadbackListener* listener);

    // Forgets every report (tests).
    void clear();

private:
    void reply(std::uint16_t code, const void* data);
    void extReply(std::uint16_t code, const void* data);
    void tell(std::uint16_t command, std::uint16_t code);

    std::optional<std::uint16_t> pi_;
    std::optional<std::int16_t> ltd_;
    std::optional<std::vector<std::uint8_t>> af_;
    std::optional<std::string> psNow_;
    std::optional<std::vector<std::string>> psNames_;
    std::optional<std::uint16_t> psGroups_;
    std::optional<std::string> textA_, textB_;
    std::optional<bool> tp_, ta_, music_, flagB_;
    std::optional<std::uint16_t> di_, pty_;
    std::optional<std::uint16_t> amplitude_, phase_;
    std::optional<CoderStatusReply> status_;

    std::uint64_t cyclesComplete_ = 0;
    std::int64_t lastGoodNs_ = -1;
    std::int64_t lastErrorNs_ = -1;
    bool silent_ = false;
    std::string lastError_;
    std::vector<ReadbackListener*> listeners_;
};

// The program's one model (built on first use, never destroyed).
CoderReadback& coderReadback();
