#include "cli/cli.h"

namespace kv {

void RegisterAccountCommands(CommandTable&) {}

}  // namespace kv
