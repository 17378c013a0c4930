#include "cli/cli.h"

namespace kv {

void RegisterExcelCommands(CommandTable&) {}

}  // namespace kv
