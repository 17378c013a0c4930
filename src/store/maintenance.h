#pragma once

#include <QString>

#include "store/file_ops.h"

namespace kv {

class Store;

// The actions on the store as a whole. None asks anything; each throws StoreError with a Chinese
// text naming what failed, and leaves the store open and as it was on failure. They copy through
// SQLite on the open store (so a journal left by a killed writer is rolled back first), never the
// file behind SQLite's back. Written files replace their target in one step (AtomicFile); the
// store, its journals, its settings and its lock are refused as targets.

// Empties the store to the base tables, in one step. The archived exams stay unless
// `keepArchives` is false; returns how many were kept.
int ResetStoreFile(Store& store, bool keepArchives = true);
// Writes a copy of the store, with its key, to `target`.
void CopyStoreTo(Store& store, const QString& target, FileOps& ops = SystemFileOps());
// Replaces the content of the store by that of `source` in one transaction, once `source` is
// known to open with `sourceKey` (the store's key when empty: a backup made before a key change
// has the old key) and to hold every base table. The store keeps its own key.
void RestoreStoreFrom(Store& store, const QString& source, const QString& sourceKey = {});
// The same by path (command line): opens the store first. A store file that is missing or is no
// store at all is replaced whole; one that another process holds, or another key opens, is
// refused.
void RestoreStoreFile(const QString& storePath, const QString& key, const QString& source,
                      FileOps& ops = SystemFileOps(), const QString& sourceKey = {});
// Writes a compacted, encrypted copy of the store to `target`.
void CompactStoreTo(Store& store, const QString& target, FileOps& ops = SystemFileOps());
// Encrypts the store with `newKey` and records it as store/key in the settings file beside the
// store (readable by its owner only). The store is replaced by a copy under the new key, never
// rewritten in place; at every instant the key in the settings, or the previous key they keep
// during the change, opens the store. A failure leaves the store and the settings as they were.
// Keys shorter than kMinStoreKeyLength are refused. Backups made before keep the old key.
void RekeyStore(Store& store, const QString& newKey, FileOps& ops = SystemFileOps());

constexpr int kMinStoreKeyLength = 8;
inline const QString kShortStoreKeyText = QStringLiteral("新密钥至少要有 8 个字符！");
// Said before a key change: the backups keep the key they were made with.
inline const QString kOldBackupsKeepOldKeyText =
    QStringLiteral("更改密钥后，之前做的备份仍用旧密钥加密，还原这些备份时需要输入旧密钥。");

// True when `path` is an encrypted file that `key` does not open: a store under another key (a
// backup made before a key change), whose key the user may know.
bool NeedsAnotherKey(const QString& path, const QString& key);

// True when `path` opens with `key` and holds every base table.
bool IsStoreFile(const QString& path, const QString& key);

}  // namespace kv
