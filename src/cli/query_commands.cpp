#include "cli/cli.h"

namespace kv {

void RegisterQueryCommands(CommandTable&) {}

}  // namespace kv
