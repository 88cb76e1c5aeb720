#include "platform/recovery/RecordWriter.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/TextFile.h"
#include "platform/Translations.h"

namespace {

// How long appended entries may wait for their sync: typing in bursts costs
// one sync per burst, and the record is durable well within a second.
constexpr auto SyncDelay = std::chrono::milliseconds(200);

bool WriteAll(int fd, const QByteArray &bytes)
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

} // namespace

TRecordWriter::TRecordWriter(const QString &folder, const QString &id, std::function<void(const QString &)> failed)
    : FRecordName(NativeFileName(folder + u'/' + id + QStringLiteral(".record"))),
      FSnapshotName(FRecordName + ".new"),
      FFolderName(NativeFileName(folder)),
      FFailed(std::move(failed)),
      FThread([this] { Run(); })
{
}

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

void TRecordWriter::EndSnapshot(qint64 totalUnits, qint64 changedMs)
{
    Post({TJob::End, totalUnits, changedMs});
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

bool TRecordWriter::Sync()
{
    Post({TJob::Sync});
    std::unique_lock lock(FMutex);
    const quint64 awaited = FPosted;
    FDone.wait(lock, [&] { return FSynced >= awaited; });
    return !FBroken;
}

int TRecordWriter::PiecesWaiting()
{
    std::lock_guard lock(FMutex);
    return FPieces;
}

void TRecordWriter::Run()
{
    std::unique_lock lock(FMutex);
    for (;;) {
        if (FJobs.empty()) {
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
        const bool broken = FBroken;
        lock.unlock();
        if (!broken || job.Kind == TJob::Remove)
            Do(job);
        if (FUnsynced && std::chrono::steady_clock::now() >= FFirstUnsynced + SyncDelay)
            SyncRecord();
        job = {};
        lock.lock();
        ++FSynced;
        FDone.notify_all();
    }
}

void TRecordWriter::Do(TJob &job)
{
    switch (job.Kind) {
    case TJob::Begin:
        DropSnapshot();
        FSnapshot = ::open(FSnapshotName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
        if (FSnapshot < 0)
            return Fail(errno);
        Append(FSnapshot, RecordHeader() + EncodeMetaEntry(job.Meta));
        break;
    case TJob::Piece:
        if (FSnapshot >= 0)
            Append(FSnapshot, EncodePieceEntry(job.Text));
        break;
    case TJob::End:
        if (FSnapshot < 0)
            return;
        Append(FSnapshot, EncodeSnapshotEndEntry(job.A, job.B));
        if (FBroken)
            return;
        if (::fsync(FSnapshot) != 0 || ::rename(FSnapshotName.constData(), FRecordName.constData()) != 0)
            return Fail(errno);
        if (FRecord >= 0)
            ::close(FRecord);
        FRecord = FSnapshot;
        FSnapshot = -1;
        FUnsynced = false;
        SyncFolder();
        break;
    case TJob::Edit:
        if (job.B >= 0 && FRecord >= 0) {
            Append(FRecord, EncodeEditEntry(job.A, job.B, job.D, job.Text));
            if (!FUnsynced)
                FFirstUnsynced = std::chrono::steady_clock::now();
            FUnsynced = true;
        }
        if (job.C >= 0 && FSnapshot >= 0)
            Append(FSnapshot, EncodeEditEntry(job.A, job.C, job.D, job.Text));
        break;
    case TJob::Remove:
        DropSnapshot();
        if (FRecord >= 0)
            ::close(FRecord);
        FRecord = -1;
        FUnsynced = false;
        ::unlink(FRecordName.constData());
        SyncFolder();
        break;
    case TJob::Sync:
        SyncRecord();
        break;
    }
}

void TRecordWriter::Append(int fd, const QByteArray &entry)
{
    if (!FBroken && !WriteAll(fd, entry))
        Fail(errno);
}

void TRecordWriter::SyncRecord()
{
    if (FUnsynced && FRecord >= 0 && ::fdatasync(FRecord) != 0)
        Fail(errno);
    FUnsynced = false;
}

// A renamed or removed record is on disk only once its folder is.
void TRecordWriter::SyncFolder()
{
    const int fd = ::open(FFolderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void TRecordWriter::DropSnapshot()
{
    if (FSnapshot < 0)
        return;
    ::close(FSnapshot);
    FSnapshot = -1;
    ::unlink(FSnapshotName.constData());
}

void TRecordWriter::Fail(int error)
{
    if (FBroken)
        return;
    FBroken = true;
    DropSnapshot();
    FFailed(SystemErrorReason(error));
}
