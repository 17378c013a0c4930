#pragma once

#include "store/session.h"
#include "ui/file_chooser.h"
#include "ui/navigator.h"
#include "ui/opener.h"
#include "ui/prompter.h"

namespace kv {

// What every window is given: the shared session, the three desktop services and the way to
// other windows.
struct AppContext {
  Session& session;
  Prompter& prompter;
  FileChooser& files;
  Opener& opener;
  Navigator& navigator;
};

}  // namespace kv
