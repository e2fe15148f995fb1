// newStr: a heap copy of a text, as menus and status items keep their own
// (the texts handed to them are often temporaries). Null gives null; the
// caller frees the copy with delete[].
#pragma once

char* newStr(const char* s);
