/*
 * Hands the command line to runProgram and returns its result as the exit status.
 */
#include "run/program.h"

int main(int argc, char** argv) { return vexlo::run::runProgram(argc, argv); }
