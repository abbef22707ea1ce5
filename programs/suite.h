// The programs of the suite, registered with every machine an executable of
// the suite builds, so that the command processor can run any of them.
#pragma once

void RegisterSuite();
