#pragma once

#include <QHash>
#include <QString>

#include "ui/file_chooser.h"

namespace kv {

// The folder last chosen for each purpose, for as long as this object lives (one session); a
// dialog for that purpose starts there.
class RecentFolders {
 public:
  // Where a dialog starts: `defaultName` in the folder last used for `purpose`, or `defaultName`
  // as given before any choice for that purpose.
  QString StartPath(FilePurpose purpose, const QString& defaultName) const;
  // Notes the folder of `chosen` (a file) or `chosen` itself (`isFolder`); an empty path, a
  // cancelled dialog, changes nothing.
  void Remember(FilePurpose purpose, const QString& chosen, bool isFolder);

 private:
  QHash<int, QString> folders_;
};

}  // namespace kv
