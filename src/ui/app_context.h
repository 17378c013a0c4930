#pragma once

#include "store/session.h"
#include "ui/file_chooser.h"
#include "ui/opener.h"
#include "ui/prompter.h"

namespace kv {

// What every window is given: the shared session and the three desktop services.
struct AppContext {
  Session& session;
  Prompter& prompter;
  FileChooser& files;
  Opener& opener;
};

}  // namespace kv
