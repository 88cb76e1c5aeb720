// The pages of a block are touched ahead of its writer, never where the
// writer has claimed, and never after the warming is stopped.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>

#include "platform/files/PageWarmer.h"

namespace {

struct TMappedBlock {
    explicit TMappedBlock(std::size_t size)
        : Size(size), Bytes(static_cast<char *>(
                          ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
    {
    }
    ~TMappedBlock() { ::munmap(Bytes, Size); }
    std::size_t Size;
    char *Bytes;
};

char PatternAt(std::size_t offset)
{
    return char(1 + offset % 251);
}

TEST(PageWarmer, WhatTheWriterClaimedIsLeftToIt)
{
    // Steps smaller and larger than the warmer's blocks, so that the writer
    // is behind the warmer at times and ahead of it at others.
    for (const std::size_t step : {std::size_t(4093), std::size_t(3 << 20) + 17}) {
        TMappedBlock block(48 << 20);
        TPageWarmer warmer(block.Bytes, block.Bytes + block.Size);
        for (std::size_t at = 0; at < block.Size; at += step) {
            const std::size_t end = std::min(block.Size, at + step);
            warmer.Claim(block.Bytes + end);
            for (std::size_t i = at; i < end; ++i)
                block.Bytes[i] = PatternAt(i);
        }
        warmer.Stop();
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < block.Size; ++i)
            wrong += block.Bytes[i] != PatternAt(i);
        EXPECT_EQ(wrong, 0u) << step;
    }
}

TEST(PageWarmer, NothingIsTouchedOnceStopped)
{
    TMappedBlock block(64 << 20);
    {
        TPageWarmer warmer(block.Bytes, block.Bytes + block.Size);
        warmer.Claim(block.Bytes + 4096);
        warmer.Stop();
        // A write to the block from here on would end the test program.
        ASSERT_EQ(::mprotect(block.Bytes, block.Size, PROT_NONE), 0);
    }
    ASSERT_EQ(::mprotect(block.Bytes, block.Size, PROT_READ | PROT_WRITE), 0);
}

} // namespace
