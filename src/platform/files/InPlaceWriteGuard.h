#pragma once

// A file written in place is half old, half new while it is written, and
// only the one saving knows where else the new content can be kept first
// (the document's recovery record). So the saver sets a guard for the one
// save, and the file writer calls it just before it overwrites in place.

#include <functional>

class TInPlaceWriteGuard {
public:
    // Set for the guard's life on the calling thread.
    explicit TInPlaceWriteGuard(std::function<void()> beforeWriting);
    ~TInPlaceWriteGuard();
    TInPlaceWriteGuard(const TInPlaceWriteGuard &) = delete;
    TInPlaceWriteGuard &operator=(const TInPlaceWriteGuard &) = delete;

    // Runs the guard set on this thread, if any.
    static void BeforeWritingInPlace();

private:
    std::function<void()> FBeforeWriting;
    TInPlaceWriteGuard *FOuter;
};
