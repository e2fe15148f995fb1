// PtyLink: q47sim's --link PATH, a symbolic link to the pty's slave under a
// name that stays the same from one q47sim to the next. A new q47sim on the
// same path is, to a program that opens the path, the cable plugged back in.
//
// make() puts the link in place atomically (a new link beside it, renamed
// over the path), replacing only a symbolic link: anything else at the path
// is left alone and refused. remove() takes away the link it made, unless
// another q47sim has taken the path over meanwhile.
#pragma once
#include <string>

class PtyLink {
public:
    // Makes (or replaces) the link path -> target. False: error says what
    // failed, and errno why.
    bool make(const std::string& path, const std::string& target, std::string& error);
    // Removes the link made, if it is still ours; nothing when none was made.
    void remove();

private:
    std::string path_;    // empty: no link made
    std::string target_;
};
