// The backend of a program that links tv_memory (the tests): in memory.
#include "tv/backends/memorybackend.h"

std::unique_ptr<TBackend> makeBackend()
{
    return makeMemoryBackend();
}
