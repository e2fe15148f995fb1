#include "tv/thistorylist.h"

#include <cstring>
#include <deque>
#include <string>

namespace {

struct Entry {
    uchar id;
    std::string text;
};

// Oldest first; each list is the entries of one id, read newest first.
std::deque<Entry>& store()
{
    static std::deque<Entry> entries;
    return entries;
}

std::size_t cost(const Entry& e)
{
    return e.text.size() + 3;
}

}  // namespace

void historyAdd(uchar id, const char* str)
{
    if (str == nullptr || *str == '\0')
        return;
    std::string text(str, strnlen(str, maxHistoryText));
    auto& s = store();
    for (auto it = s.begin(); it != s.end(); ++it)
        if (it->id == id && it->text == text) {
            s.erase(it);
            break;
        }
    s.push_back({id, text});
    std::size_t used = 0;
    for (const Entry& e : s)
        used += cost(e);
    while (used > static_cast<std::size_t>(historySize) && s.size() > 1) {
        used -= cost(s.front());
        s.pop_front();
    }
}

int historyCount(uchar id)
{
    int n = 0;
    for (const Entry& e : store())
        if (e.id == id)
            ++n;
    return n;
}

const char* historyStr(uchar id, int index)
{
    if (index < 0)
        return nullptr;
    auto& s = store();
    for (auto it = s.rbegin(); it != s.rend(); ++it)
        if (it->id == id && index-- == 0)
            return it->text.c_str();
    return nullptr;
}

void clearHistory()
{
    store().clear();
}
