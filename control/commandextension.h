// CommandExtension: keys of the command set that one program adds (psctl's
// INSERT and RESUME). The command set asks its extension for every key it
// does not know itself.
#pragma once
#include <string>
#include <vector>

class TxRequest;

// What a set started: refused (why), or the requests whose frames carry it;
// the set is done when each of them has been acknowledged since (see
// TxRequest::acknowledged). No requests and no error: done at once.
struct SetStarted {
    std::string error;
    std::vector<TxRequest*> carriers;
};

class CommandExtension {
public:
    virtual ~CommandExtension() = default;
    // Whether the key is the extension's.
    virtual bool handles(const std::string& key) const = 0;
    // Whether the key is written alone, without a value (RESUME); any other
    // key written alone is refused before set() sees it.
    virtual bool bare(const std::string& /*key*/) const { return false; }
    // A set of one of its keys (value as given, UTF-8).
    virtual SetStarted set(const std::string& key, const std::string& value) = 0;
};
