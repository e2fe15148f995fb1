// OutputFile: one of q47sim's streams (groups, signal, receiver view) to a
// file, a FIFO, a pipe or the terminal, without ever holding the coder up.
//
// "-" is standard output. A FIFO is opened read-write, so that opening
// never waits for a reader and writing never fails for want of one (the
// pipe keeps what it can until a reader comes). Pipes, FIFOs and terminals
// are written without blocking: what the reader has not taken waits in a
// buffer of up to maxPending bytes, and beyond that new data is dropped and
// counted, as a receiver that cannot keep up misses groups. A regular file
// is created or truncated.
//
// Failure: a write that fails for good (a full disk, a file-size limit,
// /dev/full, a reader gone from a pipe) ends the output: what is pending and
// all that follows is dropped and counted, nothing more is written, and the
// failure is told once on standard error under the label given at open
// (none: not told). written() stays the bytes the output really took, so
// that a file's header can be made true to them.
//
// Ownership: the object owns the descriptor it opened (not standard
// output, whose flags it restores when it finishes).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class OutputFile {
public:
    static constexpr std::size_t maxPending = 8 << 20;

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Returns "" or what failed ("open PATH: reason"). label names the
    // output in the message of a failure ("q47sim: --mpx out.wav").
    std::string open(const std::string& path, std::string label = {});
    bool isOpen() const { return fd_ >= 0; }
    bool seekable() const { return seekable_; }
    bool isTerminal() const { return terminal_; }

    void write(const std::vector<std::uint8_t>& bytes);
    void write(const std::string& text);
    // Hands the reader what it takes now; call whenever time passes.
    void flush();
    // Rewrites bytes at the file's start (a WAV header's sizes); only for a
    // seekable file, after a flush.
    void rewriteStart(const std::vector<std::uint8_t>& bytes);
    // Cuts a seekable file to size bytes (a sample the disk took only in
    // part), after a flush; written() follows.
    void truncate(std::uint64_t size);
    void close();

    std::uint64_t dropped() const { return dropped_; }
    std::uint64_t written() const { return written_; }
    // Why the output failed for good ("write: File too large"); "" while it works.
    const std::string& failure() const { return failure_; }

private:
    void fail(int error);

    int fd_ = -1;
    bool own_ = false;
    bool seekable_ = false;
    bool terminal_ = false;
    int savedFlags_ = -1;
    std::vector<std::uint8_t> pending_;
    std::uint64_t dropped_ = 0;
    std::uint64_t written_ = 0;
    std::string label_;
    std::string failure_;
};
