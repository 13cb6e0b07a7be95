// kalmio-transfer: the serial side of `kalmio-cli transfer`. It is a program of its own so
// that kalmio-cli itself needs no Qt and starts as quickly as a plain tool.
#include "cli/Transfer.h"

int main(int argc, char** argv) { return kalmio::cli::RunTransfer(argc, argv); }
