#pragma once

#include <QByteArrayView>
#include <QString>

// Replacing a whole file so that it is either the new bytes, every one of them on the disk,
// or the old file untouched. The bytes go to a new file beside the target, each write
// checked (a full disk or a file-size limit shows at the write that meets it), the size
// checked and the data synced before the new file is renamed over the old one. Anything
// that fails removes the new file and gives false.
namespace durableFile {

enum class Access {
    // An existing file keeps its permissions; a new one is the owner's alone (0600).
    keepOrPrivate,
    // Owner-only (0600) from before the first byte, whatever the old file allowed.
    ownerOnly,
};

bool replace(const QString &path, QByteArrayView bytes, Access access = Access::keepOrPrivate);

// Writes all of `bytes` to `fd`, through interruptions and short writes; false at the first
// write that fails.
bool writeAll(int fd, QByteArrayView bytes);

} // namespace durableFile
