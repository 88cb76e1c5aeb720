/*
 * Writes one document's recovery record on a thread of its own. The window's calls post jobs to a
 * queue under FMutex, and Run takes them in order and hands each to Do. Edits are appended to the
 * open record and synced within SyncDelay of the oldest unsynced one. A snapshot is written to a
 * ".new" file, synced, and renamed over the record, whose descriptor it then becomes. Lent text
 * sits under a second lock, FLoanMutex, and CopyLentText reads it a piece at a time until
 * ReclaimText. After Fail, only removal writes anything, and Sync waits until the count of handled
 * jobs reaches the count posted.
 */
#include "platform/recovery/RecordWriter.h"

#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/TextFile.h"
#include "platform/Translations.h"

namespace {

// How long appended entries may wait for their sync: a key held down costs
// one sync per few keys, and the sync follows the change it makes durable
// at once rather than a moment after the window has gone quiet.
constexpr auto SyncDelay = std::chrono::milliseconds(20);
// As many as the copying keeps in flight.
constexpr size_t SpareUnitsKept = 8;
// Low enough to yield the core to the window, not so low that a machine
// kept busy delays the record's syncs past a second.
constexpr int WriterNiceness = 5;

// A write may take fewer bytes than asked, so the rest is retried from where it stopped. EINTR
// simply retries, and any other error returns false with errno left set for Fail.
bool WriteAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Whether the open file is the version identified: the same file, size and
// modification time.
bool IsVersion(int fd, const TFileIdentity &file)
{
    struct stat status {};
    // A failed fstat or a file that is not regular counts as another version, just as any
    // differing field does.
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && quint64(status.st_dev) == file.Device &&
           quint64(status.st_ino) == file.Inode && status.st_size == file.Size &&
           status.st_mtim.tv_sec == file.ModifiedSeconds && status.st_mtim.tv_nsec == file.ModifiedNanoseconds;
}

// Copies size bytes in the kernel (sharing the blocks where the file system
// can); by reading and writing where it cannot copy between these files.
bool CopyBytes(int from, int to, qint64 size)
{
    qint64 copied = 0;
    while (copied < size) {
        // The null offsets use and advance each descriptor's own file position, so the read loop
        // below goes on from wherever this loop stopped.
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, size_t(size - copied), 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Falling back is allowed only before any byte is copied, so a copy that fails part way
        // fails as a whole. A result of 0 before size is reached means the source is shorter than
        // identified.
        if (n < 0 && copied == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            break;
        if (n <= 0)
            return false;
        copied += n;
    }
    QByteArray buffer(qsizetype(1) << 20, Qt::Uninitialized);
    while (copied < size) {
        const ssize_t n = ::read(from, buffer.data(), size_t(std::min<qint64>(size - copied, buffer.size())));
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 bytes here likewise means the file ended early, which is a failure.
        if (n <= 0 || !WriteAll(to, QByteArrayView(buffer.constData(), n)))
            return false;
        copied += n;
    }
    return true;
}

} // namespace

// FThread starts Run at once, so it must stay the last member declared: members are initialized in
// declaration order, and Run uses the others.
TRecordWriter::TRecordWriter(const QString &folder, const QString &id, std::function<void(const QString &)> failed,
                             std::function<void(quint64)> baseRefused)
    : FRecordName(NativeFileName(folder + u'/' + id + QStringLiteral(".record"))),
      FSnapshotName(FRecordName + ".new"),
      FBaseName(NativeFileName(folder + u'/' + id + QStringLiteral(".base"))),
      FBaseFileName(id + QStringLiteral(".base")),
      FFolderName(NativeFileName(folder)),
      FFailed(std::move(failed)),
      FBaseRefused(std::move(baseRefused)),
      FThread([this] { Run(); })
{
}

// Run returns only once the queue is empty and nothing is unsynced, so every job posted is written
// before the join. DropSnapshot runs after the join, when the thread no longer touches FSnapshot,
// and removes a snapshot that never ended.
TRecordWriter::~TRecordWriter()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FWork.notify_one();
    FThread.join();
    DropSnapshot();
    if (FRecord >= 0)
        ::close(FRecord);
}

// FPieces counts queued pieces for PiecesWaiting, and FPosted numbers the jobs so that Sync knows
// which one to wait for.
void TRecordWriter::Post(TJob job)
{
    {
        std::lock_guard lock(FMutex);
        if (job.Kind == TJob::Piece)
            ++FPieces;
        FJobs.push_back(std::move(job));
        ++FPosted;
    }
    FWork.notify_one();
}

