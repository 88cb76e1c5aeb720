#include "texttools/StringFunctions.h"

TStringFunction *StringFunction = nullptr;

void CreateStringFunction()
{
    if (!StringFunction)
        StringFunction = new TStringFunction;
}

void FreeStringFunction()
{
    delete StringFunction;
    StringFunction = nullptr;
}
