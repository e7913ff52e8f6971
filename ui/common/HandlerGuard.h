#pragma once
#include <functional>

class uclHvif;

// Runs a handler of the windows as an entry point: a failure is shown in a message box under the
// program's title and written to the serial log through the link, and the program goes on.
void RunGuarded(uclHvif &link, const std::function<void()> &handler);
