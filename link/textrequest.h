// TextRequest: one radiotext to the coder (items 22 to 25): the item code,
// then 32 or 64 characters, no terminator.
//
// text points into a buffer of the owner's that holds at least 64 characters
// (blank-padded); code chooses the length: 22 and 23 send 32 characters, 24
// and 25 send 64. transmit() takes its copy of the code and the characters
// before the frame begins, so a new text stored while the frame is on the
// wire never mixes into it: it goes out whole in a frame of its own once the
// request is queued again.
#pragma once
#include <cstdint>

#include "link/txrequest.h"

class TextRequest : public TxRequest {
public:
    TextRequest(const char* aText, std::uint16_t aCode) : text(aText), code(aCode) {}
    std::uint16_t transmit(FrameChannel& channel) override;

    const char* text;
    std::uint16_t code;
};
