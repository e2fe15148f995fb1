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
// happened within answerBoundNs (PendingCommands does the waiting). Two sets
// of one key before its frame goes out share the frame: the later value
// goes, and both are answered when it is acknowledged. The windows follow
// through the coder's reports, as they follow a coder changed by anyone; a
// control the operator changed and has not sent keeps the operator's value
// meanwhile (the windows' rule).
//
// Keys (rdsctl; psctl adds its own through a CommandExtension):
//   PI=C201  PS1..PS8=text  PSON=1,3  PSGROUPS=40  RT= RTB=  RTFLAG=A|B
//   PTY=7|Culture  TA=0|1  TP=0|1  MS=M|S  DI=0..15  AF=87.6,97.5,531k
//   LTD=+1:00  AMP=2000  PHASE=90  TEST=00|11|01|END  TIME=PC
// Gets: KEY? for each that the coder reports (CoderReadback's keys, TEST
// excepted), ?? for all, LINK?.
//
// The PS names: the coder takes the enabled names as one list and reports
// that list. The set keeps its own eight names and their marks, taken from
// the coder's report (and again from any report of a list it did not send,
// unless its own list is still queued), so that PS3=NEWS changes one name
// and leaves the others. PSn=text puts the name in the rotation (enables
// it); PSn= takes it out. PSON=1,3 names the enabled ones. The coder needs
// at least one. Until the coder has reported its list, PS sets are refused:
// they would wipe names nobody meant to change. PSn? and PSON? answer in the
// set's numbering while the coder's list is the one the set sent, else in
// the coder's own order.
//
// Its requests are the program's, one of each kind for the whole run, never
// destroyed (the link may hold them at program end, as the windows'
// requests); command sets made one after another (tests) share them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "control/coderreadback.h"
#include "control/commandextension.h"
#include "control/commandline.h"

class TxRequest;
struct CommandRequests;

class CommandSet : private ReadbackListener {
public:
    static constexpr std::int64_t answerBoundNs = 10'000'000'000;

    // The extension is not owned and must outlive the set; null: none. The
    // readback (null: the program's coderReadback()) must outlive it too.
    explicit CommandSet(CommandExtension* extension = nullptr, CoderReadback* readback = nullptr);
    ~CommandSet() override;
    CommandSet(const CommandSet&) = delete;
    CommandSet& operator=(const CommandSet&) = delete;

    // Starts a set (the line's kind is set).
    SetStarted set(const CommandLine& line);
    // The answer lines of a get or ?? (the line's kind), ending in "OK", or
    // one "ERR ..." line.
    std::vector<std::string> get(const CommandLine& line, std::int64_t nowNs) const;
    // Whether the key is one this set (or its extension) takes.
    bool knows(const std::string& key) const;

    CoderReadback& readback() const { return readback_; }

    // Where the requests go: the link's queue (commTask) unless a test or
    // the fuzzer says otherwise.
    void (*queue)(TxRequest* request);

private:
    void heard(std::uint16_t command, std::uint16_t code) override;
    SetStarted setPsName(int slot, const std::string& value);
    SetStarted setPsOn(const std::string& value);
    SetStarted sendPsList();
    std::vector<std::string> packedNames() const;
    bool psInStep() const;
    std::optional<std::string> psValue(const std::string& key) const;
    void takeReportedNames();
    SetStarted queued(std::initializer_list<TxRequest*> carriers);

    CommandExtension* extension_;
    CoderReadback& readback_;
    CommandRequests* r_;

    // The eight names (CP437, 8 characters) and their marks.
    bool psKnown_ = false;
    std::string psNames_[8];
    bool psOn_[8] = {};
};
