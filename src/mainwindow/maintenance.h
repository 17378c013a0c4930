#pragma once

#include <QString>
#include <functional>

namespace kv {

class FileChooser;
class Prompter;
class Session;

// The menu entries on the store as a whole: the questions and file dialogs around the store's
// own operations. Each ends silently on a cancelled dialog and throws StoreError when the
// operation fails; the store is open when each returns. True when the action was carried out.

// Asks first; on Yes calls `closeOthers` (so no window keeps results of the old store), then
// empties the store to the base tables.
bool Reset(Session& session, Prompter& prompter, const std::function<void()>& closeOthers);
// Copies the store to a file the user names (proposed: "Kevomar备份-YYYY-MM-DD.dat"); the
// store's own files are refused as target.
bool BackupStore(Session& session, Prompter& prompter, FileChooser& files);
// Replaces the store's content by a file the user picks, after checking that it is a store of
// ours, asking (default 否) and offering a backup of the current data first; a backup that is
// cancelled or fails stops the restore.
bool RestoreStore(Session& session, Prompter& prompter, FileChooser& files);
// Writes a compacted, encrypted copy to a file the user names; the store itself is refused.
bool CompactStore(Session& session, Prompter& prompter, FileChooser& files);
// Gives the store the key typed twice (`key`, `repeat`) and records it beside the store.
bool ChangeStoreKey(Session& session, Prompter& prompter, const QString& key,
                    const QString& repeat);

}  // namespace kv
