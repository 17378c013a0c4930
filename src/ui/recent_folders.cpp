/*
 * Keeps, for each FilePurpose, the absolute folder of the last choice made for it, and joins that
 * folder with a default name to give the path a dialog starts at.
 */
#include "ui/recent_folders.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

QString RecentFolders::StartPath(FilePurpose purpose, const QString& defaultName) const {
  const QString folder = folders_.value(int(purpose));
  if (folder.isEmpty()) return defaultName;
  return defaultName.isEmpty() ? folder : QDir(folder).filePath(defaultName);
}

void RecentFolders::Remember(FilePurpose purpose, const QString& chosen, bool isFolder) {
  if (chosen.isEmpty()) return;
  folders_.insert(int(purpose),
                  isFolder ? QDir(chosen).absolutePath() : QFileInfo(chosen).absolutePath());
}

}  // namespace kv
