#pragma once

// On a virtual machine the first write to a page of fresh memory can cost
// more than computing what goes into it. A writer filling a large block from
// its start has the pages a little ahead of it touched by a thread of its
// own, so that the two costs overlap instead of adding up.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

class TPageWarmer {
public:
    // The block [begin, end), which is written from begin on. Nothing is
    // done for a small block.
    TPageWarmer(char *begin, char *end);
    ~TPageWarmer();
    TPageWarmer(const TPageWarmer &) = delete;
    TPageWarmer &operator=(const TPageWarmer &) = delete;

    // Waits until the memory below end is the writer's alone: the warmer
    // has done with it, or leaves it to the writer. What the warmer writes
    // there is meaningless, so the writer writes it before it reads it.
    void Claim(const char *end);
    // Ends the warming, before the block is freed or moved.
    void Stop();

private:
    void Warm();

    char *FBegin = nullptr;
    std::size_t FBlocks = 0;
    std::mutex FMutex;
    std::condition_variable FChanged;
    // Blocks below are claimed or warmed; the warmer goes no further than
    // a few blocks beyond the writer's claim.
    std::size_t FNext = 0;
    std::size_t FClaimed = 0;
    std::size_t FWarmingBlock = 0;
    bool FWarming = false;
    bool FStopped = false;
    std::thread FThread;
};
