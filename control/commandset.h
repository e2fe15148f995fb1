// CommandSet: the keys of the command set, what each set sends and what each
// get answers, the same over every channel and feed.
//
// A set's value is checked with the windows' rules (link/codervalues.h,
// pc/codepage437.h: a text character that code page 437 lacks is refused,
// named as the status line names it); a refused set is answered
// "ERR <reason>" and sends nothing. A good one fills the command set's own
// requests (one object per kind of message for the whole run, as a window's)
// and queues them; it is answered "OK" once the coder has acknowledged every
// frame that carries it, or "ERR no answer from the coder" when that has not
// happened within answerBoundNs. The windows follow through the coder's
// reports, as they follow a coder changed by anyone; a control the operator
// changed and has not sent keeps the operator's value meanwhile (the windows'
// rule).
//
// Keys (rdsctl; psctl adds its own through a CommandExtension):
//   PI=C201  PS1..PS8=text  PSON=1,3  PSGROUPS=40  RT= RTB=  RTFLAG=A|B
//   PTY=7|Culture  TA=0|1  TP=0|1  MS=M|S  DI=0..15  AF=87.6,97.5,531k
//   LTD=+1:00  AMP=2000  PHASE=90  TEST=00|11|01|END  TIME=PC
// Gets: KEY? for each, ?? for all, LINK? (from CoderReadback).
//
// Owns its requests; never destroys them (the link may hold them at program
// end, as the windows' requests).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "control/commandextension.h"
#include "control/commandline.h"

class CommandSet {
public:
    static constexpr std::int64_t answerBoundNs = 10'000'000'000;

    // The extension is not owned and must outlive the set; null: none.
    explicit CommandSet(CommandExtension* extension = nullptr);

    // Starts a set (the line's kind is set).
    SetStarted set(const CommandLine& line);
    // The answer lines of a get or ?? (the line's kind), ending in "OK", or
    // one "ERR ..." line.
    std::vector<std::string> get(const CommandLine& line, std::int64_t nowNs) const;
    // Whether the key is one this set (or its extension) takes.
    bool knows(const std::string& key) const;
};
