#pragma once
// Delivering a file into a folder of the maildir layout (a class folder, or
// the pupil's own outbox), written new files and flushed folders: written
// once for every system over the file calls of platform/files.h. Every
// function takes the FileSystem to work with last; the system's own unless
// a test gives another.
#include <string>
#include <string_view>

#include "platform/files.h"

// Delivers `bytes` as the file <folder>/new/<name> in the manner of maildir:
// written whole under a name of its own in <folder>/tmp/, flushed to disk,
// then put into new/ without replacing anything, so a reader never sees part
// of it, no lock is needed (locally or on a network share), and delivering
// the same name again leaves the first delivery as it is (a second delivery
// of one waiting entry after a crash). Both subfolders must exist. Throws
// EInOutError (Russian, naming the folder) and leaves nothing behind when
// any step fails.
void DeliverFile(const std::string& folder, const std::string& name, std::string_view bytes,
                 DeliveryReaders readers, FileSystem& files = SystemFiles());

// Writes `bytes` as the new file `path` in `folder` (it must not exist yet)
// and flushes it to disk, readable by its owner only. Throws EInOutError
// like DeliverFile and leaves nothing behind when a step fails.
void WriteNewFile(const std::string& folder, const std::string& path, std::string_view bytes,
                  FileSystem& files = SystemFiles());

// Flushes `folder`'s list of names to disk, so that a file just made,
// renamed or removed in it stays so after a power cut. Throws EInOutError
// like DeliverFile.
void SyncFolder(const std::string& folder, FileSystem& files = SystemFiles());
