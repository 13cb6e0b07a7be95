// kalmio-cli transfer INSTRUMENT [--port N] [--save OUT.mes]
#pragma once

namespace kalmio::cli {

// argv[0] is "transfer". Returns the exit status.
int RunTransfer(int argc, char** argv);

}  // namespace kalmio::cli
