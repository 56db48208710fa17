#pragma once

#include <QByteArrayView>
#include <QString>
#include <sys/types.h>

// Replacing a whole file so that it is either the new bytes, every one of them on the disk,
// or the old file untouched. The bytes go to a new file beside the target, each write
// checked (a full disk or a file-size limit shows at the write that meets it), the size
// checked and the data synced before the new file is renamed over the old one, while it
// is still open. Anything that fails removes the new file and gives false.
namespace durableFile {

enum class Access {
    // An existing file keeps its permissions; a new one is the owner's alone (0600).
    keepOrPrivate,
    // Owner-only (0600) from before the first byte, whatever the old file allowed.
    ownerOnly,
};

// How the file's later writes will reach the disk.
enum class Later {
    // Replaced whole at the next save.
    replaced,
    // Written over in place (`overwrite`). A file system that copies on write puts every
    // write into new blocks, so the new file is marked to be written in place before its
    // first byte (FS_NOCOW_FL), on the file systems that know the mark.
    overwritten,
};

bool replace(const QString &path, QByteArrayView bytes, Access access = Access::keepOrPrivate,
             Later later = Later::replaced);

// Writes `bytes` over the start of an existing regular file and spaces over the rest of it,
// so the file keeps its size. Where the file system writes in place (ext4, xfs, tmpfs, and
// a copy-on-write one for a file made with `Later::overwritten`) that takes nothing new from
// the disk, and room set aside while there was space stays usable on a full disk; a
// copy-on-write file system needs new blocks for each write into any other file, and on a
// full disk the write fails. False when the file is missing, is no regular file, is smaller
// than the bytes, or a write or the sync fails. Not atomic: only for a file whose damaged
// contents cost nothing more than its own.
bool overwrite(const QString &path, QByteArrayView bytes);

// Syncs the folder that holds `path`, so that a rename into it lasts a crash; a folder that
// cannot be synced loses nothing already written.
void syncFolderOf(const QString &path);

// Writes all of `bytes` to `fd`, through interruptions and short writes; false at the first
// write that fails.
bool writeAll(int fd, QByteArrayView bytes);

// The system calls the writer and the file store check the answers of. Tests put a fault
// into one of them (a failed sync, a short or a zero write, a full disk, a folder that
// refuses every change) to see that each check catches it. A new file is renamed into place
// before it is closed, so there a close answers nothing.
struct SystemCalls {
    ssize_t (*write)(int fd, const void *data, size_t size);
    int (*fdatasync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char *from, const char *to);
    int (*unlink)(const char *path);
    // The sync of a folder after a rename in it; its answer changes nothing, so tests only
    // watch it.
    int (*fsync)(int fd);
};
// The calls in use: the system's own unless a test replaced them.
SystemCalls &systemCalls();
// The system's own calls.
SystemCalls realSystemCalls();

} // namespace durableFile
