#include "platform/files/PageWarmer.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>

namespace {

constexpr std::size_t Page = 4096;
constexpr std::size_t Block = 256 << 10;
// How far the warmer runs ahead of the writer: far enough to stay ahead,
// near enough not to touch much that a text read in full will not need.
constexpr std::size_t BlocksAhead = 256;
constexpr std::size_t SmallestBlocks = 128;

void Touch(char *begin, std::size_t length)
{
    // The page tables in one call, then a write to every page, which is
    // what makes the host give the page its memory.
    ::madvise(begin, length, MADV_POPULATE_WRITE);
    for (std::size_t offset = 0; offset < length; offset += Page)
        static_cast<volatile char *>(begin)[offset] = 0;
}

} // namespace

TPageWarmer::TPageWarmer(char *begin, char *end)
{
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + Page - 1) & ~std::uintptr_t(Page - 1);
    const auto last = reinterpret_cast<std::uintptr_t>(end);
    if (last < first + SmallestBlocks * Block)
        return;
    FBegin = reinterpret_cast<char *>(first);
    FBlocks = (last - first) / Block;
    FThread = std::thread(&TPageWarmer::Warm, this);
}

TPageWarmer::~TPageWarmer()
{
    Stop();
}

void TPageWarmer::Claim(const char *end)
{
    if (!FThread.joinable() || end <= FBegin)
        return;
    const std::size_t blocks = std::min(FBlocks, (std::size_t(end - FBegin) + Block - 1) / Block);
    std::unique_lock lock(FMutex);
    if (blocks <= FClaimed)
        return;
    FClaimed = blocks;
    FNext = std::max(FNext, blocks);
    FChanged.notify_all();
    FChanged.wait(lock, [&] { return !FWarming || FWarmingBlock >= blocks; });
}

void TPageWarmer::Stop()
{
    if (!FThread.joinable())
        return;
    {
        const std::lock_guard lock(FMutex);
        FStopped = true;
    }
    FChanged.notify_all();
    FThread.join();
}

void TPageWarmer::Warm()
{
    std::unique_lock lock(FMutex);
    for (;;) {
        FChanged.wait(lock, [this] { return FStopped || FNext >= FBlocks || FNext < FClaimed + BlocksAhead; });
        if (FStopped || FNext >= FBlocks)
            return;
        const std::size_t block = FWarmingBlock = FNext++;
        FWarming = true;
        lock.unlock();
        Touch(FBegin + block * Block, Block);
        lock.lock();
        FWarming = false;
        FChanged.notify_all();
    }
}
