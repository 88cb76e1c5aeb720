#pragma once

// The stateless text tool class; StringFunction is its one instance.
class TStringFunction {
};

extern TStringFunction *StringFunction;

// The unit's start and end: the instance exists from program start, before
// the main window, to program end, after the message loop.
void CreateStringFunction();
void FreeStringFunction();
