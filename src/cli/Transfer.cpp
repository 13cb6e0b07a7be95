#include "cli/Transfer.h"

#include <iostream>

namespace kalmio::cli {

int RunTransfer(int, char**)
{
    std::cerr << "kalmio-cli: transfer is not available in this build.\n";
    return 1;
}

}  // namespace kalmio::cli
