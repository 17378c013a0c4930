#pragma once

#include <QString>
#include <functional>

namespace kv {

class FileChooser;
class Prompter;
class Session;
class Store;

// The four actions on the store file as a whole. Each asks through `prompter`/`files` as the
// menu entries do, ends silently on a cancelled dialog and throws StoreError when a file
// operation fails. The store is open again when each returns, also after a failure. True when
// the action was carried out.

// Asks first; on Yes calls `closeOthers` (so no window keeps results of the old store), then
// replaces the store by an empty one with the base tables.
bool Reset(Session& session, Prompter& prompter, const std::function<void()>& closeOthers);
// Copies the store to a file the user names; the store file itself is refused as target.
bool BackupStore(Session& session, Prompter& prompter, FileChooser& files);
// Replaces the store by a file the user picks, after checking that it is a store of ours.
bool RestoreStore(Session& session, Prompter& prompter, FileChooser& files);
// Writes a compacted, encrypted copy to a file the user names; the store itself is refused.
bool CompactStore(Session& session, Prompter& prompter, FileChooser& files);

// The same work without questions (command line). Targets are replaced whole: the new content is
// written beside them and renamed over them. Each throws StoreError with a Chinese text.
void ResetStoreFile(Store& store);
void CopyStoreTo(Store& store, const QString& target);
void RestoreStoreFrom(Store& store, const QString& source);
// The same for a store file that is not open (also one that no longer opens at all).
void RestoreStoreFile(const QString& storePath, const QString& key, const QString& source);
void CompactStoreTo(Store& store, const QString& target);

// True when `a` and `b` name the same file (also when neither exists yet).
bool SameFile(const QString& a, const QString& b);
// True when `path` opens with `key` and holds every base table.
bool IsStoreFile(const QString& path, const QString& key);

}  // namespace kv