void TRecordWriter::BeginSnapshot(const TRecordMeta &meta)
{
    TJob job{TJob::Begin};
    job.Meta = meta;
    Post(std::move(job));
}

void TRecordWriter::AddPiece(QString units)
{
    TJob job{TJob::Piece};
    job.Text = std::move(units);
    Post(std::move(job));
}

// The job carries the loan's number in A. A job whose number is no longer FLoans belongs to an
// older loan, and CopyLentText ignores it.
void TRecordWriter::LendText(QStringView text, qsizetype taken, qint64 changedMs)
{
    quint64 loan = 0;
    {
        std::lock_guard lock(FLoanMutex);
        loan = BeginLoan(text, taken, true);
    }
    Post({TJob::Lent, qint64(loan), changedMs});
}

// While the writer holds the loan lock to copy a piece, this returns false at once rather than
// waiting.
bool TRecordWriter::LendPart(QStringView text, qsizetype taken)
{
    quint64 loan = 0;
    {
        std::unique_lock lock(FLoanMutex, std::try_to_lock);
        if (!lock.owns_lock())
            return false;
        // The same text, still lent as a part, has only grown: the view is widened, and the units
        // taken and the loan's number stay.
        if (!FLoanReclaimed && !FLoanWhole && FLoanText.utf16() == text.utf16())
            FLoanText = text;
        else
            BeginLoan(text, taken, false);
        // A copying already under way reads the grown part.
        if (std::exchange(FLoanCopying, true))
            return true;
        // A job is posted only when no copying is marked. Example: a 3M-unit part is copied as
        // three pieces, and the copying then clears the mark; grown to 3.5M, it posts again, and
        // the writer leaves the 0.5M.
        loan = FLoans;
    }
    Post({TJob::Lent, qint64(loan)});
    return true;
}

// Under the loan's lock.
quint64 TRecordWriter::BeginLoan(QStringView text, qsizetype taken, bool whole)
{
    FLoanText = text;
    FLoanTaken = taken;
    FLoanWhole = whole;
    FLoanEnds = false;
    FLoanReclaimed = false;
    FLoanCopying = whole;
    return ++FLoans;
}

// CopyLentText holds this lock while it copies and checks FLoanReclaimed before each piece, so
// once this returns the text is no longer read.
TRecordWriter::TLoanTaken TRecordWriter::ReclaimText()
{
    std::lock_guard lock(FLoanMutex);
    FLoanReclaimed = true;
    return {FLoanTaken, FLoanEnds};
}

void TRecordWriter::AddBase(const TFileIdentity &file, const TRecordBase &base, quint64 number)
{
    TJob job{TJob::Base, qint64(number)};
    job.Meta.File = file;
    job.Taken = base;
    Post(std::move(job));
}

void TRecordWriter::EndSnapshot(qint64 totalUnits, qint64 changedMs)
{
    Post({TJob::End, totalUnits, changedMs});
}

void TRecordWriter::AbandonSnapshot()
{
    Post({TJob::Abandon});
}

void TRecordWriter::AddEdit(qint64 offset, qint64 removedInRecord, qint64 removedInSnapshot, QString inserted,
                            qint64 changedMs)
{
    TJob job{TJob::Edit, offset, removedInRecord, removedInSnapshot, changedMs};
    job.Text = std::move(inserted);
    Post(std::move(job));
}

void TRecordWriter::Remove()
{
    Post({TJob::Remove});
}

// Because awaited is read after this Sync job is posted, the wait ends only when that job, and
// every job before it, has been handled.
bool TRecordWriter::Sync()
{
    Post({TJob::Sync});
    std::unique_lock lock(FMutex);
    const quint64 awaited = FPosted;
    FDone.wait(lock, [&] { return FSynced >= awaited; });
    return !FBroken;
}

QString TRecordWriter::SpareUnits()
{
    std::lock_guard lock(FMutex);
    if (FSpareUnits.empty())
        return {};
    QString units = std::move(FSpareUnits.back());
    FSpareUnits.pop_back();
    return units;
}

int TRecordWriter::PiecesWaiting()
{
    std::lock_guard lock(FMutex);
    return FPieces;
}

