// The schedule's requests: the PS text list (item 7) and psctl's instances
// of it and of the link's RDS groups per PS change (link/psnamerequests.h:
// item 0, sub-code 11 with no names).
//
//     list of AB and CDE:  00 07 00 07 41 42 00 43 44 45 00
//     empty list:          00 07 00 00
//     groups count 4:      00 00 00 0B 00 00 00 04
//
// A list frame is written from a copy of texts and length taken when its
// transmit begins: the schedule may build a new list at any byte the task
// waits for, and that list then goes out in a frame of its own right after
// (the queue takes the request again once this frame is done), so no frame
// ever mixes two lists. A list the coder does not acknowledge stays queued
// and goes again after the next poll, with the list as it is then. An
// acknowledged list that is still the current one (not rebuilt while its
// frame was on the wire) broadcasts cmPsListSent to the application, with
// the request as its info.
//
// The instances live for the whole run, since the communication task may
// still hold them while the windows are destroyed at program end. Their
// buffers are plain arrays: at static destruction the task may still be
// inside a transmit when it is stopped, so nothing here frees memory.
#pragma once
#include <cstdint>
#include <vector>

#include "link/psnamerequests.h"
#include "link/replyitems.h"
#include "link/txrequest.h"

class PsTextListRequest : public TxRequest {
public:
    static constexpr std::uint16_t maxCapacity = 2048;  // what the coder takes in one list

    // capacity: bytes of texts (texts and their zero bytes), at most maxCapacity.
    explicit PsTextListRequest(std::uint16_t capacity);
    std::uint16_t transmit(FrameChannel& channel) override;

    std::uint16_t capacity() const { return capacity_; }
    // The payload a frame would carry now (a length beyond capacity is cut).
    std::vector<std::uint8_t> payload() const;

    std::uint16_t length = 0;        // bytes of texts to send
    char texts[maxCapacity] = {};    // the texts, each followed by one zero byte; capacity() are used

private:
    std::uint16_t capacity_;
    char sending_[maxCapacity] = {};  // the copy the current frame is written from
};

inline constexpr std::uint16_t scheduleListCapacity = PsTextsReply::capacity;
inline constexpr std::uint16_t insertListCapacity = 44;

extern PsTextListRequest scheduleRequest;  // the due slots' texts
extern PsTextListRequest insertRequest;    // one text from the editor's Insert
extern PsGroupsRequest psGroupsRequest;

// Where the schedule's requests are queued: the communication task's queue
// (queueRequest) unless a test points this at a queue of its own.
extern void (*queuePsRequest)(TxRequest* request);
