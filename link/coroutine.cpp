#include "link/coroutine.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(LINK_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

constexpr unsigned char stackPattern = 0xA5;

// The address sanitizer keeps its own idea of which stack is running; every
// switch between stacks has to be announced before it and confirmed after it.
#if defined(LINK_ADDRESS_SANITIZER)
void startSwitch(void** fakeStack, const void* bottom, std::size_t size)
{
    __sanitizer_start_switch_fiber(fakeStack, bottom, size);
}
void finishSwitch(void* fakeStack, const void** oldBottom, std::size_t* oldSize)
{
    __sanitizer_finish_switch_fiber(fakeStack, oldBottom, oldSize);
}
// Frames that ended on a task stack leave their red zones poisoned; the
// region must be clean before it is filled and before it is unmapped (a later
// mapping may reuse the addresses).
void unpoison(void* memory, std::size_t size)
{
    __asan_unpoison_memory_region(memory, size);
}
#else
void startSwitch(void**, const void*, std::size_t) {}
void finishSwitch(void*, const void**, std::size_t*) {}
void unpoison(void*, std::size_t) {}
#endif

std::size_t pageSize()
{
    long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

}  // namespace

// Hands Boost.Context the stack this object already owns; the memory is
// unmapped by the Coroutine itself, after the fiber is gone.
class Coroutine::StackAllocator {
public:
    StackAllocator(void* top, std::size_t size) : top_(top), size_(size) {}
    boost::context::stack_context allocate()
    {
        boost::context::stack_context sctx;
        sctx.sp = top_;
        sctx.size = size_;
        return sctx;
    }
    void deallocate(boost::context::stack_context&) noexcept {}

private:
    void* top_;
    std::size_t size_;
};

Coroutine::Coroutine(std::size_t stackSize)
{
    const std::size_t page = pageSize();
    if (stackSize < minimumStackSize)
        stackSize = minimumStackSize;
    stackSize_ = (stackSize + page - 1) / page * page;
    mapSize_ = stackSize_ + page;

    void* map = ::mmap(nullptr, mapSize_, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (map == MAP_FAILED)
        throw std::bad_alloc();
    map_ = static_cast<unsigned char*>(map);
    // The lowest page stays inaccessible: running off the stack faults there.
    if (::mprotect(map_, page, PROT_NONE) != 0) {
        ::munmap(map_, mapSize_);
        throw std::bad_alloc();
    }
    stackBottom_ = map_ + page;
    unpoison(stackBottom_, stackSize_);
    std::memset(stackBottom_, stackPattern, stackSize_);

    task_ = start();
}

boost::context::fiber Coroutine::start()
{
    return boost::context::fiber(
        std::allocator_arg, StackAllocator(stackBottom_ + stackSize_, stackSize_),
        [this](boost::context::fiber&& caller) {
            finishSwitch(nullptr, &callerStackBottom_, &callerStackSize_);
            caller_ = std::move(caller);
            if (!unwinding_) {
                try {
                    body();
                    finished();
                } catch (const Unwind&) {
                    // torn down by the destructor: nothing more to run
                }
            }
            ended_ = true;
            value_ = -1;
            startSwitch(nullptr, callerStackBottom_, callerStackSize_);
            return std::move(caller_);
        });
}

Coroutine::~Coroutine()
{
    // Run the body's stack down through our own switch rather than leaving
    // it to the fiber's destructor, so that the sanitizer sees every switch
    // and a task that never ran still leaves through its entry function.
    if (!ended_ && current_ != this) {
        unwinding_ = true;
        resume(1);
    }
    task_ = boost::context::fiber();
    unpoison(stackBottom_, stackSize_);
    ::munmap(map_, mapSize_);
}

std::int16_t Coroutine::resume(std::int16_t value)
{
    if (current_ == this)
        std::abort();  // a task cannot resume itself: it would jump into its own running frames
    if (ended_)
        return -1;
    started_ = true;
    value_ = value == 0 ? 1 : value;
    resumer_ = current_;
    current_ = this;
    void* fakeStack = nullptr;
    startSwitch(&fakeStack, stackBottom_, stackSize_);
    task_ = std::move(task_).resume();
    finishSwitch(fakeStack, nullptr, nullptr);
    current_ = resumer_;
    return value_;
}

std::int16_t Coroutine::yield(std::int16_t value)
{
    if (current_ != this)
        std::abort();  // only the task's own code may yield it
    value_ = value == 0 ? 1 : value;
    current_ = resumer_;
    void* fakeStack = nullptr;
    startSwitch(&fakeStack, callerStackBottom_, callerStackSize_);
    caller_ = std::move(caller_).resume();
    finishSwitch(fakeStack, &callerStackBottom_, &callerStackSize_);
    current_ = this;
    if (unwinding_)
        throw Unwind{};
    return value_;
}

std::size_t Coroutine::stackHighWater() const
{
    std::size_t untouched = 0;
    while (untouched < stackSize_ && stackBottom_[untouched] == stackPattern)
        ++untouched;
    return stackSize_ - untouched;
}
