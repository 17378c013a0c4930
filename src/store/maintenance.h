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
// known to open with the store's key and to hold every base table.
void RestoreStoreFrom(Store& store, const QString& source);
// The same by path (command line): opens the store first. A store file that is missing or is no
// store at all is replaced whole; one that another process holds, or another key opens, is
// refused.
void RestoreStoreFile(const QString& storePath, const QString& key, const QString& source,
                      FileOps& ops = SystemFileOps());
// Writes a compacted, encrypted copy of the store to `target`.
void CompactStoreTo(Store& store, const QString& target, FileOps& ops = SystemFileOps());
// Encrypts the store with `newKey` and records it as store/key in the settings file beside the
// store (readable by its owner only). Either both change or neither.
void RekeyStore(Store& store, const QString& newKey, FileOps& ops = SystemFileOps());

// True when `path` opens with `key` and holds every base table.
bool IsStoreFile(const QString& path, const QString& key);

}  // namespace kv