// One job is handled per turn, with FMutex released while it runs. An empty queue is the time to
// sync or to wait.
void TRecordWriter::Run()
{
    // The record is background work: on a busy machine the window's thread,
    // and the display it draws on, go first. A nice value applies to the
    // calling thread alone on Linux.
    ::setpriority(PRIO_PROCESS, 0, WriterNiceness);
    std::unique_lock lock(FMutex);
    for (;;) {
        if (FJobs.empty()) {
            // With unsynced entries, the wait lasts only until their deadline. A timeout, or a
            // stop request, syncs at once, while a new job or a spurious wakeup just goes round
            // again.
            if (FUnsynced && (FStop || FWork.wait_until(lock, FFirstUnsynced + SyncDelay) == std::cv_status::timeout)) {
                lock.unlock();
                SyncRecord();
                lock.lock();
            } else if (!FUnsynced) {
                if (FStop)
                    return;
                FWork.wait(lock);
            }
            continue;
        }
        TJob job = std::move(FJobs.front());
        FJobs.pop_front();
        if (job.Kind == TJob::Piece)
            --FPieces;
        // FBroken is read under the lock. Once the writer is broken, jobs are still taken and
        // counted, so Sync returns, but only Remove is carried out.
        const bool broken = FBroken;
        lock.unlock();
        if (!broken || job.Kind == TJob::Remove)
            Do(job);
        // A steady stream of jobs never leaves the queue empty, so the deadline is also checked
        // here. Example: edits every 5 ms from t=0 are synced after the first job handled at or
        // past 20 ms.
        if (FUnsynced && std::chrono::steady_clock::now() >= FFirstUnsynced + SyncDelay)
            SyncRecord();
        lock.lock();
        // The pieces of a snapshot are kept for the next ones, until it ends.
        if (job.Kind == TJob::Piece && FSpareUnits.size() < SpareUnitsKept)
            FSpareUnits.push_back(std::move(job.Text));
        else if (job.Kind == TJob::End || job.Kind == TJob::Abandon || job.Kind == TJob::Remove)
            FSpareUnits.clear();
        // Resetting the job frees its text and description before waiters wake.
        job = {};
        // FSynced counts every job handled, not only syncs.
        ++FSynced;
        FDone.notify_all();
    }
}

void TRecordWriter::Do(TJob &job)
{
    switch (job.Kind) {
    case TJob::Begin:
        // A snapshot begun again drops the unfinished one first.
        DropSnapshot();
        if (!FSnapshot.Create(FSnapshotName.constData()))
            return Fail(errno);
        AppendToSnapshot(RecordHeader() + EncodeMetaEntry(job.Meta));
        break;
    case TJob::Piece:
        if (FSnapshot.IsOpen())
            AppendPiece(job.Text);
        break;
    case TJob::Lent:
        CopyLentText(job);
        break;
    case TJob::Base:
        TakeBase(job);
        break;
    case TJob::End:
        FinishSnapshot(job.A, job.B);
        break;
    case TJob::Abandon:
        DropSnapshot();
        break;
    case TJob::Edit:
        // A is the offset, B and C are the units removed in the record and in the snapshot, and D
        // is the change time. A negative count leaves that file out.
        if (job.B >= 0 && FRecord >= 0) {
            Append(FRecord, EncodeEditEntry(job.A, job.B, job.D, job.Text));
            // The deadline counts from the oldest unsynced edit, so later edits do not postpone
            // it.
            if (!FUnsynced)
                FFirstUnsynced = std::chrono::steady_clock::now();
            FUnsynced = true;
        }
        if (job.C >= 0 && FSnapshot.IsOpen())
            AppendToSnapshot(EncodeEditEntry(job.A, job.C, job.D, job.Text));
        break;
    // Removal runs even after a failure. Both files are unlinked, and the folder is synced so that
    // the removal lasts.
    case TJob::Remove:
        DropSnapshot();
        if (FRecord >= 0)
            ::close(FRecord);
        FRecord = -1;
        FUnsynced = false;
        ::unlink(FRecordName.constData());
        ::unlink(FBaseName.constData());
        SyncFolder();
        break;
    case TJob::Sync:
        SyncRecord();
        break;
    }
}

// The order keeps a whole snapshot on disk: end entry, Finish, fsync, then rename. Edits pending
// on the replaced record need no sync after that.
void TRecordWriter::FinishSnapshot(qint64 totalUnits, qint64 changedMs)
{
    if (!FSnapshot.IsOpen())
        return;
    AppendToSnapshot(EncodeSnapshotEndEntry(totalUnits, changedMs));
    if (FBroken)
        return;
    if (!FSnapshot.Finish() || ::fsync(FSnapshot.Descriptor()) != 0 ||
        ::rename(FSnapshotName.constData(), FRecordName.constData()) != 0)
        return Fail(errno);
    if (FRecord >= 0)
        ::close(FRecord);
    FRecord = FSnapshot.Release();
    FUnsynced = false;
    // A base the record replaced goes with it.
    if (!std::exchange(FSnapshotHasBase, false))
        ::unlink(FBaseName.constData());
    SyncFolder();
}

