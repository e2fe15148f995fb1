// AfListRequest: the AF list to the coder (item 1).
//
// Payload: 00 01, the count as a word, then count codes in list order; the
// frame's payload length is count + 4.
//
// The sender stores the list in `data` and queues the request; transmit()
// copies it when the frame begins and writes the frame from the copy, so a
// list stored again while the frame is on the wire (the task yields at every
// byte) never tears it: the frame goes out whole with the list it began
// with, and the request, queued anew by that second store, follows with the
// new list (CommTask re-queues a request queued during its own frame).
// A count above 1024 is sent as 1024.
#pragma once
#include "link/txrequest.h"
#include "link/aflistdata.h"

class AfListRequest : public TxRequest {
public:
    AfListRequest();
    std::uint16_t transmit(FrameChannel& channel) override;

    AfListData data;
};
