#include "cli/cli.h"

namespace kv {

void RegisterMasterdataCommands(CommandTable&) {}

}  // namespace kv
