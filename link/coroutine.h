// Coroutine: a minimal cooperative task with a private stack.
//
// The body runs in slices inside another flow of control: resume() runs it
// until it calls yield(), and the next resume() continues exactly there.
// Both directions carry a 16-bit value; a value of 0 arrives as 1, as it did
// with the jump-buffer switch this class was first written with. When the
// body returns, finished() runs once and the pending resume() returns -1.
//
// The switch is a Boost.Context fiber: one context save and one jump, no
// allocation. The private stack is the object's own mmap'ed region with an
// inaccessible guard page below it, so an overflow stops the program with a
// fault instead of corrupting memory.
//
// Ownership and failure: the object owns its stack. Construction throws
// std::bad_alloc when the stack cannot be mapped (at static initialisation
// that ends the program). Resuming from the task's own stack, or resuming an
// ended task, never switches: the former aborts, the latter returns -1.
// Destroying a task that is suspended unwinds its body (its automatic
// objects are destroyed); a body must therefore never swallow exceptions
// with catch (...).
#pragma once
#include <boost/context/fiber.hpp>
#include <cstddef>
#include <cstdint>

// Whether the address sanitizer watches this build: GCC says so with a
// macro, Clang only through a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define LINK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LINK_ADDRESS_SANITIZER 1
#endif
#endif

class Coroutine {
public:
    // The stack every task gets unless told otherwise: the user interface's
    // broadcast handlers run on it, so it is sized for them with a wide margin
    // (the link tests peak at a few KiB; see stackHighWater()).
#if defined(LINK_ADDRESS_SANITIZER)
    static constexpr std::size_t defaultStackSize = 256 * 1024;
#else
    static constexpr std::size_t defaultStackSize = 64 * 1024;
#endif
    // Requests below this are raised to it.
    static constexpr std::size_t minimumStackSize = 16 * 1024;

    explicit Coroutine(std::size_t stackSize = defaultStackSize);
    virtual ~Coroutine();
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    // Caller side: run the task until it yields (its value) or its body
    // returns (-1).
    std::int16_t resume(std::int16_t value);
    // Task side: give control back to the resumer; returns the value of the
    // next resume().
    std::int16_t yield(std::int16_t value);

    bool started() const { return started_; }
    bool ended() const { return ended_; }
    // The task whose body is running right now, or null on the main flow.
    static Coroutine* current() { return current_; }

    // Deepest use of the private stack so far, in bytes: the stack is filled
    // with a pattern when it is mapped and this finds the lowest byte that
    // was overwritten.
    std::size_t stackHighWater() const;
    std::size_t stackSize() const { return stackSize_; }

protected:
    virtual void body() = 0;
    virtual void finished() {}

private:
    struct Unwind {};              // thrown out of yield() to tear the body down
    class StackAllocator;
    boost::context::fiber start();

    std::size_t stackSize_;
    std::size_t mapSize_;
    unsigned char* map_;           // guard page(s), then the stack
    unsigned char* stackBottom_;   // lowest usable stack byte
    boost::context::fiber task_;   // the task, while it is not running
    boost::context::fiber caller_; // the resumer, while the task runs
    std::int16_t value_ = 0;
    bool started_ = false;
    bool ended_ = false;
    bool unwinding_ = false;
    Coroutine* resumer_ = nullptr; // current_ before our resume()

    // What the address sanitizer needs to follow the switches.
    const void* callerStackBottom_ = nullptr;
    std::size_t callerStackSize_ = 0;

    static inline Coroutine* current_ = nullptr;
};