// Taking the last piece of a whole text decides that the snapshot ends here,
// whatever comes after it; ReclaimText tells the window so.
void TRecordWriter::CopyLentText(const TJob &job)
{
    for (;;) {
        std::unique_lock lock(FLoanMutex);
        if (FLoans != quint64(job.A) || FLoanReclaimed)
            return;
        const qsizetype total = FLoanText.size();
        const qsizetype count = std::min(PieceUnits, total - FLoanTaken);
        // A part's last units wait for it to grow.
        if (!FLoanWhole && count < PieceUnits) {
            FLoanCopying = false;
            return;
        }
        FLentPiece.resize(count);
        std::copy_n(FLoanText.utf16() + FLoanTaken, count, reinterpret_cast<char16_t *>(FLentPiece.data()));
        FLoanTaken += count;
        const bool ends = FLoanEnds = FLoanWhole && FLoanTaken == total;
        lock.unlock();
        if (count > 0 && FSnapshot.IsOpen())
            AppendPiece(FLentPiece);
        if (ends)
            return FinishSnapshot(total, job.B);
    }
}

// FSnapshotHasBase is set before the copy, so that dropping a refused snapshot also unlinks a
// partly copied base. FLastRefusedBase is stored before the callback, so BaseRefused sees it after
// a Sync.
void TRecordWriter::TakeBase(const TJob &job)
{
    if (!FSnapshot.IsOpen())
        return;
    FSnapshotHasBase = true;
    if (FRecord >= 0 || !CopyBase(job.Meta.File)) {
        DropSnapshot();
        FLastRefusedBase = quint64(job.A);
        FBaseRefused(quint64(job.A));
        return;
    }
    TRecordBase base = job.Taken;
    base.FileName = FBaseFileName;
    AppendToSnapshot(EncodeBaseEntry(base));
}

// The copy is synced, and named in its folder, before a record can name it.
bool TRecordWriter::CopyBase(const TFileIdentity &file)
{
    const int from = ::open(NativeFileName(file.Path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (from < 0)
        return false;
    bool copied = false;
    // The version is checked both before and after the copy, so a file that changes while it is
    // copied is refused.
    if (IsVersion(from, file)) {
        const int to = ::open(FBaseName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
        copied = to >= 0 && CopyBytes(from, to, file.Size) && IsVersion(from, file) && ::fsync(to) == 0;
        if (to >= 0)
            ::close(to);
    }
    ::close(from);
    if (copied)
        SyncFolder();
    return copied;
}

// On a little-endian machine, the units' bytes are written straight from memory between the
// frame's head and tail, with no encoded copy.
void TRecordWriter::AppendPiece(QStringView units)
{
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return AppendToSnapshot(EncodePieceEntry(units));
    const TPieceFrame frame = FramePieceEntry(units);
    AppendToSnapshot(frame.Head);
    AppendToSnapshot(QByteArrayView(reinterpret_cast<const char *>(units.utf16()), 2 * units.size()));
    AppendToSnapshot(frame.Tail);
}

void TRecordWriter::Append(int fd, QByteArrayView entry)
{
    if (!FBroken && !WriteAll(fd, entry))
        Fail(errno);
}

void TRecordWriter::AppendToSnapshot(QByteArrayView bytes)
{
    if (!FBroken && !FSnapshot.Append(bytes))
        Fail(errno);
}

// FUnsynced is cleared even when the sync fails; Fail has marked the writer broken by then.
void TRecordWriter::SyncRecord()
{
    if (FUnsynced && FRecord >= 0 && ::fdatasync(FRecord) != 0)
        Fail(errno);
    FUnsynced = false;
}

// A renamed or removed record is on disk only once its folder is.
void TRecordWriter::SyncFolder()
{
    // Errors in syncing the folder are ignored.
    const int fd = ::open(FFolderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The base file goes only if this snapshot took one.
void TRecordWriter::DropSnapshot()
{
    if (!FSnapshot.IsOpen())
        return;
    FSnapshot.Close();
    ::unlink(FSnapshotName.constData());
    if (std::exchange(FSnapshotHasBase, false))
        ::unlink(FBaseName.constData());
}

// Only the first failure is reported, through FFailed on the writer's thread.
void TRecordWriter::Fail(int error)
{
    if (FBroken)
        return;
    FBroken = true;
    DropSnapshot();
    FFailed(SystemErrorReason(error));
}
