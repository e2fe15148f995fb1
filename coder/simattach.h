// The `sim` value of RDS_COM1/RDS_COM2: the simulated coder as the port's line.
//
// attachSimulatedCoders() gives every COM port that the environment set to
// "sim" (pc::simulatedPort) a SimLine with a coder of the given variant and
// attaches it (pc::attachLine). A program calls it first thing in main(),
// before the first resume of the communication task; the serial port object
// that static initialisation built has by then set the UART up, and a line
// attached later takes the UART's settings at once. Calling it again changes
// nothing.
//
// Ownership: the lines are made once and never destroyed: the communication
// task still uses the port during static destruction, after main() returns.
#pragma once
#include "coder/coderstate.h"

class SimLine;

void attachSimulatedCoders(CoderVariant variant);
// The simulated line on COM1 or COM2, or null when that port is not "sim".
SimLine* simulatedCoder(int com);
