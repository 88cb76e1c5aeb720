/*
 * Guards form a per-thread chain through FOuter: construction pushes and destruction pops, and
 * BeforeWritingInPlace runs only the innermost guard's callback.
 */
#include "platform/files/InPlaceWriteGuard.h"

namespace {

thread_local TInPlaceWriteGuard *CurrentGuard = nullptr;

} // namespace

TInPlaceWriteGuard::TInPlaceWriteGuard(std::function<void()> beforeWriting)
    : FBeforeWriting(std::move(beforeWriting)), FOuter(CurrentGuard)
{
    CurrentGuard = this;
}

TInPlaceWriteGuard::~TInPlaceWriteGuard()
{
    CurrentGuard = FOuter;
}

void TInPlaceWriteGuard::BeforeWritingInPlace()
{
    if (CurrentGuard && CurrentGuard->FBeforeWriting)
        CurrentGuard->FBeforeWriting();
}
