// What the user is told when another program changed or removed the
// document's file, case by case: each question once, one per coming back.
#include <gtest/gtest.h>

#include "document/FileWatch.h"

namespace {

// Builds an identity that shares the path, device and modification seconds with every other one,
// so a test can change only the size, the nanoseconds or the inode. Version(10) has nanoseconds 0
// and inode 7.
TFileIdentity Version(qint64 size, qint64 nanoseconds = 0, quint64 inode = 7)
{
    TFileIdentity identity;
    identity.Path = QStringLiteral("/tmp/notes.txt");
    identity.Device = 1;
    identity.Inode = inode;
    identity.Size = size;
    identity.ModifiedSeconds = 1000;
    identity.ModifiedNanoseconds = nanoseconds;
    return identity;
}

TEST(FileStateTest, AnyOtherFileSizeOrTimeIsAChangeAndNoFileIsGone)
{
    // The known version has size 10, nanoseconds 0 and inode 7. Each case differs from it in one
    // field only: size 11, nanoseconds 1, inode 8, or no file at all. One such difference is
    // enough to give Changed, and a missing file gives Gone.
    const TFileIdentity known = Version(10);
    struct Case {
        std::optional<TFileIdentity> now;
        TFileState state;
    } cases[] = {
        {known, TFileState::Same},
        {Version(11), TFileState::Changed},
        {Version(10, 1), TFileState::Changed},
        {Version(10, 0, 8), TFileState::Changed},
        {std::nullopt, TFileState::Gone},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileStateSince(known, c.now), c.state);
}

// One user's visit after another: each step comes back to the window
// (or not), finds the file in a state and gets a notice.
TEST(FileNoticesTest, EachThingIsToldOnceAndOneQuestionComesPerComingBack)
{
    using N = TFileNotice;
    using S = TFileState;
    // A step says whether the window was activated before the check, which state and identity are
    // found on disk, and whether the document has unsaved changes.
    struct Step {
        const char *what;
        bool activated;
        S state;
        std::optional<TFileIdentity> now;
        bool modified;
        N notice;
    } steps[] = {
        {"unchanged", true, S::Same, Version(10), false, N::None},
        {"changed", true, S::Changed, Version(11), false, N::AskReload},
        {"changed again while in front", false, S::Changed, Version(12), false, N::None},
        {"back, with unsaved changes", true, S::Changed, Version(12), true, N::AskReloadLosingChanges},
        {"back, the version answered No", true, S::Changed, Version(12), true, N::None},
        {"growing while in front", false, S::Changed, Version(13), true, N::AskReloadLosingChanges},
        {"still growing while in front", false, S::Changed, Version(14), true, N::None},
        {"removed", true, S::Gone, std::nullopt, true, N::TellGone},
        {"still removed", true, S::Gone, std::nullopt, true, N::None},
        {"made again by another program", true, S::Changed, Version(5, 0, 9), true, N::AskReloadLosingChanges},
        {"saved by us", true, S::Same, Version(6), false, N::None},
        {"removed again", true, S::Gone, std::nullopt, true, N::TellGone},
    };
    // One TFileNotices object lives through every step, because the notices it has already given
    // decide the later ones. Moving or removing a step changes what the steps after it expect.
    TFileNotices notices;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // Only activated steps count as coming back. The size-12 step that is not activated gets
        // None because the question about size 11 was already asked on that return.
        if (step.activated)
            notices.Activated();
        EXPECT_EQ(notices.Notice(step.state, step.now, step.modified), step.notice);
    }
}

// The Same report in between matters. After it, size 11 is asked about again, although size 11 was
// already answered once.
TEST(FileNoticesTest, AVersionAnsweredBeforeIsAskedAboutAgainAfterTheFileWasTheDocumentsOnce)
{
    TFileNotices notices;
    notices.Activated();
    EXPECT_EQ(notices.Notice(TFileState::Changed, Version(11), false), TFileNotice::AskReload);
    notices.Activated();
    EXPECT_EQ(notices.Notice(TFileState::Same, Version(11), false), TFileNotice::None);
    notices.Activated();
    EXPECT_EQ(notices.Notice(TFileState::Changed, Version(11), false), TFileNotice::AskReload);
}

// The limit is 64 << 20 = 67,108,864. A text of exactly that size keeps undo, and one more byte
// does not.
TEST(FileNoticesTest, OnlyAHugeOldTextIsNotKeptForUndo)
{
    EXPECT_TRUE(ReloadKeepsUndo(0));
    EXPECT_TRUE(ReloadKeepsUndo(qsizetype(64) << 20));
    EXPECT_FALSE(ReloadKeepsUndo((qsizetype(64) << 20) + 1));
}

} // namespace
