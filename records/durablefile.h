#pragma once
// Writes that must survive a crash or a power cut reach the disk before the
// program goes on: a file's data, and the folder entry of a new or renamed file.
#include <QString>

class QFileDevice;

namespace zorv {

// Writes the file's buffered bytes and waits until its data is on the disk.
bool SyncFile(QFileDevice& f);

// Waits until the folder that holds path has its entries on the disk. Best
// effort: a folder that cannot be synced (some file systems refuse) is passed
// over, as the file itself is already in place.
void SyncFolderOf(const QString& path);

} // namespace zorv
