/*
 * Hands the arguments to runCommand() and returns its exit status.
 */
#include "table/command/command.h"

int main(int argc, char** argv) { return vexlo::table::runCommand(argc, argv); }
