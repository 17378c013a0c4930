#include "cli/cli.h"

namespace kv {

void RegisterAnalysisCommands(CommandTable&) {}

}  // namespace kv
